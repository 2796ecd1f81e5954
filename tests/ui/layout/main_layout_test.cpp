// The main layout's choice between the narrow and the desktop forms, the navigation bars with the unread
// badge, and the desktop-only app-bar actions.

#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/shell/main_layout.h"
#include "presentation/shell/navigation_bars.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace moxil;

namespace {

// Fixture for the main layout tests. It loads the English catalogue before each test, because the
// labels and tooltips checked below come from AppLocalizations, and it builds shown layouts
// through shownLayout.
class MainLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { AppLocalizations::load(QStringLiteral("en")); }

    // A layout shown at `width` with a tab page and a floating button.
    std::unique_ptr<MainLayout> shownLayout(int width, int selectedIndex = 0)
    {
        // The page and the button are created without a parent and handed to MainLayout. The tests
        // later find both by object name under the layout, so they rely on the layout adopting
        // them as descendants.
        auto *page = new QWidget();
        page->setObjectName(QStringLiteral("tabPage"));
        auto *fab = new QPushButton(QStringLiteral("+"));
        fab->setObjectName(QStringLiteral("fab"));
        // A fixed 56 by 56 size makes the button's edges predictable. At width 420 with the 16 px
        // inset checked below, its right edge is at 403 and its left edge at 348.
        fab->setFixedSize(56, 56);
        auto layout = std::make_unique<MainLayout>(page, selectedIndex, fab);
        layout->resize(width, 700);
        // The layout is shown before settling, so the choice of form, which depends on the shown
        // width, has already run. The returned unique_ptr owns the top-level layout and deletes it
        // at the end of each loop pass or test.
        layout->show();
        settle();
        return layout;
    }

