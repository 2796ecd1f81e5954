#include "title_bar_theme.h"

#include <dwmapi.h>

namespace {
// Named in the SDK only from Windows 10 20H1 on; older headers (and mingw's) may lack it.
constexpr DWORD kUseImmersiveDarkMode = 20;
} // namespace

std::optional<bool> ReadDarkAppMode(const wchar_t *subKey)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    const LSTATUS status
        = RegGetValueW(HKEY_CURRENT_USER, subKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    return value == 0;
}

std::optional<bool> ApplyTitleBarTheme(HWND window, const wchar_t *subKey)
{
    const std::optional<bool> dark = ReadDarkAppMode(subKey);
    if (!dark)
        return std::nullopt;
    const BOOL enable = *dark ? TRUE : FALSE;
    DwmSetWindowAttribute(window, kUseImmersiveDarkMode, &enable, sizeof(enable));
    return dark;
}
