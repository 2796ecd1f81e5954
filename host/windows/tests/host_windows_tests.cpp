// Tests of the Win32 host pieces. GoogleTest is not available for mingw, so a few lines of runner stand in:
// CHECK records a failure and goes on, each test is a plain function, the exit code counts the failures.
#include "command_line.h"
#include "installer_signature.h"
#include "title_bar_theme.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// g_failures counts failed CHECKs across all tests. wmain marks a test as failed when the count
// grew while it ran, and returns 1 when the total is nonzero.
int g_failures = 0;

// The do-while(false) makes the macro a single statement, so it is safe after an unbraced if.
// #condition prints the failing expression as written.
#define CHECK(condition)                                                                                               \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            ++g_failures;                                                                                              \
            std::fprintf(stderr, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #condition);                         \
        }                                                                                                              \
    } while (false)

struct TestCase {
    const char *name;
    std::function<void()> run;
};

// The buffer holds MAX_PATH * 4 wide characters, so long module paths fit. The returned length,
// not a terminator, sizes the string.
std::wstring selfPath()
{
    wchar_t buffer[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    return std::wstring(buffer, length);
}

// Starts this program as a child that prints CommandLineArgumentsUtf8, one per line, and returns the lines.
std::vector<std::string> childArguments(const std::wstring &argumentsAfterPath)
{
    // The pipe handles start out inheritable so the child gets the write end. The read end is then
    // made non-inheritable, so only the write end reaches the child.
    SECURITY_ATTRIBUTES inherit = { sizeof(inherit), nullptr, TRUE };
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return { "<no pipe>" };
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION process = {};
    // The path is quoted so spaces in it don't split it. argumentsAfterPath must start with its
    // own space, as in " first \"second arg\"".
    std::wstring commandLine = L"\"" + selfPath() + L"\"" + argumentsAfterPath;
    // The child inherits this environment (no environment block is passed), so the variable sends
    // it into wmain's printing branch. Clearing it afterwards keeps later children and this
    // process unaffected.
    SetEnvironmentVariableW(L"MOXIL_PRINT_ARGS", L"1");
    const BOOL started
        = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableW(L"MOXIL_PRINT_ARGS", nullptr);
    // The parent's copy of the write end must be closed now; otherwise ReadFile would never see
    // the pipe end after the child exits.
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return { "<not started>" };
    }
    std::string output;
    char chunk[256];
    DWORD read = 0;
    // Reads until ReadFile fails or returns nothing, which happens once every write end is closed.
    while (ReadFile(readEnd, chunk, sizeof(chunk), &read, nullptr) && read > 0)
        output.append(chunk, read);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    CloseHandle(readEnd);

    std::vector<std::string> lines;
    size_t start = 0;
    // The output is split on '\n', and a final piece with no newline is dropped. Each printed
    // argument ends in "\n", so an empty argument still becomes an empty line.
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') // the child's stdout is in text mode
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Looks the name up under the fixed translation block 040904e4. A resource that declares only
// another block yields empty strings.
std::wstring versionString(const std::vector<char> &block, const wchar_t *name)
{
    wchar_t *value = nullptr;
    UINT length = 0;
    std::wstring path = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || !value)
        return {};
    return std::wstring(value);
}

