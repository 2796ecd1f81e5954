// A dialog or sheet belongs to the page it was opened from: when the router drops the page, the right-hand
// panel closes it, the page is deleted outright, or the dialog it was opened from closes, it goes too; a
// dialog of a page that stays is left alone.

#include "presentation/navigation/right_panel_stack.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/wait.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace moxil {
namespace {

// Builds the page for every route. Its object name is the path without the leading slash ("/a"
// gives "a"), which routePage() looks up. Its one child widget is where a test opens a dialog from
// inside the page.
QWidget *plainPage(const RouteMatch &match, QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(match.path.mid(1));
    new QWidget(page); // a button's stand-in, to open dialogs from inside the page
    return page;
}

// Name and path differ only by the slash, so /a is named "a".
Route plainRoute(const QString &path)
{
    Route route;
    route.path = path;
    route.name = path.mid(1);
    route.page = plainPage;
    return route;
}

// Opens a centered overlay with context as the widget it belongs to. The cases below show it
// closing when context, or a widget above it, leaves.
ModalOverlay *openFrom(QWidget *context)
{
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setContent(new QWidget);
    overlay->open();
    return overlay;
}

// processEvents does not run deferred deletions, so they are sent explicitly. After this, a
// dismissed overlay's QPointer is null.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Right after the action, the overlay may only be dismissed, with its deletion still deferred.
// Either state counts as gone.
bool gone(const QPointer<ModalOverlay> &overlay)
{
    return !overlay || overlay->isDismissed();
}

class PageLeavingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 500);
        auto *layout = new QVBoxLayout(window.get());
        router = std::make_unique<AppRouter>(QList<Route> { plainRoute(QStringLiteral("/a")),
            plainRoute(QStringLiteral("/b")) });
        router->setInitialLocation(QStringLiteral("/a"));
        layout->addWidget(router->rootNavigator());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        // The window goes first, with the navigator in its layout, then the router. settle then
        // flushes deferred deletions so no overlay outlives the test.
        window.reset();
        router.reset();
        settle();
    }

    QWidget *routePage(const char *name) const { return window->findChild<QWidget *>(QLatin1String(name)); }

    std::unique_ptr<QWidget> window;
    std::unique_ptr<AppRouter> router;
};

TEST_F(PageLeavingTest, ADialogGoesWithItsPage)
{
    struct Case {
        const char *name;
        // Opens the dialog (and whatever page it needs) and returns the widget whose going should close it.
        std::function<void(QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &bystander)> act;
    };
    const std::vector<Case> cases = {
        { "the router goes elsewhere",
            [this](QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &) {
                router->go(QStringLiteral("/a"));
                // Opened from the page's child, not the page itself: a dialog opened from deep
                // inside the page must follow the page.
                dialog = openFrom(routePage("a")->findChild<QWidget *>());
                router->go(QStringLiteral("/b"));
            } },
        { "a pushed page is popped",
            [this](QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &bystander) {
                router->go(QStringLiteral("/a"));
                router->push(QStringLiteral("/b"));
                bystander = openFrom(routePage("a"));
                dialog = openFrom(routePage("b"));
                router->pop();
            } },
        { "the panel closes the page",
            [this](QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &bystander) {
                // Two pages in a panel: only the dialog of the closed top page goes, and the one
                // opened from the page below stays.
                auto *panel = new RightPanelStack(new QWidget, window.get());
                auto *below = new QWidget;
                panel->push(below);
                auto *top = new QWidget;
                panel->push(top);
                bystander = openFrom(below);
                // The context is a child of top, so closing top must also reach dialogs opened
                // from its descendants.
                dialog = openFrom(new QWidget(top));
                panel->closePage(top);
            } },
        { "the page is deleted outright",
            [this](QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &) {
                auto *page = new QWidget(window.get());
                dialog = openFrom(page);
                delete page;
            } },
        { "the dialog it was opened from closes",
            [this](QPointer<ModalOverlay> &dialog, QPointer<ModalOverlay> &bystander) {
                bystander = openFrom(window.get());
                QPointer<ModalOverlay> first = openFrom(window.get());
                // This dialog's context is the content of another overlay. Dismissing that overlay
                // takes the dialog along, while the bystander opened from the window stays.
                dialog = openFrom(first->content());
                first->dismiss();
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QPointer<ModalOverlay> dialog;
        QPointer<ModalOverlay> bystander;
        c.act(dialog, bystander);
        EXPECT_TRUE(gone(dialog));
        settle();
        // Null only after settle: the overlay is really deleted, not just hidden.
        EXPECT_FALSE(dialog);
        if (bystander) {
            EXPECT_FALSE(bystander->isDismissed()) << "a dialog of a page that stays stays open";
            bystander->dismiss();
        }
        settle();
        // With the bystander dismissed, no overlay is registered on the window, so the next case
        // starts clean.
        EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
    }
}

} // namespace
} // namespace moxil
