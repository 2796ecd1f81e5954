#pragma once

// The running build's version and build number ("1.0.2" and "3"), the same values the Windows version
// resource carries as "1.0.2+3". The sign-in footer shows the version; the self-update compares builds.

#include <QString>

namespace moxil {

class PackageInfo {
public:
    PackageInfo() = delete;

    static QString version();
    static QString buildNumber();
};

} // namespace moxil
