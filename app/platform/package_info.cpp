/*
 * Turns the Latin-1 build constants into QStrings for the version and build number.
 */
#include "platform/package_info.h"

#include "core/constants/build_info.h"

namespace moxil {

QString PackageInfo::version()
{
    return QString::fromLatin1(build::appVersion);
}

QString PackageInfo::buildNumber()
{
    return QString::fromLatin1(build::buildNumber);
}

} // namespace moxil
