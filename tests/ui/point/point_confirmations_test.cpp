// Deleting a point and deleting one of its events are asked with the alert dialog's destructive answer: a
// button filled in the theme's error colour, in both themes.

#include "core/theme/app_theme.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/point/point_fixture.h"
#include "ui/support/painted_colors.h"
#include "ui/support/saved_app_look.h"

#include <QPushButton>
#include <QToolButton>

namespace moxil {
namespace {

using test::json;

class PointConfirmationsTest : public test::PointScreenTest {
protected:
    void TearDown() override
    {
        window.reset();
        PointScreenTest::TearDown();
    }

    // Clicks `opener` and returns the fill of the confirming answer `confirm` of the dialog it opens.
    QColor confirmFill(QAbstractButton *opener, const char *confirm)
    {
        opener->click();
        auto *button = window->findChild<QPushButton *>(QString::fromLatin1(confirm));
        EXPECT_NE(button, nullptr);
        if (!button)
            return {};
        QCoreApplication::processEvents();
        const QColor fill = test::buttonFill(button);
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get()))
            overlay->dismiss();
        return fill;
    }

    test::SavedAppLook look;
    std::unique_ptr<QWidget> window;
};

TEST_F(PointConfirmationsTest, DeletingAPointOrAnEventIsAskedWithTheRedAnswer)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        const QColor error = (dark ? AppTheme::darkScheme() : AppTheme::lightScheme()).error;

        // An event of the user's own point.
        servePoint(9, 9, json::array({ test::eventJson(1, "active") }));
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        auto *screen = new PointDetailsScreen(QStringLiteral("5"), window.get());
        screen->resize(window->size());
        window->show();
        ASSERT_TRUE(test::eventually([&] {
            const auto &s = screen->bloc()->state();
            return !s.loading && !s.eventsLoading && s.currentUserId.has_value();
        }));
        auto *deleteEvent = screen->findChild<QToolButton *>(QStringLiteral("deleteEventButton"));
        ASSERT_NE(deleteEvent, nullptr);
        EXPECT_LE(test::channelDistance(confirmFill(deleteEvent, "deleteEventConfirm"), error), 2) << "event";
        window.reset();

        // The point itself, from its editor.
        backend->reply("GET", QStringLiteral("/points/5/base-cost"), 200, { { "data", { { "base_cost", 2 } } } });
        backend->reply("GET", QStringLiteral("/points/5/username-history"), 200, { { "data", json::array() } });
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        auto *editor = new PointEditPage(Point::fromJson(test::pointJson(5, 9)), api, window.get());
        editor->resize(window->size());
        window->show();
        auto *deletePoint = editor->findChild<QToolButton *>(QStringLiteral("pointEditDelete"));
        ASSERT_NE(deletePoint, nullptr);
        EXPECT_LE(test::channelDistance(confirmFill(deletePoint, "pointDeleteConfirm"), error), 2) << "point";
        window.reset();
    }
}

} // namespace
} // namespace moxil
