#pragma once

// A GUI program has no console of its own. Started from a console it writes into that one; started under a
// debugger without one it opens its own, so that log lines are visible.

// Attaches to the parent's console, or opens a console when a debugger is present. Returns whether the
// process now has a console.
bool AttachParentOrDebugConsole();

// Opens a console and points the standard output and error streams at it.
void AttachDebugConsole();
