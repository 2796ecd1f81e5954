#pragma once

// The title bar follows the user's app mode: dark apps get a dark title bar, light apps a light one.

#include <windows.h>

#include <optional>

// Where Windows keeps the app mode (under HKEY_CURRENT_USER).
inline constexpr const wchar_t *kPersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Whether dark mode is wanted: "AppsUseLightTheme" (a DWORD under HKCU `subKey`) is 0. Absent when the value
// cannot be read as a DWORD.
std::optional<bool> ReadDarkAppMode(const wchar_t *subKey = kPersonalizeKey);

// Sets DWMWA_USE_IMMERSIVE_DARK_MODE on `window` from ReadDarkAppMode; an unreadable value changes nothing.
// Returns the value set, or absent when nothing was set.
std::optional<bool> ApplyTitleBarTheme(HWND window, const wchar_t *subKey = kPersonalizeKey);
