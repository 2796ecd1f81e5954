// The event date dialog's month bar reads in both themes: its month and year are drawn in a colour that
// contrasts with the bar at least 4.5:1 (they took the muted tool-button text, dark on the dark blue bar).

#include "core/theme/app_theme.h"
#include "core/utils/color_utils.h"
#include "presentation/pages/point/event_date_time_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(CalendarHeaderTest, MonthAndYearReadOnTheMonthBarInBothThemes)
{
    test::SavedAppLook look;
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        QWidget window;
        window.resize(480, 800);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QDate today = QDate::currentDate();
        QPointer<ModalOverlay> overlay = showEventDateTimeDialog(
            &window, QStringLiteral("Start"), QDateTime(today, QTime(12, 0)), today, today.addYears(1), {});
        ASSERT_TRUE(overlay);
        QCoreApplication::processEvents();
        auto *bar = window.window()->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        auto *month = window.window()->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_TRUE(bar && month);
        const QImage picture = bar->grab().toImage();
        const QColor background = picture.pixelColor(1, 1);
        // The month's letters: the pixel of the month button that stands out most from the bar.
        const QRect letters(month->mapTo(bar, QPoint()), month->size());
        double best = 1.0;
        for (int y = letters.top(); y <= letters.bottom(); ++y)
            for (int x = letters.left(); x <= letters.right(); ++x)
                best = std::max(best, contrastRatio(picture.pixelColor(x, y), background));
        EXPECT_GE(best, 4.5);
        if (overlay)
            overlay->dismiss();
        QCoreApplication::processEvents();
    }
}

} // namespace
} // namespace moxil