    // Runs three rounds of pending events, then delivers DeferredDelete events directly. This way
    // widgets scheduled with deleteLater are destroyed before the checks that look for them.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(MainLayoutTest, WidthDecidesTheLayout)
{
    struct Case {
        int width;
        bool desktop;
    };
    // Walks widths around the switch point: 799 gives the narrow form and 800 the desktop one, so
    // the threshold is exactly 800. The widths 420 and 1280 sit well inside each side.
    for (const Case &c : {Case{799, false}, Case{800, true}, Case{1280, true}, Case{420, false}}) {
        SCOPED_TRACE(c.width);
        auto layout = shownLayout(c.width);
        auto *page = layout->findChild<QWidget *>(QStringLiteral("tabPage"));
        auto *fab = layout->findChild<QWidget *>(QStringLiteral("fab"));
        ASSERT_TRUE(page && fab);
        EXPECT_EQ(layout->isDesktopLayout(), c.desktop);
        EXPECT_EQ(layout->bottomNavBar()->isVisible(), !c.desktop);
        EXPECT_EQ(layout->desktopNavBar()->isVisible(), c.desktop);
        EXPECT_EQ(fab->isVisible(), !c.desktop);
        // The right panel exists only in the desktop form, and the shared controller's panelStack
        // tracks it. A narrow layout therefore leaves the controller with no stack at all.
        EXPECT_EQ(layout->rightPanel() != nullptr, c.desktop);
        EXPECT_EQ(RightPanelController::instance()->panelStack() != nullptr, c.desktop);
        auto *divider = layout->findChild<QWidget *>(QStringLiteral("mainLayoutDivider"));
        EXPECT_EQ(divider->isVisible(), c.desktop);
        // Desktop geometry: a 400 px left column and a 1 px divider take the first 401 px. At
        // width 1280 the panel is 879 px wide and starts at x 401; at 800 it is 399 px wide.
        if (c.desktop) {
            auto *column = layout->findChild<QWidget *>(QStringLiteral("mainLayoutLeftColumn"));
            EXPECT_EQ(column->width(), 400);
            EXPECT_EQ(divider->width(), 1);
            EXPECT_EQ(layout->rightPanel()->width(), c.width - 401);
            EXPECT_EQ(layout->rightPanel()->geometry().left(), 401);
            // A freshly built desktop layout shows the placeholder page, not any earlier
            // selection.
            EXPECT_TRUE(layout->rightPanel()->topPage()->objectName() == QStringLiteral("rightPanelPlaceholder"));
        } else {
            EXPECT_EQ(page->width(), c.width);
            // The floating button sits over the content's bottom-right corner, above the bottom bar.
            const QRect content = page->geometry().translated(page->parentWidget()->pos());
            EXPECT_EQ(fab->geometry().right(), content.right() - 16);
            EXPECT_EQ(fab->geometry().bottom(), content.bottom() - 16);
            // The bar's origin is mapped into layout coordinates, and the button's bottom must lie
            // above it: the button floats over the page, never over the bar.
            EXPECT_LT(fab->geometry().bottom(), layout->bottomNavBar()->mapTo(layout.get(), QPoint(0, 0)).y());
        }
    }
}

// The floating button keeps to the trailing corner: bottom left in a right-to-left language, also when the
// direction changes while the layout is shown.
TEST_F(MainLayoutTest, FloatingButtonMirrorsInRightToLeft)
{
    // At 420 px in left-to-right order, the button's right edge is 420 - 1 - 16 = 403.
    auto layout = shownLayout(420);
    auto *fab = layout->findChild<QWidget *>(QStringLiteral("fab"));
    ASSERT_TRUE(fab);
    const int right = fab->geometry().right();
    const int bottom = fab->geometry().bottom();
    EXPECT_EQ(right, layout->width() - 1 - 16);

    // Switching direction on the shown layout must move the button without any resize. Its left
    // edge becomes 16 while its vertical position stays the same.
    layout->setLayoutDirection(Qt::RightToLeft);
    settle();
    EXPECT_EQ(fab->geometry().left(), 16);
    EXPECT_EQ(fab->geometry().bottom(), bottom);
    // A resize to 500 keeps the left edge at 16. The mirrored position is therefore measured from
    // the leading side, not computed once from the old width.
    layout->resize(500, 700);
    settle();
    EXPECT_EQ(fab->geometry().left(), 16);

    // Back in left-to-right order, the right edge follows the current width: 500 - 1 - 16 = 483.
    layout->setLayoutDirection(Qt::LeftToRight);
    settle();
    EXPECT_EQ(fab->geometry().right(), layout->width() - 1 - 16);
}

TEST_F(MainLayoutTest, ResizingSwitchesLayoutsAndTheWidenedPanelStartsAfresh)
{
    // Starts wide at 1000 and puts a chat on the panel through the shared controller, so the
    // narrowing below has a page to discard.
    auto layout = shownLayout(1000);
    ASSERT_TRUE(layout->isDesktopLayout());
    auto *chat = new QWidget();
    chat->setObjectName(QStringLiteral("chatPage"));
    RightPanelController::instance()->replaceWith(chat, QStringLiteral("general"));
    ASSERT_EQ(layout->rightPanel()->topPage(), chat);

    // One pixel under the threshold, the panel and the controller's stack go away, and the tab
    // page takes the full 799 px.
    layout->resize(799, 700);
    settle();
    EXPECT_FALSE(layout->isDesktopLayout());
    EXPECT_EQ(layout->rightPanel(), nullptr);
    EXPECT_EQ(RightPanelController::instance()->panelStack(), nullptr);
    EXPECT_EQ(layout->findChild<QWidget *>(QStringLiteral("chatPage")), nullptr) << "the panel's pages are discarded";
    EXPECT_EQ(layout->findChild<QWidget *>(QStringLiteral("tabPage"))->width(), 799);

    // Back at exactly 800, the panel is built anew with only the placeholder at depth 1. The chat
    // page is not restored even though the controller still holds its chat id.
    layout->resize(800, 700);
    settle();
    ASSERT_TRUE(layout->isDesktopLayout());
    ASSERT_NE(layout->rightPanel(), nullptr);
    EXPECT_EQ(layout->rightPanel()->depth(), 1);
    EXPECT_EQ(layout->rightPanel()->topPage()->objectName(), QStringLiteral("rightPanelPlaceholder"));
    // A change of layout leaves the selection alone.
    EXPECT_EQ(RightPanelController::instance()->chatId(), std::optional<QString>(QStringLiteral("general")));
    // The selection lives on the controller reached through instance(), not on the layout. It is
    // cleared here so it does not carry into later tests.
    RightPanelController::instance()->clearSelection();
}

TEST_F(MainLayoutTest, ALayoutReplacingAnotherTakesThePanelOver)
{
    // As the router does on a tab change: the new frame is placed while the old one still exists.
    QWidget window;
    // A column with no margins gives each MainLayout the window's full width of 1100, so each
    // frame chooses the desktop form.
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    // No floating button is passed; this test and several others give nullptr where they need
    // none.
    auto *first = new MainLayout(new QWidget(), 0, nullptr);
    column->addWidget(first);
    window.resize(1100, 700);
    window.show();
    settle();
    ASSERT_NE(first->rightPanel(), nullptr);
    auto *chat = new QWidget();
    chat->setObjectName(QStringLiteral("chatPage"));
    RightPanelController::instance()->replaceWith(chat, QStringLiteral("general"));

    // Index 2 selects another tab. The second frame is added while the first still holds the panel
    // and the chat.
    auto *second = new MainLayout(new QWidget(), 2, nullptr);
    column->addWidget(second);
    EXPECT_TRUE(second->isDesktopLayout()) << "chosen by the window's width as soon as it is placed";
    // The panel is checked only after the first frame is deleted and deferred deletions run. By
    // then the second frame owns the controller's stack and shows the chat placed through the
    // first frame, not a fresh placeholder.
    delete first;
    settle();
    ASSERT_NE(second->rightPanel(), nullptr);
    EXPECT_EQ(second->rightPanel(), RightPanelController::instance()->panelStack());
    EXPECT_EQ(second->rightPanel()->topPage(), chat);
    // Cleared for the same reason as in the test above.
    RightPanelController::instance()->clearSelection();
}

// Badge text as the cases trace it: zero and negative counts give an empty string (no badge), 1 to
// 99 print as digits, and 100 or more are capped at "99+".
TEST(UnreadBadge, TextForCounts)
{
    struct Case {
        int count;
        QString text;
    };
    for (const Case &c : {Case{0, {}}, Case{-3, {}}, Case{1, QStringLiteral("1")}, Case{99, QStringLiteral("99")},
                          Case{100, QStringLiteral("99+")}, Case{250, QStringLiteral("99+")}}) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(unreadBadgeText(c.count), c.text);
    }
}

