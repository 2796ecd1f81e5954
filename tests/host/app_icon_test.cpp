// The program's icon: drawn from packaging/moxil.svg in every size a desktop asks for, and carried by the
// window.
#include "app_icon.h"
#include "host_window.h"

#include <QImage>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(AppIconTest, WindowCarriesTheIconInEveryDesktopSize)
{
    moxil::HostWindow window;
    ASSERT_FALSE(window.windowIcon().isNull());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(window.windowHandle(), nullptr);
    EXPECT_FALSE(window.windowHandle()->icon().isNull());

    const QIcon icon = moxil::applicationIcon();
    for (const int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        // The pin's blue fills the middle; the corners stay transparent.
        const QColor middle = image.pixelColor(size / 2, size / 5);
        EXPECT_GT(middle.blue(), middle.red() + 60) << middle.name().toStdString();
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    }
}

} // namespace
