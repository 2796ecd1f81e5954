#pragma once

// A measuring aid for scripts/bench: when the environment variable MOXIL_STARTUP_PROBE is set, the first
// time the sign-in screen has been painted the program writes one line "moxil-startup first_frame
// peak_rss_kb=<n>" to the standard error and quits with code 0. The benchmark times the line's arrival from
// the moment it started the process. Without the variable nothing is installed.

namespace moxil {

void installStartupProbe();

} // namespace moxil
