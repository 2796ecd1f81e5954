/*
 * Shows a ProgressPage and checks that its indicator sits at the page's centre, animates while
 * shown, draws visible pixels, and stops animating once the page is hidden.
 */
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/progress_page.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace moxil {
namespace {

int paintedPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 && image.pixel(x, y) != image.pixel(0, 0);
    return count;
}

TEST(ProgressPageTest, CentresASpinningIndicatorThatStopsWhenHidden)
{
    ProgressPage page;
    page.resize(500, 300);
    page.show();
    QCoreApplication::processEvents();

    auto *indicator = page.findChild<ProgressIndicator *>(QStringLiteral("progressIndicator"));
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->geometry().center(), page.rect().center());
    EXPECT_TRUE(indicator->isAnimating());

    indicator->setColor(Qt::red);
    const QImage image = indicator->grab().toImage();
    EXPECT_GT(paintedPixels(image), 20); // an arc is drawn

    page.hide();
    EXPECT_FALSE(indicator->isAnimating());
}

} // namespace
} // namespace moxil
