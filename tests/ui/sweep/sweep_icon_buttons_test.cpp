// The buttons that hold an icon and a label, on the pages that show them, in Arabic in the desktop layout: the
// icon and the label stand side by side in the middle of the button, the icon at the side the text starts from
// (the right), however wide the button is.

#include "ui/sweep/sweep_app.h"
#include "ui/sweep/sweep_layout_checks.h"
#include "ui/sweep/sweep_routes.h"
#include "ui/support/ink_columns.h"

#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace moxil::test {
namespace {

struct IconButtonsCase {
    const char *routeId; // SweepRoute::id
    QStringList buttons; // object names
};

void PrintTo(const IconButtonsCase &value, std::ostream *out)
{
    *out << value.routeId;
}

const IconButtonsCase kCases[] = {
    { "chat_outside", { QStringLiteral("joinChatButton") } },
    { "profile", { QStringLiteral("profileLogout") } },
    { "notifications", { QStringLiteral("notificationsMarkAllRead"), QStringLiteral("notificationsDeleteAll") } },
    { "point_details_own",
        { QStringLiteral("pointRouteButton"), QStringLiteral("pointCheckinButton"),
            QStringLiteral("pointShareButton") } },
};

// The columns of the icon's own ink, as the button draws it: from its first to its last column that is not clear.
int iconInkWidth(const QPushButton *button)
{
    const QImage icon = button->icon().pixmap(button->iconSize(), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
    int first = icon.width();
    int last = -1;
    for (int x = 0; x < icon.width(); ++x) {
        for (int y = 0; y < icon.height(); ++y) {
            if (qAlpha(icon.pixel(x, y)) > 128) {
                first = std::min(first, x);
                last = x;
                break;
            }
        }
    }
    return last - first + 1;
}

class SweepIconButtons : public ::testing::TestWithParam<IconButtonsCase> { };

TEST_P(SweepIconButtons, IconAndLabelStandTogetherInArabic)
{
    SweepApp &app = SweepApp::instance();
    ASSERT_TRUE(app.isReady()) << app.failure();
    const QList<SweepRoute> routes = sweepRoutes();
    const QString routeId = QString::fromLatin1(GetParam().routeId);
    const auto route
        = std::find_if(routes.begin(), routes.end(), [&routeId](const SweepRoute &r) { return r.id == routeId; });
    ASSERT_NE(route, routes.end());
    SweepLook look;
    look.size = QSize(1600, 900);
    look.language = QStringLiteral("ar");
    QString error;
    ASSERT_TRUE(app.open(*route, look, error)) << error.toStdString();

    for (const QString &name : GetParam().buttons) {
        SCOPED_TRACE(name.toStdString());
        QPushButton *button = nullptr;
        for (QPushButton *candidate : app.window().findChildren<QPushButton *>(name)) {
            if (candidate->isVisible())
                button = candidate;
        }
        ASSERT_NE(button, nullptr) << "not on the page";
        // A button below the fold of its page is scrolled into the window first.
        for (QWidget *w = button->parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                area->ensureWidgetVisible(button);
                app.settle("scrolling the button into view");
                break;
            }
        }
        const QImage window = app.grab();
        ASSERT_FALSE(button->icon().isNull());
        ASSERT_FALSE(button->text().isEmpty());
        const QImage shot = window.copy(QRect(button->mapTo(&app.window(), QPoint(0, 0)), button->size()));
        const QColor fill = shot.pixelColor(4, shot.height() / 2);
        const QList<int> columns = inkColumns(shot, fill, 3);
        ASSERT_FALSE(columns.isEmpty()) << describeWidget(button).toStdString();
        // Icon and label 4 px apart, words a space apart: a label pushed away leaves a wide gap.
        EXPECT_LE(widestGap(columns), 10) << describeWidget(button).toStdString() << " " << button->width() << " px";
        const int leftMargin = columns.first();
        const int rightMargin = shot.width() - 1 - columns.last();
        EXPECT_LE(std::abs(leftMargin - rightMargin), 6) << "the pair stands in the middle";
        // Read from the right: the icon is the rightmost run of ink.
        const QList<QPair<int, int>> runs = inkRuns(columns);
        ASSERT_GE(runs.size(), 2) << "an icon and a label";
        EXPECT_LE(std::abs(runs.last().second - runs.last().first + 1 - iconInkWidth(button)), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, SweepIconButtons, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<IconButtonsCase> &info) { return std::string(info.param.routeId); });

} // namespace
} // namespace moxil::test
