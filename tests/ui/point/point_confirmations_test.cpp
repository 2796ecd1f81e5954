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

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace moxil {
namespace {

using test::json;

class PointConfirmationsTest : public test::PointScreenTest {
protected:
    // Drops the page widgets before the base TearDown expects detached tasks to have ended and
    // resets the fake backend, so nothing built on the window outlives them.
    void TearDown() override
    {
        window.reset();
        PointScreenTest::TearDown();
    }

    // Clicks `opener` and returns the fill of the confirming answer `confirm` of the dialog it opens.
    QColor confirmFill(QAbstractButton *opener, const char *confirm)
    {
        opener->click();
        // The name is searched through the whole window tree, so the answer is found wherever the
        // opened dialog sits beneath the window.
        auto *button = window->findChild<QPushButton *>(QString::fromLatin1(confirm));
        EXPECT_NE(button, nullptr);
        // On a missing answer the EXPECT above has already failed; returning an invalid QColor
        // avoids dereferencing null.
        if (!button)
            return {};
        // Runs the posted events first, so the button's look is settled before buttonFill reads
        // it.
        QCoreApplication::processEvents();
        const QColor fill = test::buttonFill(button);
        // Every overlay still open on the window is dismissed, so the next opener in the test
        // starts with no dialog in the way.
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get()))
            overlay->dismiss();
        return fill;
    }

    // Declared before window, so when the fixture is destroyed the window goes first.
    test::SavedAppLook look;
    std::unique_ptr<QWidget> window;
};

TEST_F(PointConfirmationsTest, DeletingAPointOrAnEventIsAskedWithTheRedAnswer)
{
    // Both the light and the dark theme are checked, and SCOPED_TRACE marks which one a failure
    // came from.
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        // The expected red is the error colour of whichever scheme was just applied, read freshly
        // on each pass.
        const QColor error = (dark ? AppTheme::darkScheme() : AppTheme::lightScheme()).error;

        // An event of the user's own point.
        servePoint(9, 9, json::array({ test::eventJson(1, "active") }));
        // Owner 9 viewed by user 9 makes the viewer the owner of point 5, and its one event is
        // active, so the screen can offer that event's delete button.
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        auto *screen = new PointDetailsScreen(QStringLiteral("5"), window.get());
        screen->resize(window->size());
        window->show();
        // Waits for the point, its events and the current user, so the event card exists before
        // its delete button is looked up.
        ASSERT_TRUE(test::eventually([&] {
            const auto &s = screen->bloc()->state();
            return !s.loading && !s.eventsLoading && s.currentUserId.has_value();
        }));
        auto *deleteEvent = screen->findChild<QToolButton *>(QStringLiteral("deleteEventButton"));
        ASSERT_NE(deleteEvent, nullptr);
        // A channel distance of at most 2 allows a small tolerance against the scheme's error
        // colour.
        EXPECT_LE(test::channelDistance(confirmFill(deleteEvent, "deleteEventConfirm"), error), 2) << "event";
        // The details screen is destroyed before the editor is built, so confirmFill cannot pick
        // up the first page's widgets.
        window.reset();

        // The point itself, from its editor.
        backend->reply("GET", QStringLiteral("/points/5/base-cost"), 200, { { "data", { { "base_cost", 2 } } } });
        // Both editor loads are canned before the page exists.
        backend->reply("GET", QStringLiteral("/points/5/username-history"), 200, { { "data", json::array() } });
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        // pointJson(5, 9) gives the editor point 5 owned by user 9.
        auto *editor = new PointEditPage(Point::fromJson(test::pointJson(5, 9)), api, window.get());
        editor->resize(window->size());
        window->show();
        auto *deletePoint = editor->findChild<QToolButton *>(QStringLiteral("pointEditDelete"));
        ASSERT_NE(deletePoint, nullptr);
        EXPECT_LE(test::channelDistance(confirmFill(deletePoint, "pointDeleteConfirm"), error), 2) << "point";
        window.reset();
    }
}

// Deleting an event or a point, asked from the keyboard: Enter on the fresh question cancels it, so nothing is
// sent and the event and the point stay.
TEST_F(PointConfirmationsTest, EnterOnAFreshDeleteQuestionDeletesNothing)
{
    // One row per delete question: how to build its page, then the object names of the opener, the
    // dialog and the confirming answer.
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *window)> openPage;
        const char *opener;
        const char *dialog;
        const char *confirm;
    };
    const Case cases[] = {
        { "event",
            [this](QWidget *w) {
                servePoint(9, 9, json::array({ test::eventJson(1, "active") }));
                auto *screen = new PointDetailsScreen(QStringLiteral("5"), w);
                // EXPECT rather than ASSERT here, because an ASSERT cannot return from a lambda
                // that must return a widget.
                EXPECT_TRUE(test::eventually([&] {
                    const auto &s = screen->bloc()->state();
                    return !s.loading && !s.eventsLoading && s.currentUserId.has_value();
                }));
                return screen;
            },
            "deleteEventButton", "deleteEventDialog", "deleteEventConfirm" },
        { "point",
            [this](QWidget *w) {
                backend->reply("GET", QStringLiteral("/points/5/base-cost"), 200, { { "data", { { "base_cost", 2 } } } });
                backend->reply("GET", QStringLiteral("/points/5/username-history"), 200, { { "data", json::array() } });
                return new PointEditPage(Point::fromJson(test::pointJson(5, 9)), api, w);
            },
            "pointEditDelete", "pointDeleteDialog", "pointDeleteConfirm" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window = std::make_unique<QWidget>();
        window->resize(700, 900);
        window->show();
        // Key presses need an active window, so the test waits for activation before the page is
        // built.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget *page = c.openPage(window.get());
        page->resize(window->size());
        page->show();
        // Startup requests are allowed to finish and are then forgotten, so the DELETE check below
        // sees only what followed the question.
        ASSERT_TRUE(test::settled());
        backend->clearRequests();

        auto *opener = page->findChild<QAbstractButton *>(QString::fromLatin1(c.opener));
        ASSERT_NE(opener, nullptr);
        ASSERT_TRUE(test::eventually([&] { return opener->isVisible() && opener->isEnabled(); }));
        // Focus given with TabFocusReason and then Space opens the question the way the keyboard
        // would.
        opener->setFocus(Qt::TabFocusReason);
        QTest::keyClick(opener, Qt::Key_Space);
        QWidget *dialog = window->findChild<QWidget *>(QString::fromLatin1(c.dialog));
        ASSERT_NE(dialog, nullptr);
        // The dialog must take focus itself; the next check proves the focused widget is not the
        // confirming answer, so Enter cannot delete.
        ASSERT_TRUE(test::eventually([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
        EXPECT_NE(QApplication::focusWidget()->objectName(), QString::fromLatin1(c.confirm));

        // Enter goes to whatever holds focus in the fresh dialog.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(test::eventually([&] { return !window->findChild<QWidget *>(QString::fromLatin1(c.dialog)); }));
        ASSERT_TRUE(test::settled());
        // Any DELETE recorded since clearRequests fails the test, naming its path.
        for (const test::RecordedRequest &request : backend->requests())
            EXPECT_NE(request.method, QByteArray("DELETE")) << request.path.toStdString();
        // The opener is looked up again, since a deleted event or point would no longer show it.
        EXPECT_NE(page->findChild<QAbstractButton *>(QString::fromLatin1(c.opener)), nullptr) << "still there";
        // Reset on each row so every page starts under a new window.
        window.reset();
    }
}

} // namespace
} // namespace moxil