// Selected index 0 is the chats tab and 2 the notifications tab. In both cases each bar's bell
// item carries the badge and the chats item never does.
TEST_F(MainLayoutTest, BothBarsCarryTheBadgeOnTheBellWhetherSelectedOrNot)
{
    for (int selected : {0, 2}) {
        SCOPED_TRACE(selected);
        auto layout = shownLayout(600, selected);
        EXPECT_EQ(layout->unreadCount(), 0) << "no notification state holder: no badge";
        for (int count : {0, 1, 99, 100, 250}) {
            // Each bar gets the count through its own setUnreadCount, since nothing feeds the
            // layout a notification count here.
            layout->bottomNavBar()->setUnreadCount(count);
            layout->desktopNavBar()->setUnreadCount(count);
            for (NavigationBar *bar :
                 {static_cast<NavigationBar *>(layout->bottomNavBar()), static_cast<NavigationBar *>(layout->desktopNavBar())}) {
                auto *bell = bar->findChild<NavigationBarItem *>(QStringLiteral("navNotifications"));
                ASSERT_NE(bell, nullptr);
                EXPECT_EQ(bell->badgeText(), unreadBadgeText(count));
                // The bell's selection follows the tab only; setting the badge does not change
                // which item is selected.
                EXPECT_EQ(bell->isSelected(), selected == 2);
                auto *chats = bar->findChild<NavigationBarItem *>(QStringLiteral("navChats"));
                EXPECT_TRUE(chats->badgeText().isEmpty());
            }
        }
    }
}

// The desktop bar has three items and no map item, so tab indices are mapped. 0 (chats) and 1
// (map) both land on chats, 2 on notifications and 3 on profile, and the out-of-range 7 and -1
// fall back to chats.
TEST_F(MainLayoutTest, DesktopBarHighlightsTheChatsItemForTheMapTab)
{
    struct Case {
        int selectedIndex;
        int desktopIndex;
        QString highlighted;
    };
    for (const Case &c : {Case{0, 0, QStringLiteral("navChats")}, Case{1, 0, QStringLiteral("navChats")},
                          Case{2, 1, QStringLiteral("navNotifications")}, Case{3, 2, QStringLiteral("navProfile")},
                          Case{7, 0, QStringLiteral("navChats")}, Case{-1, 0, QStringLiteral("navChats")}}) {
        SCOPED_TRACE(c.selectedIndex);
        DesktopNavBar bar(c.selectedIndex);
        EXPECT_EQ(bar._desktopIndex(), c.desktopIndex);
        EXPECT_EQ(bar.count(), 3);
        EXPECT_EQ(bar.findChild<NavigationBarItem *>(QStringLiteral("navMap")), nullptr);
        // highlightedItem and isSelected must agree: exactly the mapped item is selected, and each
        // other item is not.
        EXPECT_TRUE(bar.item(bar.highlightedItem())->objectName() == c.highlighted);
        for (int i = 0; i < bar.count(); ++i)
            EXPECT_EQ(bar.item(i)->isSelected(), i == c.desktopIndex);
    }
}

