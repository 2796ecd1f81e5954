// How the point page's action buttons look: icon and label as one group in both directions, and the check-in
// button's spinner in the colour of the label it stands in for.

#include "core/theme/app_theme.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/widgets/progress_indicator.h"
#include "ui/point/point_fixture.h"
#include "ui/support/ink_columns.h"
#include "ui/support/painted_colors.h"
#include "ui/support/saved_app_look.h"

#include <QPushButton>

namespace moxil {
namespace {

using test::json;

class PointActionsLookTest : public test::PointScreenTest {
protected:
    void TearDown() override
    {
        window.reset();
        AppLocalizations::load(QStringLiteral("en"));
        PointScreenTest::TearDown();
    }

    // The point in a light pin colour, whose label is dark: a white spinner cannot pass for it.
    PointDetailsScreen *openDetails(Qt::LayoutDirection direction)
    {
        json point = test::pointJson(5, 7);
        point["color"] = "#4ECDC4";
        backend->reply("GET", QStringLiteral("/points/5"), 200, { { "data", point } });
        backend->reply("GET", QStringLiteral("/users/me"), 200, test::userJson(9));
        backend->reply("GET", QStringLiteral("/events/point/5"), 200, { { "data", json::array() } });
        window = std::make_unique<QWidget>();
        window->setLayoutDirection(direction);
        window->resize(700, 900);
        auto *screen = new PointDetailsScreen(QStringLiteral("5"), window.get());
        screen->resize(window->size());
        window->show();
        EXPECT_TRUE(test::eventually([&] {
            const auto &s = screen->bloc()->state();
            return !s.loading && !s.eventsLoading && s.currentUserId.has_value();
        }));
        QCoreApplication::processEvents();
        return screen;
    }

    // The button as the window shows it.
    QImage shot(QWidget *button) const
    {
        return window->grab(QRect(button->mapTo(window.get(), QPoint(0, 0)), button->size())).toImage();
    }

    test::SavedAppLook look;
    std::unique_ptr<QWidget> window;
};

// Icon and label stand together in the middle of each action button, the icon at the side the text starts
// from: left in a left-to-right page, right in a right-to-left one, the same picture at the other end.
TEST_F(PointActionsLookTest, IconAndLabelStayTogetherInBothDirections)
{
    AppTheme::apply(*qApp, false);
    struct Shot {
        QList<QPair<int, int>> runs;
        QImage image;
    };
    const auto shotOf = [&](QPushButton *button) {
        const QImage image = shot(button).convertToFormat(QImage::Format_ARGB32);
        const QColor fill = image.pixelColor(4, image.height() / 2);
        const QList<int> columns = test::inkColumns(image, fill, 3);
        EXPECT_FALSE(columns.isEmpty());
        if (columns.isEmpty())
            return Shot {};
        // Icon and label sit 4 px apart and the words a space apart; a label pushed away leaves a wide gap.
        EXPECT_LE(test::widestGap(columns), 10);
        const int leftMargin = columns.first();
        const int rightMargin = image.width() - 1 - columns.last();
        EXPECT_LE(std::abs(leftMargin - rightMargin), 6);
        return Shot { test::inkRuns(columns), image };
    };
    // The columns of a run, cut to the rows with ink inside the border: buttons with Arabic labels are taller.
    const auto iconAt = [](const Shot &shot, const QPair<int, int> &run) {
        const QColor fill = shot.image.pixelColor(4, shot.image.height() / 2);
        int top = shot.image.height();
        int bottom = -1;
        for (int y = 3; y < shot.image.height() - 3; ++y) {
            for (int x = run.first; x <= run.second; ++x) {
                if (test::channelDistance(shot.image.pixelColor(x, y), fill) > 8) {
                    top = std::min(top, y);
                    bottom = y;
                }
            }
        }
        return shot.image.copy(run.first, top, run.second - run.first + 1, bottom - top + 1);
    };
    const char *names[] = { "pointRouteButton", "pointCheckinButton", "pointShareButton" };

    PointDetailsScreen *leftToRight = openDetails(Qt::LeftToRight);
    QList<Shot> ltr;
    for (const char *name : names) {
        SCOPED_TRACE(name);
        auto *button = leftToRight->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        ASSERT_FALSE(button->icon().isNull());
        ltr << shotOf(button);
        ASSERT_GE(ltr.last().runs.size(), 2) << "an icon and a label";
    }
    window.reset();

    // Arabic labels: a label that reads right to left is the one Qt 6.4 pushes to the far edge.
    AppLocalizations::load(QStringLiteral("ar"));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    PointDetailsScreen *rightToLeft = openDetails(Qt::RightToLeft);
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(names[i]);
        auto *button = rightToLeft->findChild<QPushButton *>(QString::fromLatin1(names[i]));
        ASSERT_NE(button, nullptr);
        const Shot rtl = shotOf(button);
        ASSERT_GE(rtl.runs.size(), 2) << "an icon and a label";
        // The icon opens the group on the left there and closes it on the right here.
        EXPECT_EQ(iconAt(rtl, rtl.runs.last()), iconAt(ltr[i], ltr[i].runs.first()));
    }
}

// While the check-in runs, a spinner takes the place of the check-in button's icon and label, drawn in the
// colour the label had: the label's colour is chosen against the point's colour, not the theme's.
TEST_F(PointActionsLookTest, TheCheckinSpinnerTakesTheLabelsColour)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        backend->reply("POST", QStringLiteral("/checkins"), 200, { { "data", { { "id", 1 } } } });
        PointDetailsScreen *screen = openDetails(Qt::LeftToRight);
        auto *button = screen->findChild<QPushButton *>(QStringLiteral("pointCheckinButton"));
        ASSERT_NE(button, nullptr);
        const QImage idle = shot(button);
        const QColor idleFill = idle.pixelColor(4, idle.height() / 2);
        const QColor label = test::inkOn(idle, idleFill);

        backend->holdNext("POST", QStringLiteral("/checkins"));
        button->click();
        ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
        auto *spinner = button->findChild<ProgressIndicator *>();
        ASSERT_NE(spinner, nullptr);
        ASSERT_TRUE(spinner->isVisible());
        QCoreApplication::processEvents();
        const QImage busy = shot(button);
        const QColor busyFill = busy.pixelColor(4, busy.height() / 2);
        const QColor arc = test::inkOn(busy.copy(spinner->geometry()), busyFill);
        EXPECT_LE(test::channelDistance(arc, label), 16)
            << "spinner " << arc.name().toStdString() << ", label " << label.name().toStdString();
        // Nothing but the spinner is drawn while it turns: the icon made way for it.
        const QRect away = QRect(QPoint(0, 0), busy.size()).adjusted(4, 4, -4, -4);
        QImage outside = busy.copy(away);
        const QRect spinnerInside = spinner->geometry().translated(-away.topLeft());
        int inkBeside = 0;
        for (int y = 0; y < outside.height(); ++y)
            for (int x = 0; x < outside.width(); ++x)
                inkBeside += !spinnerInside.contains(x, y)
                    && test::channelDistance(outside.pixelColor(x, y), busyFill) > 2;
        EXPECT_EQ(inkBeside, 0);

        backend->releaseHeld();
        ASSERT_TRUE(test::eventually([&] { return !screen->bloc()->state().checkingIn; }));
        window.reset();
    }
}

} // namespace
} // namespace moxil
