// The right-hand panel's controller and page stack: selection, replace, push with a result, pop, clear, the
// map, and what happens without a panel (narrow window).

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "domain/entities/point.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_placeholder.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_app_bar.h"
#include "presentation/pages/map/map_page.h"
#include "presentation/pages/map/panel_map_page.h"
#include "presentation/pages/point/event_create_page.h"
#include "presentation/pages/point/location_picker_page.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/pages/point/qr_scanner_page.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/page_app_bar.h"
#include "support/fake_backend.h"
#include "support/test_stores.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace moxil;

namespace {

// Creates a parentless page with an object name, so a test can find it later under the layout or
// see that it is gone.
QWidget *namedPage(const QString &name)
{
    auto *page = new QWidget();
    page->setObjectName(name);
    return page;
}

// Processes events three times, then delivers deferred deletions, so pages dropped by the panel
// are destroyed before findChild or depth checks.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Starts `task` and records its value when it completes.
QCoro::Task<void> record(QCoro::Task<QVariant> task, std::optional<QVariant> &out)
{
    // Awaits the push's task and stores its value. A value that is present but invalid means the
    // page ended without a result.
    out = co_await std::move(task);
}

// Each test works against the controller from RightPanelController::instance(), which keeps its
// selection and stack across layouts. Each test therefore starts and ends with the selection
// cleared.
class RightPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        controller = RightPanelController::instance();
        controller->clearSelection();
    }

    void TearDown() override
    {
        // The layout is destroyed and deferred deletions run before the selection is cleared, so
        // the panel and its pages are gone first.
        layout.reset();
        settle();
        controller->clearSelection();
    }

    // Builds a layout with an empty tab page and no floating button at the given width. At 1000
    // the desktop form gives the controller a stack; at 799, as tested below, there is none.
    void showLayout(int width)
    {
        layout = std::make_unique<MainLayout>(new QWidget(), 0, nullptr);
        layout->resize(width, 700);
        layout->show();
        settle();
    }

    RightPanelStack *stack() const { return controller->panelStack(); }

    // A page on the stack sits inside a RightPanelRoute. Walking up the parents finds the nearest
    // route and asks it; a page outside any route reports no back step.
    static bool hasBackStep(QWidget *page)
    {
        for (QWidget *w = page; w; w = w->parentWidget()) {
            if (auto *route = qobject_cast<RightPanelRoute *>(w))
                return route->hasBackStep();
        }
        return false;
    }

    RightPanelController *controller = nullptr;
    std::unique_ptr<MainLayout> layout;
};

// Starting from depth 2, replaceWith must announce changed while the old top is still shown. It
// then leaves the new page alone at depth 1 with no back step, and the pushed page is destroyed.
TEST_F(RightPanelTest, ReplaceWithStoresSelectionNotifiesFirstAndLeavesOnlyThePage)
{
    showLayout(1200);
    ASSERT_NE(stack(), nullptr);
    controller->pushOnTop(namedPage(QStringLiteral("secondary")));
    ASSERT_EQ(stack()->depth(), 2);

    QList<QString> topAtNotification;
    QObject context;
    // The context object ties the connection to this test's scope. The lambda, which captures
    // locals by reference, is disconnected when the test returns.
    QObject::connect(controller, &RightPanelController::changed, &context,
                     [&] { topAtNotification.append(stack()->topPage()->objectName()); });
    QWidget *chat = namedPage(QStringLiteral("chat"));
    controller->replaceWith(chat, QStringLiteral("general"));
    EXPECT_EQ(topAtNotification, QList<QString>{QStringLiteral("secondary")}) << "listeners run before the page change";
    EXPECT_EQ(controller->chatId(), std::optional<QString>(QStringLiteral("general")));
    EXPECT_EQ(controller->pointId(), std::nullopt);
    // Depth and contents are checked only after settle, so the page swap may complete through
    // queued events or deferred deletion.
    settle();
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_EQ(stack()->topPage(), chat);
    EXPECT_FALSE(hasBackStep(chat));
    EXPECT_EQ(layout->findChild<QWidget *>(QStringLiteral("secondary")), nullptr);

    // A later replace without a chat key leaves no chat selected.
    controller->replaceWith(namedPage(QStringLiteral("point")), std::nullopt, QStringLiteral("42"));
    EXPECT_EQ(controller->chatId(), std::nullopt);
    EXPECT_EQ(controller->pointId(), std::optional<QString>(QStringLiteral("42")));
}

