#pragma once

// The process's command-line arguments as UTF-8, the way the application logic receives them.

#include <string>
#include <vector>

// A wide text as UTF-8. Invalid UTF-16 (an unpaired surrogate) gives an empty string rather than a guess;
// so does a null or empty text.
std::string WideToUtf8(const wchar_t *text);

// Every argument of a command line after the program path, converted with WideToUtf8 (an argument that
// cannot be converted stays in its place as an empty string). Empty when the line cannot be split.
std::vector<std::string> SplitCommandLineUtf8(const wchar_t *commandLine);

// SplitCommandLineUtf8 over this process's command line (GetCommandLineW).
std::vector<std::string> CommandLineArgumentsUtf8();
