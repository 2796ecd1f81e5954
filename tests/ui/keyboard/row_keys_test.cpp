// Painted list rows and the keyboard: the focused row is drawn as current in every list, and every action a
// row offers to the mouse answers a key (Enter, the context-menu key and Shift+F10, Delete).

#include "presentation/pages/chat_admin/ban_list_view.h"
#include "presentation/pages/chat_admin/member_list_view.h"
#include "presentation/pages/chats/chat_item_delegate.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/chats/points_tab_model.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notification_tile_delegate.h"
#include "presentation/pages/point/points_list_model.h"
#include "presentation/pages/search/search_result_delegate.h"
#include "presentation/pages/search/search_results_model.h"
#include "presentation/widgets/row_keys.h"
#include "ui/keyboard/keyboard_test_window.h"

#include <QListView>
#include <QMenu>
#include <QSignalSpy>
#include <QStringListModel>

#include <functional>

namespace moxil {
namespace {

using test::KeyboardTestWindow;

// One list per page kind; the name goes into the scoped trace, so a failure reports both the list
// and the theme.
struct ListCase {
    const char *name;
    // A list of at least two rows, shown with its page's delegate.
    std::function<QListView *(QWidget *parent)> make;
};

// Builds a bare list view that takes ownership of its model and delegate by reparenting them, so
// both are destroyed with the test window.
QListView *plainView(QWidget *parent, QAbstractItemModel *model, QAbstractItemDelegate *delegate = nullptr)
{
    auto *view = new QListView(parent);
    model->setParent(view);
    view->setModel(model);
    if (delegate) {
        delegate->setParent(view);
        view->setItemDelegate(delegate);
    }
    // With no selection, a row can only change its look through how the current row is drawn, so
    // the pixel checks measure the current-row drawing alone.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    // No handlers are passed: these lists are only used for focus and current-row drawing.
    installRowKeys(view);
    return view;
}

// Only the id and the name are set; every other field keeps its default.
Point namedPoint(std::int64_t id, const QString &name)
{
    Point point;
    point.id = id;
    point.name = name;
    return point;
}

// Each make function fills exactly two rows, which meets the ASSERT_GE on the row count in the
// focus test.
const ListCase listCases[] = {
    { "chats",
        [](QWidget *p) {
            auto *model = new ChatsListModel;
            Chat a;
            a.id = 1;
            a.name = QStringLiteral("Harbour");
            Chat b;
            b.id = 2;
            b.name = QStringLiteral("Old town");
            model->setChats({ a, b });
            return plainView(p, model, new ChatItemDelegate);
        } },
    { "points",
        [](QWidget *p) {
            auto *model = new PointsListModel;
            model->setPoints({ namedPoint(1, QStringLiteral("Lighthouse")), namedPoint(2, QStringLiteral("Pier")) });
            return plainView(p, model, new PointCardDelegate);
        } },
    { "search",
        [](QWidget *p) {
            auto *model = new SearchResultsModel;
            ChatHit a;
            a.id = 1;
            a.name = QStringLiteral("Harbour");
            ChatHit b;
            b.id = 2;
            b.name = QStringLiteral("Old town");
            model->setRows({ SearchRow(a), SearchRow(b) });
            return plainView(p, model, new SearchResultDelegate);
        } },
    { "notifications",
        [](QWidget *p) {
            // Built by hand because the tile delegate takes the model. The model is parented to
            // the view from the start.
            auto *view = new QListView(p);
            auto *model = new NotificationListModel(view);
            AppNotification a;
            a.id = 1;
            a.chatName = QStringLiteral("Harbour");
            AppNotification b;
            b.id = 2;
            b.chatName = QStringLiteral("Old town");
            // The second row is read and the first is not, so both tile states are drawn.
            b.isRead = true;
            model->setNotifications({ a, b });
            view->setModel(model);
            view->setItemDelegate(new NotificationTileDelegate(model, view));
            installRowKeys(view);
            return view;
        } },
    { "members",
        [](QWidget *p) {
            // The member and ban views come with their own models, filled through their accessors.
            // This test calls no installRowKeys on them.
            auto *view = new MemberListView(p);
            ChatMember a;
            a.id = 1;
            a.userId = 10;
            a.role = QStringLiteral("owner");
            ChatMember b;
            b.id = 2;
            b.userId = 11;
            view->memberModel()->setMembers({ a, b });
            return view;
        } },
    { "bans",
        [](QWidget *p) {
            auto *view = new BanListView(p);
            ChatBanEntry a;
            a.userId = 10;
            a.bannedUserName = QStringLiteral("spammer");
            ChatBanEntry b;
            b.userId = 11;
            b.bannedUserName = QStringLiteral("troll");
            view->banModel()->setBans({ a, b });
            return view;
        } },
};

// Two themes times six lists gives twelve runs. Each run builds a fresh window, which is destroyed
// at the end of its iteration.
TEST(RowFocusTest, TheFocusedRowOfEveryListIsDrawnAsCurrentInBothThemes)
{
    for (const bool dark : { false, true }) {
        for (const ListCase &list : listCases) {
            SCOPED_TRACE(std::string(list.name) + (dark ? " dark" : " light"));
            KeyboardTestWindow w(dark);
            QListView *view = list.make(w.window.get());
            w.layout->addWidget(view, 1);
            ASSERT_TRUE(w.show());
            ASSERT_GE(view->model()->rowCount(), 2);

            // The visual rect is in viewport coordinates, but grab works in window pixels, so the
            // rect's corner is mapped into the window.
            const auto rowArea = [&](int row) {
                const QRect box = view->visualRect(view->model()->index(row, 0));
                return QRect(view->viewport()->mapTo(w.window.get(), box.topLeft()), box.size());
            };
            // Taken while the start field still holds the focus, so row 0 is not yet drawn as
            // current.
            const QImage before = w.grab(rowArea(0));
            ASSERT_FALSE(before.isNull());

            // Tab into the list: it takes its first row as current and draws it so.
            QTest::keyClick(w.start, Qt::Key_Tab);
            ASSERT_TRUE(test::eventually([view] { return view->hasFocus(); }));
            EXPECT_EQ(view->currentIndex().row(), 0);
            // More than 200 pixels must change, so a marker of only a few pixels fails.
            EXPECT_GT(KeyboardTestWindow::differingPixels(before, w.grab(rowArea(0))), 200);

            // Down moves the drawn row.
            const QImage secondBefore = w.grab(rowArea(1));
            QTest::keyClick(view, Qt::Key_Down);
            EXPECT_EQ(view->currentIndex().row(), 1);
            EXPECT_GT(KeyboardTestWindow::differingPixels(secondBefore, w.grab(rowArea(1))), 200);
            // Zero differences: row 0 must return exactly to its unfocused look, with nothing of
            // the current marker left behind.
            EXPECT_EQ(KeyboardTestWindow::differingPixels(before, w.grab(rowArea(0))), 0);
        }
    }
}

// The headings of the points tab ("My Points", "Favorite Points") are no entries: Tab into the list makes its
// first point current, not the heading above it, and Up and Down pass over the headings.
TEST(RowFocusTest, APointsHeadingNeverTakesTheFocus)
{
    KeyboardTestWindow w(false, { 420, 640 });
    auto *tab = new PointsTab(w.window.get());
    w.layout->addWidget(tab, 1);
    // One own point and one favourite give four rows: heading, point, heading, favourite. The
    // assertions below check this.
    tab->setPoints({ namedPoint(1, QStringLiteral("Lighthouse")) }, { namedPoint(2, QStringLiteral("Pier")) });
    ASSERT_TRUE(w.show());
    const PointsTabModel *model = tab->model();
    ASSERT_EQ(model->rowCount(), 4);
    const auto kindAt = [model](int row) { return model->entryAt(row).kind; };
    ASSERT_EQ(kindAt(0), PointsTabEntry::Kind::MyPointsHeader);
    ASSERT_EQ(kindAt(2), PointsTabEntry::Kind::FavoritesHeader);

    QListView *view = tab->listView();
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([view] { return view->hasFocus(); }));
    // Lets queued work finish before the current row is read.
    ASSERT_TRUE(test::drainQueued());
    EXPECT_EQ(view->currentIndex().row(), 1) << "the first point, below its heading";
    // Row 0 is a heading, so Up from row 1 stays on row 1.
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->currentIndex().row(), 1);
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 3) << "over the second heading to the favourite";
    // Home skips the heading at row 0 as well.
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->currentIndex().row(), 1);
}