TEST_F(MainLayoutTest, ItemsAskForTheirRoutes)
{
    // Selected index 1 is the map. Clicking each item in order emits destinationSelected with its
    // route, and the already-selected map item still emits, so the spy counts four signals.
    BottomNavBar bottom(1);
    bottom.resize(600, 80);
    bottom.show();
    QSignalSpy bottomSpy(&bottom, &NavigationBar::destinationSelected);
    EXPECT_TRUE(bottom.item(1)->isSelected());
    for (const char *name : {"navChats", "navMap", "navNotifications", "navProfile"})
        QTest::mouseClick(bottom.findChild<NavigationBarItem *>(QLatin1String(name)), Qt::LeftButton);
    ASSERT_EQ(bottomSpy.size(), 4);
    const QStringList bottomRoutes{bottomSpy.at(0).at(0).toString(), bottomSpy.at(1).at(0).toString(),
                                   bottomSpy.at(2).at(0).toString(), bottomSpy.at(3).at(0).toString()};
    EXPECT_EQ(bottomRoutes, (QStringList{"chats", "map", "notifications", "profile"}));

    // The desktop bar's three items emit chats, notifications and profile in item order; it has no
    // map route.
    DesktopNavBar desktop(0);
    desktop.resize(400, 80);
    desktop.show();
    QSignalSpy desktopSpy(&desktop, &NavigationBar::destinationSelected);
    for (int i = 0; i < desktop.count(); ++i)
        QTest::mouseClick(desktop.item(i), Qt::LeftButton);
    ASSERT_EQ(desktopSpy.size(), 3);
    EXPECT_EQ(desktopSpy.at(0).at(0).toString(), QStringLiteral("chats"));
    EXPECT_EQ(desktopSpy.at(1).at(0).toString(), QStringLiteral("notifications"));
    EXPECT_EQ(desktopSpy.at(2).at(0).toString(), QStringLiteral("profile"));
}

// DesktopCreateButton and DesktopMapButton sit in the tab page's own row. They show or hide with
// the form of the layout they are placed in.
TEST_F(MainLayoutTest, DesktopActionsShowOnlyInTheDesktopLayout)
{
    auto *page = new QWidget();
    auto *bar = new QHBoxLayout(page);
    auto *create = new DesktopCreateButton();
    auto *map = new DesktopMapButton();
    bar->addWidget(create);
    bar->addWidget(map);
    bar->addStretch();
    MainLayout layout(page, 0, nullptr);

    struct Case {
        int width;
        bool desktop;
    };
    // Shown first at 1000, so the first case (799) is a switch from desktop to narrow rather than
    // a first build.
    layout.resize(1000, 700);
    layout.show();
    for (const Case &c : { Case { 799, false }, Case { 800, true }, Case { 500, false }, Case { 1200, true } }) {
        SCOPED_TRACE(c.width);
        layout.resize(c.width, 700);
        settle();
        ASSERT_EQ(layout.isDesktopLayout(), c.desktop);
        for (DesktopOnlyAction *action : { static_cast<DesktopOnlyAction *>(create), static_cast<DesktopOnlyAction *>(map) }) {
            EXPECT_EQ(action->isActionShown(), c.desktop);
            EXPECT_EQ(action->button()->isVisible(), c.desktop);
            // A hidden action must also collapse to zero width so the row's stretch takes the
            // space; a shown action has some width.
            if (!c.desktop)
                EXPECT_EQ(action->width(), 0) << "takes no space";
            else
                EXPECT_GT(action->width(), 0);
        }
    }
    // Both tooltips come from the loaded English catalogue, and the map action reuses the
    // navigation label's text.
    EXPECT_EQ(create->button()->toolTip(), AppLocalizations::of().createTooltip());
    EXPECT_EQ(map->button()->toolTip(), AppLocalizations::of().navMap());

    // Outside the main layout, however wide the window, there is no desktop layout to offer them in.
    QWidget window;
    // Parented to a plain window with no MainLayout above it, the action stays hidden at 1200 px.
    // Its state is decided by an enclosing main layout, not by the window's width.
    auto *alone = new DesktopCreateButton(&window);
    window.resize(1200, 300);
    window.show();
    settle();
    EXPECT_FALSE(alone->isActionShown());
}

// A tab whose page has no control yet (still loading, or empty) takes the first focus itself, never an item of
// the navigation bar: the ring would stand on "Chats" while another tab is the current one.
TEST_F(MainLayoutTest, TheFirstFocusOfATabNeverLandsOnTheNavigationBar)
{
    // Tab 2 is selected in both forms, with a page that has no focusable child. landingControl,
    // given the layout, must not pick any NavigationBarItem.
    for (const int width : { 420, 1000 }) {
        SCOPED_TRACE(width);
        auto *page = new QWidget();
        page->setObjectName(QStringLiteral("tabPage"));
        MainLayout layout(page, 2, nullptr);
        layout.resize(width, 700);
        layout.show();
        settle();
        QWidget *landing = landingControl(&layout);
        EXPECT_EQ(qobject_cast<NavigationBarItem *>(landing), nullptr)
            << "lands on " << (landing ? landing->objectName().toStdString() : std::string("nothing"));
    }
}

} // namespace