// pushOnTop returns a task that finishes when the pushed page closes. Closing with "picked" yields
// that value and pops back to depth 1 with the chat still selected.
TEST_F(RightPanelTest, PushOnTopCompletesWithTheValueThePageClosesWith)
{
    showLayout(1000);
    controller->replaceWith(namedPage(QStringLiteral("chat")), QStringLiteral("general"));
    QSignalSpy changed(controller, &RightPanelController::changed);

    QWidget *info = namedPage(QStringLiteral("info"));
    std::optional<QVariant> result;
    // The push has already taken effect when this call returns, as the depth check right after
    // shows.
    QCoro::Task<void> waiting = record(controller->pushOnTop(info), result);
    EXPECT_EQ(changed.size(), 0) << "pushing leaves the selection alone";
    EXPECT_EQ(stack()->depth(), 2);
    EXPECT_EQ(stack()->topPage(), info);
    EXPECT_TRUE(hasBackStep(info));
    // The bottom page has no back step; only pages above it do.
    EXPECT_FALSE(hasBackStep(stack()->pages().first()));

    EXPECT_TRUE(closeRightPanelPage(info, QStringLiteral("picked")));
    test::awaitTask(std::move(waiting));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->toString(), QStringLiteral("picked"));
    settle();
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_EQ(controller->chatId(), std::optional<QString>(QStringLiteral("general")));
}

// Two endings without a value: the panel's back button, and narrowing the window so the panel and
// its pages are discarded. Both complete the task with an invalid QVariant.
TEST_F(RightPanelTest, BackStepAndDiscardedPanelCompleteWithNoValue)
{
    showLayout(1000);
    QWidget *info = namedPage(QStringLiteral("info"));
    std::optional<QVariant> byBack;
    QCoro::Task<void> first = record(controller->pushOnTop(info), byBack);
    // The back button belongs to the route wrapping the page, hence the lookup from the page's
    // parent.
    auto *back = info->parentWidget()->findChild<QToolButton *>(QStringLiteral("rightPanelBack"));
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(back, Qt::LeftButton);
    test::awaitTask(std::move(first));
    ASSERT_TRUE(byBack.has_value());
    EXPECT_FALSE(byBack->isValid());

    std::optional<QVariant> byNarrowing;
    QCoro::Task<void> second = record(controller->pushOnTop(namedPage(QStringLiteral("other"))), byNarrowing);
    // 700 px is below the desktop threshold, so the whole panel goes away with the pending page on
    // it.
    layout->resize(700, 700);
    settle();
    test::awaitTask(std::move(second));
    ASSERT_TRUE(byNarrowing.has_value());
    EXPECT_FALSE(byNarrowing->isValid());
}

// popPage never removes the last page. A page whose may-close callback returns false stays on top
// until the callback returns true.
TEST_F(RightPanelTest, PopPageNeverEmptiesThePanelAndRespectsAPageThatDeclines)
{
    showLayout(1000);
    QWidget *placeholder = stack()->topPage();
    controller->popPage();
    settle();
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_EQ(stack()->topPage(), placeholder);

    QWidget *editor = namedPage(QStringLiteral("editor"));
    controller->pushOnTop(editor);
    bool mayClose = false;
    // The callback is read at each pop, so flipping the captured flag later changes the outcome.
    setRightPanelPageMayClose(editor, [&] { return mayClose; });
    controller->popPage();
    EXPECT_EQ(stack()->topPage(), editor);
    mayClose = true;
    controller->popPage();
    settle();
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_EQ(stack()->topPage(), placeholder);
}

