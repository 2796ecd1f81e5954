/*
 * Gives a GUI process a console: the parent's console if there is one, otherwise a new console
 * when a debugger is attached.
 */
#include "console.h"

#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>

bool AttachParentOrDebugConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS))
        return true;
    if (IsDebuggerPresent()) {
        AttachDebugConsole();
        // AttachDebugConsole reports nothing, so success is judged by whether a console window now
        // exists.
        return GetConsoleWindow() != nullptr;
    }
    return false;
}

void AttachDebugConsole()
{
    if (!AllocConsole())
        return;
    FILE *unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    // The C++ streams follow the reopened C streams.
    std::ios::sync_with_stdio();
}
