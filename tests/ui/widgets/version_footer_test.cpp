/*
 * Checks that VersionFooter shows "v" followed by build::appVersion in three-part numeric form,
 * centred horizontally, with 8-pixel top and bottom margins and a 12-pixel font once polished.
 */
#include "presentation/widgets/version_footer.h"

#include "core/constants/build_info.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(VersionFooterTest, ShowsTheBuildVersion)
{
    VersionFooter footer;
    EXPECT_EQ(footer.objectName(), QStringLiteral("versionFooter"));
    EXPECT_EQ(footer.text(), QStringLiteral("v") + QString::fromLatin1(build::appVersion));
    EXPECT_TRUE(QRegularExpression(QRegularExpression::anchoredPattern(QStringLiteral("v\\d+\\.\\d+\\.\\d+")))
                    .match(footer.text())
                    .hasMatch());
    EXPECT_EQ(footer.alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(footer.contentsMargins(), QMargins(0, 8, 0, 8));
    // The font is read only after polishing, because style-sheet fonts are applied at polish time.
    footer.ensurePolished();
    EXPECT_EQ(footer.font().pixelSize(), 12);
}

} // namespace
} // namespace moxil