// clearPanel drops every page, emits changed once and clears both the chat and the point id. It
// then shows a page named rightPanelEmpty, which differs from the placeholder a new layout shows.
TEST_F(RightPanelTest, ClearPanelShowsTheEmptyPageAndEmptiesTheSelection)
{
    showLayout(1000);
    controller->replaceWith(namedPage(QStringLiteral("chat")), QStringLiteral("general"), QStringLiteral("7"));
    controller->pushOnTop(namedPage(QStringLiteral("info")));
    QSignalSpy changed(controller, &RightPanelController::changed);
    controller->clearPanel();
    settle();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(controller->chatId(), std::nullopt);
    EXPECT_EQ(controller->pointId(), std::nullopt);
    ASSERT_EQ(stack()->depth(), 1);
    EXPECT_EQ(stack()->topPage()->objectName(), QStringLiteral("rightPanelEmpty"));
    EXPECT_FALSE(hasBackStep(stack()->topPage()));
}

// clearSelection only forgets the ids and notifies; the chat page stays on top.
TEST_F(RightPanelTest, ClearSelectionKeepsThePages)
{
    showLayout(1000);
    QWidget *chat = namedPage(QStringLiteral("chat"));
    controller->replaceWith(chat, QStringLiteral("general"));
    QSignalSpy changed(controller, &RightPanelController::changed);
    controller->clearSelection();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(controller->chatId(), std::nullopt);
    EXPECT_EQ(stack()->topPage(), chat);
}

// The selection follows the chat the pages show: a chat pushed over a page that shows none (a profile) is
// selected while it is there, and nothing is once it closes.
TEST_F(RightPanelTest, ClosingTheOnlyChatShownLeavesNoChatSelected)
{
    showLayout(1000);
    controller->replaceWith(namedPage(QStringLiteral("profile")));
    ASSERT_EQ(controller->chatId(), std::nullopt);
    QWidget *direct = namedPage(QStringLiteral("direct"));
    // markShownChat is called before the push, tagging the page with chat 31. The selection then
    // follows as soon as the page is on the panel.
    controller->markShownChat(direct, QStringLiteral("31"));
    QCoro::Task<QVariant> waiting = controller->pushOnTop(direct);
    EXPECT_EQ(controller->chatId(), std::optional<QString>(QStringLiteral("31")));

    QSignalSpy changed(controller, &RightPanelController::changed);
    // Closing with an empty result pops the chat, drops its id and notifies exactly once.
    EXPECT_TRUE(closeRightPanelPage(direct, {}));
    test::awaitTask(std::move(waiting));
    settle();
    EXPECT_EQ(stack()->depth(), 1);
    EXPECT_EQ(controller->chatId(), std::nullopt) << "the closed chat is still selected";
    EXPECT_EQ(changed.size(), 1);
}

// showMapInPanel replaces the panel's pages with one page holding a MapPage opened on the given
// tag. It clears both ids with a single notification.
TEST_F(RightPanelTest, ShowMapClearsTheSelection)
{
    showLayout(1000);
    controller->replaceWith(namedPage(QStringLiteral("chat")), QStringLiteral("general"), QStringLiteral("3"));
    QSignalSpy changed(controller, &RightPanelController::changed);
    showMapInPanel(QStringLiteral("coffee"));
    settle();
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(controller->chatId(), std::nullopt);
    EXPECT_EQ(controller->pointId(), std::nullopt);
    auto *map = stack()->topPage()->findChild<MapPage *>();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->initialTag(), std::optional<QString>(QStringLiteral("coffee")));
    EXPECT_EQ(stack()->depth(), 1);
}