// The keys on a plain list, one handler each, on the current row.
TEST(RowKeysTest, EachKeyRunsItsActionOnTheCurrentRow)
{
    KeyboardTestWindow w(false);
    auto *view = new QListView(w.window.get());
    // Three rows, so Down can be pressed twice.
    auto *model = new QStringListModel({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }, view);
    view->setModel(model);
    QStringList ran;
    // Every handler appends to one log, so the order and number of calls are checked in a single
    // comparison.
    installRowKeys(view,
        { .open = [&ran](const QModelIndex &row) { ran << QStringLiteral("open %1").arg(row.row()); },
            .actions = [&ran](const QModelIndex &row,
                           const QPoint &) { ran << QStringLiteral("actions %1").arg(row.row()); },
            .remove = [&ran](const QModelIndex &row) { ran << QStringLiteral("remove %1").arg(row.row()); } });
    w.layout->addWidget(view);
    ASSERT_TRUE(w.show());
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([view] { return view->hasFocus(); }));

    // Tab made row 0 current, and Down moves to row 1. Return and keypad Enter each open row 1.
    // Menu and Shift+F10 each run actions on row 1. Down moves to row 2, and Delete removes it.
    // Plain F10 adds nothing. That gives the five entries expected below.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(view, Qt::Key_Menu);
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_F10); // F10 alone is no row key
    EXPECT_EQ(ran,
        QStringList({ QStringLiteral("open 1"), QStringLiteral("open 1"), QStringLiteral("actions 1"),
            QStringLiteral("actions 1"), QStringLiteral("remove 2") }));

    // A reload while the list holds the focus leaves it a current row again.
    model->setStringList({ QStringLiteral("x"), QStringLiteral("y") });
    // The reset from setStringList leaves no current row for a moment, so the test waits until the
    // list chooses one again.
    ASSERT_TRUE(test::eventually([view] { return view->currentIndex().isValid(); }));
    QTest::keyClick(view, Qt::Key_Return);
    // After the reload the current row is the first one, so Return opens row 0.
    EXPECT_EQ(ran.last(), QStringLiteral("open 0"));
}

