/*
 * A centred grey plain-text label with 8 px margins above and below, showing "v" followed by
 * build::appVersion.
 */
#include "presentation/widgets/version_footer.h"

#include "core/constants/build_info.h"

namespace moxil {

VersionFooter::VersionFooter(QWidget *parent)
    : QLabel(versionText(), parent)
{
    setObjectName(QStringLiteral("versionFooter"));
    setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 8, 0, 8);
    setTextFormat(Qt::PlainText);
    setStyleSheet(QStringLiteral("color: #9E9E9E; font-size: 12px;"));
}

QString VersionFooter::versionText()
{
    return QLatin1Char('v') + QString::fromLatin1(build::appVersion);
}

} // namespace moxil