// Below the threshold, replaceWith still stores the ids and notifies, but the page is not kept. A
// push finishes at once with an invalid value, popPage does nothing, and clearPanel still clears
// and notifies.
TEST_F(RightPanelTest, WithoutAPanelTheSelectionIsStoredAndPushCompletesAtOnce)
{
    showLayout(799);
    ASSERT_EQ(stack(), nullptr);
    QSignalSpy changed(controller, &RightPanelController::changed);

    QPointer<QWidget> chat = namedPage(QStringLiteral("chat"));
    controller->replaceWith(chat, QStringLiteral("general"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(controller->chatId(), std::optional<QString>(QStringLiteral("general")));
    // Checked without settling, so the page is already destroyed when replaceWith returns.
    EXPECT_TRUE(chat.isNull()) << "no page is shown";

    std::optional<QVariant> result;
    QCoro::Task<void> waiting = record(controller->pushOnTop(namedPage(QStringLiteral("info"))), result);
    ASSERT_TRUE(result.has_value()) << "completed before any event was processed";
    EXPECT_FALSE(result->isValid());
    test::awaitTask(std::move(waiting));

    controller->popPage(); // nothing to pop, nothing happens
    controller->clearPanel();
    // Two notifications: one from replaceWith and one from clearPanel; the push and the pop added
    // none.
    EXPECT_EQ(changed.size(), 2);
    EXPECT_EQ(controller->chatId(), std::nullopt);

    // Widening shows the placeholder, not the stored chat.
    controller->replaceWith(namedPage(QStringLiteral("chat")), QStringLiteral("general"));
    layout->resize(900, 700);
    settle();
    ASSERT_NE(stack(), nullptr);
    EXPECT_NE(qobject_cast<RightPanelPlaceholder *>(stack()->topPage()), nullptr);
    EXPECT_EQ(controller->chatId(), std::optional<QString>(QStringLiteral("general")));
}

// A page with a bar of its own shows the panel's back step there, beside its title: one bar, no row above it.
// Its bar shows no back step while it is the panel's only page; a page without a bar keeps the panel's row.
// The pages a point page pushes above itself (pushPointPage) are held to the same, with a loopback backend
// behind the requests they make.
TEST_F(RightPanelTest, APageWithItsOwnBarShowsTheBackStepBesideItsTitle)
{
    // A local fake backend answers the requests of the pages a point page pushes, with its URL
    // passed through MOXIL_API_BASE_URL. A memory secure store is held in a ScopedSecureStore for
    // the test.
    test::FakeBackend backend;
    qputenv("MOXIL_API_BASE_URL", backend.baseUrl().toUtf8());
    const test::ScopedSecureStore store(std::make_shared<test::MemorySecureStore>());
    // Each call builds a fresh ApiDataSource over its own HttpClient for the page that needs one.
    const auto api = [] { return std::make_shared<ApiDataSource>(std::make_shared<HttpClient>()); };
    Point point;
    point.id = 5;
    point.name = QStringLiteral("Harbour Cafe");
    point.latitude = 59.4372;
    point.longitude = 24.7453;
    point.emoji = QStringLiteral("☕");
    point.color = QStringLiteral("#FF5722");

    // Each case names the bar a page builds and the object name of the back button expected to be
    // shown. For point cases, it also gives the page pushed through pushPointPage instead of
    // pushOnTop.
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *page)> bar; // none: a page without a bar of this kind
        const char *back;
        std::function<QWidget *()> pushedByPoint = {}; // a page a point page pushes above itself
    };
    const std::vector<Case> cases {
        { "page app bar",
            [](QWidget *page) -> QWidget * {
                return new PageAppBar(QStringLiteral("Info"), QStringLiteral("info"), page);
            },
            "backButton" },
        { "conversation bar", [](QWidget *page) -> QWidget * { return new ChatAppBar(page); }, "chatBackButton" },
        { "no bar", {}, "rightPanelBack" },
        { "point editor", {}, "pointEditBack", [&] { return new PointEditPage(point, api()); } },
        { "participant QR scanner", {}, "qrScannerBack",
            [] { return new QrScannerPage(QStringLiteral("Scan participant QR")); } },
        { "event creation", {}, "eventCreateBack", [] { return new EventCreatePage(5, QStringLiteral("Cafe")); } },
        { "location picker", {}, "locationPickerBack",
            [&] { return new LocationPickerPage(59.4372, 24.7453, 14, QStringLiteral("☕"), api()); } },
    };
    // Each case gets a new desktop layout at 1000 px, and the layout is reset and settled at the
    // end of each pass.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        showLayout(1000);
        const auto pageWithBar = [&c] {
            auto *page = new QWidget();
            auto *column = new QVBoxLayout(page);
            if (c.bar)
                column->addWidget(c.bar(page));
            column->addStretch();
            return page;
        };
        QWidget *first = pageWithBar();
        controller->replaceWith(first, QStringLiteral("general"));
        settle();
        // Point cases push their own page over the first through pushPointPage, with a callback
        // that ignores the result. The other cases push a second page of the same kind with
        // pushOnTop, and its task is held in pushed.
        QWidget *second = c.pushedByPoint ? c.pushedByPoint() : pageWithBar();
        std::optional<QCoro::Task<QVariant>> pushed;
        if (c.pushedByPoint)
            pushPointPage(first, second, [](const QVariant &) {});
        else
            pushed = controller->pushOnTop(second);
        settle();

        QWidget *route = second->parentWidget();
        ASSERT_TRUE(qobject_cast<RightPanelRoute *>(route)) << "the page is not on the panel";
        // Direct children only, so the row found is the route's own and not one inside the page.
        auto *row = route->findChild<QWidget *>(QStringLiteral("rightPanelBackBar"), Qt::FindDirectChildrenOnly);
        ASSERT_NE(row, nullptr);
        // A page with its own bar hides the panel's row and shows the back arrow inside that bar.
        // A page without one keeps the row with its rightPanelBack button.
        const bool ownBar = c.bar || c.pushedByPoint;
        EXPECT_EQ(row->isVisible(), !ownBar) << "the panel's own back row";
        auto *back = route->findChild<QToolButton *>(QString::fromLatin1(c.back));
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->isVisible());
        if (ownBar) {
            EXPECT_TRUE(second->isAncestorOf(back)) << "the arrow sits in the page's own bar";
        }
        if (c.bar) {
            // The first page, alone at the bottom, hides its own bar's back button.
            auto *firstBack = first->findChild<QToolButton *>(QString::fromLatin1(c.back));
            ASSERT_NE(firstBack, nullptr);
            EXPECT_FALSE(firstBack->isVisible()) << "the only page has no back step";
        }
        // Clicking the shown back button pops back to the first page at depth 1.
        QTest::mouseClick(back, Qt::LeftButton);
        settle();
        EXPECT_EQ(stack()->depth(), 1);
        EXPECT_EQ(stack()->topPage(), first);
        layout.reset();
        settle();
    }
    // Removed so that later tests do not use the fake backend's address.
    qunsetenv("MOXIL_API_BASE_URL");
}

