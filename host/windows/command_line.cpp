/*
 * Turns a wide Windows command line into UTF-8 arguments. CommandLineToArgvW splits it using
 * Windows' quoting rules, each argument after the program path goes through WideToUtf8, and
 * CommandLineArgumentsUtf8 applies this to the process's own line.
 */
#include "command_line.h"

#include <windows.h>

#include <shellapi.h>

std::string WideToUtf8(const wchar_t *text)
{
    if (!text)
        return {};
    // The size includes the terminator; WC_ERR_INVALID_CHARS makes a lone surrogate fail the conversion.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator, so L"ab" gives size 3 and length 2. A size of 0 means the
    // first conversion failed.
    const int length = size - 1;
    if (size == 0 || length <= 0)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    // The second call gets the length without the terminator, so exactly `length` bytes fill the
    // buffer and no terminator is written into it.
    const int wideLength = static_cast<int>(wcslen(text));
    const int written
        = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, wideLength, utf8.data(), length, nullptr, nullptr);
    if (written == 0)
        return {};
    utf8.resize(static_cast<size_t>(written));
    return utf8;
}

std::vector<std::string> SplitCommandLineUtf8(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    if (!commandLine)
        return arguments;
    int count = 0;
    wchar_t **argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    // The first entry is the program path.
    for (int i = 1; i < count; ++i)
        arguments.push_back(WideToUtf8(argv[i]));
    // CommandLineToArgvW returns one block that must be released with LocalFree.
    LocalFree(argv);
    return arguments;
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    return SplitCommandLineUtf8(GetCommandLineW());
}