// Each char becomes one wchar_t, which is correct only for ASCII text such as the version macros.
std::wstring widen(const char *text)
{
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

const std::vector<TestCase> tests = {
    { "WideToUtf8 converts valid text and gives empty for no text and invalid UTF-16",
        [] {
            CHECK(WideToUtf8(nullptr).empty());
            CHECK(WideToUtf8(L"").empty());
            CHECK(WideToUtf8(L"moxil://alice/42") == "moxil://alice/42");
            // Non-ASCII text must come out as exactly the expected UTF-8 bytes.
            CHECK(WideToUtf8(L"\u041F\u0440\u0438\u0432\u0435\u0442")
                == "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82");
            CHECK(WideToUtf8(L"\xD83D\xDE00") == "\xF0\x9F\x98\x80"); // a surrogate pair is one code point
            // The literal is split so that 'b' is not read as another hex digit of the \xD800
            // escape.
            CHECK(WideToUtf8(L"a\xD800"
                             L"b")
                      .empty()); // an unpaired high surrogate
            CHECK(WideToUtf8(L"\xDC00").empty()); // an unpaired low surrogate
        } },
    { "SplitCommandLineUtf8 drops the program path and keeps every argument in its place",
        [] {
            // A line holding only the program path yields no arguments.
            CHECK(SplitCommandLineUtf8(L"C:\\Moxil\\Moxil.exe").empty());
            const auto two = SplitCommandLineUtf8(L"\"C:\\Program Files\\Moxil\\Moxil.exe\" moxil://a \"two words\"");
            CHECK((two == std::vector<std::string> { "moxil://a", "two words" }));
            // The unconvertible argument stays in slot 0 as "", so "ok" keeps its position.
            const auto invalid = SplitCommandLineUtf8(L"Moxil.exe \xD800 ok");
            CHECK((invalid == std::vector<std::string> { "", "ok" }));
            CHECK(SplitCommandLineUtf8(nullptr).empty());
        } },
    { "CommandLineArgumentsUtf8 of a started program",
        [] {
            // With nothing after the path the child prints no lines at all.
            CHECK(childArguments(L"").empty());
            CHECK((childArguments(L" first \"second arg\"") == std::vector<std::string> { "first", "second arg" }));
            // The same placeholder rule as above, this time through a real process's
            // GetCommandLineW.
            CHECK((childArguments(L" \xD800 ok") == std::vector<std::string> { "", "ok" }));
        } },
    { "ApplyTitleBarTheme follows AppsUseLightTheme",
        [] {
            // The test writes under its own HKCU key instead of the real Personalize key, and
            // deletes that key at the end.
            const wchar_t *key = L"Software\\Moxil\\HostWindowsTests\\Personalize";
            HKEY handle = nullptr;
            CHECK(RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr)
                == ERROR_SUCCESS);
            // Under wine without a display no window can be made; the registry decision is the same for a null
            // window (DWM then just refuses the attribute).
            HWND window = CreateWindowExW(0, L"STATIC", L"Moxil", WS_OVERLAPPEDWINDOW, 10, 10, 100, 100, nullptr,
                nullptr, GetModuleHandleW(nullptr), nullptr);

            // The key exists but has no AppsUseLightTheme value yet, so ReadDarkAppMode finds
            // nothing.
            CHECK(!ApplyTitleBarTheme(window, key).has_value()); // no value yet: nothing changes
            // 0 must give dark; 1 and 2 are both nonzero and must give light.
            for (DWORD light : { DWORD(0), DWORD(1), DWORD(2) }) {
                RegSetValueExW(
                    handle, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&light), sizeof(light));
                const std::optional<bool> dark = ApplyTitleBarTheme(window, key);
                CHECK(dark.has_value());
                // value_or(light == 0) makes a missing result fail only the has_value check above,
                // not this one as well.
                CHECK(dark.value_or(light == 0) == (light == 0));
            }
            const wchar_t text[] = L"0";
            // sizeof(text) includes the terminator (4 bytes). A REG_SZ fails the DWORD-only read,
            // so nothing is applied.
            RegSetValueExW(handle, L"AppsUseLightTheme", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof(text));
            CHECK(!ApplyTitleBarTheme(window, key).has_value()); // not a DWORD: unreadable

            if (window)
                DestroyWindow(window);
            RegCloseKey(handle);
            // Deleting the whole HostWindowsTests tree means the next run again starts with no
            // value.
            RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Moxil\\HostWindowsTests");
        } },
    { "VerifyInstallerSignature refuses unsigned, missing and publisher-less files",
        [] {
            wchar_t folder[MAX_PATH];
            GetTempPathW(MAX_PATH, folder);
            // A copy of this test program serves as the unsigned installer.
            const std::wstring unsignedFile = std::wstring(folder) + L"moxil-unsigned-installer.exe";
            CopyFileW(selfPath().c_str(), unsignedFile.c_str(), FALSE);
            CHECK(GetFileAttributesW(unsignedFile.c_str()) != INVALID_FILE_ATTRIBUTES);
            CHECK(!VerifyInstallerSignature(unsignedFile, L"Moxil"));
            // An empty expected publisher is refused before any signature check.
            CHECK(!VerifyInstallerSignature(unsignedFile, L""));
            DeleteFileW(unsignedFile.c_str());
            // Once the copy is deleted, the existence check refuses it.
            CHECK(!VerifyInstallerSignature(unsignedFile, L"Moxil")); // now missing
            CHECK(!VerifyInstallerSignature(L"", L"Moxil"));
        } },
    { "The version resource carries the project's version and build",
        [] {
            const std::wstring path = selfPath();
            DWORD ignored = 0;
            const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
            CHECK(size > 0);
            std::vector<char> block(size);
            CHECK(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
            // The expected text is version, "+", then build number; "1.2.3" with build "45" gives
            // "1.2.3+45".
            const std::wstring expected = widen(MOXIL_VERSION) + L"+" + widen(MOXIL_BUILD_NUMBER);
            CHECK(versionString(block, L"ProductVersion") == expected);
            CHECK(versionString(block, L"FileVersion") == expected);
            CHECK(versionString(block, L"ProductName") == L"Moxil");
            CHECK(versionString(block, L"InternalName") == L"Moxil");
            CHECK(versionString(block, L"FileDescription") == L"Moxil");
            CHECK(versionString(block, L"OriginalFilename") == L"Moxil.exe");

            VS_FIXEDFILEINFO *fixed = nullptr;
            UINT length = 0;
            CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&fixed), &length) && fixed);
            if (fixed) {
                unsigned major = 0, minor = 0, patch = 0;
                // The fixed version puts major and minor in the high and low words of the MS
                // dword, and patch and build in the LS dword. 1.2.3 build 45 gives MS 0x00010002
                // and LS 0x0003002D.
                std::sscanf(MOXIL_VERSION, "%u.%u.%u", &major, &minor, &patch);
                const unsigned build = static_cast<unsigned>(std::atoi(MOXIL_BUILD_NUMBER));
                CHECK(HIWORD(fixed->dwProductVersionMS) == major && LOWORD(fixed->dwProductVersionMS) == minor);
                CHECK(HIWORD(fixed->dwProductVersionLS) == patch && LOWORD(fixed->dwProductVersionLS) == build);
                CHECK(fixed->dwFileVersionMS == fixed->dwProductVersionMS);
                CHECK(fixed->dwFileVersionLS == fixed->dwProductVersionLS);
            }
        } },
    { "The manifest asks for the invoker's level, PerMonitorV2 and Windows 10",
        [] {
            // 24 is RT_MANIFEST, and resource id 1 is the manifest Windows reads for a program.
            HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
            CHECK(found != nullptr);
            if (!found)
                return;
            HGLOBAL loaded = LoadResource(nullptr, found);
            const char *data = static_cast<const char *>(LockResource(loaded));
            // The resource has no terminator, so SizeofResource gives the length.
            const std::string manifest(data, SizeofResource(nullptr, found));
            CHECK(manifest.find("level=\"asInvoker\"") != std::string::npos);
            CHECK(manifest.find(">PerMonitorV2<") != std::string::npos);
            CHECK(manifest.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}") != std::string::npos);
        } },
    { "The program icon is a resource in the sizes from 16 to 256 pixels",
        [] {
            for (const int size : { 16, 32, 48, 256 }) {
                // The icon is looked up by its resource name at each requested size.
                HANDLE icon
                    = LoadImageW(GetModuleHandleW(nullptr), L"IDI_ICON1", IMAGE_ICON, size, size, LR_DEFAULTCOLOR);
                CHECK(icon != nullptr);
                ICONINFO info = {};
                if (!icon || !GetIconInfo(static_cast<HICON>(icon), &info))
                    continue;
                BITMAP bitmap = {};
                GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
                CHECK(bitmap.bmWidth == size && bitmap.bmHeight == size);
                // GetIconInfo creates a color and a mask bitmap that the caller must delete, and
                // the loaded icon is destroyed after them.
                DeleteObject(info.hbmColor);
                DeleteObject(info.hbmMask);
                DestroyIcon(static_cast<HICON>(icon));
            }
        } },
};

} // namespace

// wmain has two roles: as the child started by childArguments it only prints its arguments, and
// otherwise it runs every test.
int wmain()
{
    // The child side of "CommandLineArgumentsUtf8 of a started program".
    if (GetEnvironmentVariableW(L"MOXIL_PRINT_ARGS", nullptr, 0) > 0) {
        for (const std::string &argument : CommandLineArgumentsUtf8())
            std::printf("%s\n", argument.c_str());
        // Flushing before return ensures every line reaches the pipe the parent is reading.
        std::fflush(stdout);
        return 0;
    }
    // Tests run in list order; each one's pass or fail is judged by whether g_failures grew while
    // it ran.
    for (const TestCase &test : tests) {
        const int before = g_failures;
        test.run();
        std::printf("[%s] %s\n", g_failures == before ? "  OK  " : "FAILED", test.name);
    }
    std::printf("%d failure(s)\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