TEST(RowKeysTest, BanRowsUnblockFromDeleteEnterAndTheirMenu)
{
    KeyboardTestWindow w(false);
    auto *view = new BanListView(w.window.get());
    ChatBanEntry a;
    a.userId = 10;
    ChatBanEntry b;
    b.userId = 11;
    ChatBanEntry noUser; // no button, no key
    // The third entry has no userId set.
    view->banModel()->setBans({ a, b, noUser });
    w.layout->addWidget(view);
    ASSERT_TRUE(w.show());
    // The spy is attached after show, so it only counts unblocks caused by keys.
    QSignalSpy unblocks(view, &BanListView::unblockRequested);
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([view] { return view->hasFocus(); }));

    // Delete on row 0 unblocks row 0. Down and Return unblock row 1. Down and Delete on the entry
    // without a user emit nothing. The signal carries the row (0 and 1), not the userId (10 and
    // 11).
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Delete);
    ASSERT_EQ(unblocks.size(), 2);
    EXPECT_EQ(unblocks.at(0).at(0).toInt(), 0);
    EXPECT_EQ(unblocks.at(1).at(0).toInt(), 1);

    QTest::keyClick(view, Qt::Key_Up);
    // Up returns to row 1, and Shift+F10 opens that row's menu.
    QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
    QMenu *menu = nullptr;
    // The test polls because the menu becomes the active popup only after events are processed.
    ASSERT_TRUE(test::eventually([&menu] {
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        return menu != nullptr;
    }));
    EXPECT_EQ(menu->objectName(), QStringLiteral("banRowMenu"));
    ASSERT_EQ(menu->actions().size(), 1);
    // The menu's single action emits a third unblock, for row 1. The menu is closed afterwards so
    // it stays open into no later check.
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_EQ(unblocks.size(), 3);
    EXPECT_EQ(unblocks.at(2).at(0).toInt(), 1);
}

TEST(RowKeysTest, MemberRowsOpenTheirSheetFromEnterAndTheMenuKeyButTheOwnersDoesNot)
{
    KeyboardTestWindow w(false);
    auto *view = new MemberListView(w.window.get());
    ChatMember owner;
    owner.userId = 1;
    owner.role = QStringLiteral("owner");
    ChatMember member;
    member.userId = 2;
    view->memberModel()->setMembers({ owner, member });
    w.layout->addWidget(view);
    ASSERT_TRUE(w.show());
    QSignalSpy opened(view, &MemberListView::memberActivated);
    QTest::keyClick(w.start, Qt::Key_Tab);
    ASSERT_TRUE(test::eventually([view] { return view->hasFocus(); }));

    // Return on the owner (row 0) emits nothing. Down, then Return and Menu on row 1, each emit
    // row 1. The argument is the row, not the userId of 2.
    QTest::keyClick(view, Qt::Key_Return); // the owner: nothing to edit
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Menu);
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.at(0).at(0).toInt(), 1);
    EXPECT_EQ(opened.at(1).at(0).toInt(), 1);
}

} // namespace
} // namespace moxil