// Built in one theme, both pages show the other one's muted colour after a live switch.
TEST_F(RightPanelTest, PlaceholderAndEmptyPageFollowALiveThemeSwitch)
{
    // For each starting theme, each page kind is built in one theme and read after switching to
    // the other. The text's style must name the other scheme's outline colour, and the icon must
    // match a 72 px chat_bubble_outline pixmap in its outlineVariant colour at the page's pixel
    // ratio.
    for (const bool startDark : { false, true }) {
        AppTheme::apply(*qApp, startDark);
        for (const auto kind : { RightPanelPlaceholder::Kind::placeholder, RightPanelPlaceholder::Kind::empty }) {
            RightPanelPlaceholder page(kind);
            AppTheme::apply(*qApp, !startDark);
            const ColorScheme &shown = startDark ? AppTheme::lightScheme() : AppTheme::darkScheme();
            auto *text = page.findChild<QLabel *>(QStringLiteral("noticeText"));
            ASSERT_NE(text, nullptr);
            EXPECT_TRUE(text->styleSheet().contains(shown.outline.name()))
                << startDark << text->styleSheet().toStdString();
            auto *icon = page.findChild<QLabel *>(QStringLiteral("noticeIcon"));
            ASSERT_NE(icon, nullptr);
            const QPixmap expected = materialPixmap(
                QStringLiteral("chat_bubble_outline"), shown.outlineVariant, 72, page.devicePixelRatioF());
            EXPECT_EQ(icon->pixmap().toImage(), expected.toImage()) << startDark;
            // The starting theme is reapplied so the next kind is again built in it.
            AppTheme::apply(*qApp, startDark);
        }
    }
    // Leaves the light theme in place for later tests.
    AppTheme::apply(*qApp, false);
}

// Both the placeholder and the empty kind show the same localized hint text.
TEST_F(RightPanelTest, PlaceholderAndEmptyPageShowTheHint)
{
    RightPanelPlaceholder placeholder;
    RightPanelPlaceholder empty(RightPanelPlaceholder::Kind::empty);
    for (QWidget *page : {static_cast<QWidget *>(&placeholder), static_cast<QWidget *>(&empty)}) {
        auto *text = page->findChild<QLabel *>(QStringLiteral("noticeText"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text(), AppLocalizations::of().selectChatOrSection());
    }
}

} // namespace
