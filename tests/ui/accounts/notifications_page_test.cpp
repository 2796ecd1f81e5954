// The notifications tab against the fake backend: a click marks read and opens the target, the quick actions
// and the context menu stand in for the swipe, the moderator's actions settle a report, and the buttons above
// the list follow the unread count.

#include "core/theme/interface_font.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notification_rules.h"
#include "presentation/pages/notifications/notification_tile_delegate.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/test_router.h"

#include <QApplication>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <functional>

namespace moxil::test {
namespace {

json notificationJson(std::int64_t id, const char *type, bool read, json extra = json::object())
{
    json n = { { "id", id }, { "type", type }, { "is_read", read }, { "created_at", "2026-03-04T05:06:07Z" } };
    for (const auto &[key, value] : extra.items())
        n[key] = value;
    return n;
}

class NotificationsPageTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        makePage();
    }

    // A new window with a new page (transient bars are per window).
    void makePage()
    {
        host.reset();
        router = makeStandInRouter();
        host = std::make_unique<QWidget>();
        provide<AppRouter>(host.get(), router.get());
        provide<NotificationBloc>(host.get(), notifications.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new NotificationsPage(host.get());
        layout->addWidget(page);
        host->resize(600, 900); // narrow: targets open as routes
    }

    void TearDown() override
    {
        host.reset();
        router.reset();
        AccountsTest::TearDown();
    }

    void showWith(const json &list)
    {
        backend->reply("GET", "/notifications", 200, { { "data", list } });
        host->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == int(list.size()); }, 5000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page->listView()->isVisibleTo(host.get()) || list.empty(); }, 5000));
    }

    // The mouse rests at `position` of the list's viewport (the view marks the row under it), and the list
    // is painted, so the hovered row's quick actions are drawn.
    void hover(const QPoint &position)
    {
        QWidget *viewport = page->listView()->viewport();
        QHoverEvent move(QEvent::HoverMove, position, viewport->mapToGlobal(QPointF(position)), QPointF(-1, -1));
        QApplication::sendEvent(viewport, &move);
        viewport->repaint();
    }

    QPoint tileCentre(int row) const
    {
        return page->tileRect(row).center() - QPoint(page->tileRect(row).width() / 4, 0);
    }

    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> host;
    NotificationsPage *page = nullptr;
};

TEST_F(NotificationsPageTest, AClickMarksReadAndOpensTheTarget)
{
    showWith({ notificationJson(1, "tolven_invite_reward", false, { { "amount", 12 } }),
        notificationJson(2, "reply_in_chat", true, { { "chat_id", 11 }, { "message_id", "m-5" } }),
        notificationJson(3, "weekly_digest", true) });
    backend->reply("PUT", "/notifications/1/read", 200, { { "message", "OK" } });

    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, tileCentre(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return unreadCountOf(notifications->state()) == 0; }, 5000));
    EXPECT_EQ(backend->requestsTo("PUT", "/notifications/1/read").size(), 1);
    EXPECT_EQ(router->location(), QStringLiteral("/wallet")) << "an invite reward opens the wallet";

    // A read notification opens without another read request; an unknown kind opens nothing.
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, tileCentre(1));
    EXPECT_EQ(router->location(), QStringLiteral("/chats/11?messageId=m-5"));
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, tileCentre(2));
    EXPECT_EQ(router->location(), QStringLiteral("/chats/11?messageId=m-5"));
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("PUT", "/notifications/2/read").size(), 0);
}

TEST_F(NotificationsPageTest, QuickActionsReadAndDelete)
{
    showWith({ notificationJson(1, "square_lost", false, { { "chat_id", 11 } }),
        notificationJson(2, "square_lost", true, { { "chat_id", 11 } }) });
    backend->reply("PUT", "/notifications/1/read", 200, { { "message", "OK" } });
    backend->reply("DELETE", "/notifications/2", 200, { { "message", "OK" } });
    const Qt::LayoutDirection direction = page->listView()->layoutDirection();
    const AppNotification unread = *page->model()->at(0);
    const AppNotification read = *page->model()->at(1);
    const NotificationTileLayout unreadLayout = page->delegate()->layoutFor(unread, page->tileRect(0), direction);
    const NotificationTileLayout readLayout = page->delegate()->layoutFor(read, page->tileRect(1), direction);
    EXPECT_FALSE(unreadLayout.readButton.isNull()) << "an unread tile offers both actions";
    EXPECT_TRUE(readLayout.readButton.isNull()) << "a read tile offers delete only";

    const QString before = router->location();
    hover(unreadLayout.readButton.center());
    ASSERT_TRUE(page->delegate()->quickActionsShown(unread.id));
    page->clickTile(0, unreadLayout.readButton.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->at(0)->isRead; }, 5000));
    EXPECT_EQ(router->location(), before) << "marking read opens nothing";

    hover(readLayout.deleteButton.center());
    page->clickTile(1, readLayout.deleteButton.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(page->model()->at(0)->id, 1);
}

// "Delete all" asked from the keyboard: Enter on the fresh question cancels it; nothing is sent and every tile
// stays. The deletion needs Tab to its answer first.
TEST_F(NotificationsPageTest, EnterOnTheDeleteAllQuestionDeletesNothing)
{
    showWith({ notificationJson(1, "square_lost", false), notificationJson(2, "square_lost", true) });
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    backend->reply("DELETE", "/notifications", 200, { { "message", "OK" } });
    auto *deleteAll = page->findChild<QPushButton *>(QStringLiteral("notificationsDeleteAll"));
    ASSERT_NE(deleteAll, nullptr);
    deleteAll->setFocus(Qt::TabFocusReason);
    QTest::keyClick(deleteAll, Qt::Key_Space);
    QWidget *dialog = host->findChild<QWidget *>(QStringLiteral("deleteAllNotificationsDialog"));
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(eventually([&] { return dialog->isAncestorOf(QApplication::focusWidget()); }));
    EXPECT_NE(QApplication::focusWidget()->objectName(), QStringLiteral("deleteAllConfirm"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return !host->findChild<QWidget *>(QStringLiteral("deleteAllNotificationsDialog")); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("DELETE", "/notifications").isEmpty());
    EXPECT_EQ(page->model()->rowCount(), 2);
}

// The list is no editor of its own rows: Tab leaves it, and losing the focus (to another control, or the window
// to the browser a payment opens) asks no view to commit or close an editor; the test program fails on Qt's
// warning about such an editor (support/item_view_warning_guard.h).
TEST_F(NotificationsPageTest, TheListLeavesTheFocusWithoutClosingAnEditor)
{
    showWith({ notificationJson(1, "square_lost", false), notificationJson(2, "square_lost", true) });
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    QListView *list = page->listView();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(eventually([list] { return list->hasFocus(); }));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus()) << "Tab stayed in the list";

    list->setFocus(Qt::TabFocusReason);
    QApplication::setActiveWindow(nullptr); // the browser takes the screen
    ASSERT_TRUE(drainQueued());
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    ASSERT_TRUE(eventually([list] { return list->hasFocus(); }));
    auto *markAll = page->findChild<QPushButton *>(QStringLiteral("notificationsMarkAllRead"));
    ASSERT_NE(markAll, nullptr);
    markAll->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(drainQueued());
}

// The text column fills the row between the icon and the unread dot (the tile's end when read): in the smallest
// window and a wide one, in both directions, in English, German and Japanese. A title the column has room for is
// not cut, the report chips sit in one row when they fit, and the quick actions lie inside the tile at its end.
TEST_F(NotificationsPageTest, TheTextColumnFillsTheRowBetweenTheIconAndTheDot)
{
    showWith({ notificationJson(1, "message_reported", false,
                   { { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" }, { "report_id", 7 }, { "count", 3 },
                       { "message_preview", "Buy cheap followers now" } }),
        notificationJson(2, "square_lost", true, { { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" } }) });
    // The tile's measures: 16 px of padding, the icon's 40 px circle and a 12 px gap before the column; the 8 px
    // dot 6 px after it.
    constexpr int kPad = 16, kIcon = 40, kGap = 12, kDot = 8, kDotGap = 6;
    QListView *list = page->listView();
    for (const char *language : { "en", "de", "ja" }) {
        AppLocalizations::load(QString::fromLatin1(language));
        NotificationTileDelegate delegate(page->model(), list); // measures in this language
        for (const int width : { 360, 1280 }) {
            for (const Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
                for (int row = 0; row < 2; ++row) {
                    const AppNotification &n = *page->model()->at(row);
                    SCOPED_TRACE(std::string(language) + " at " + std::to_string(width) + " px, "
                        + (direction == Qt::RightToLeft ? "right to left, " : "") + (n.isRead ? "read" : "unread"));
                    const QRect tile(0, 0, width, 0);
                    NotificationTileLayout l = delegate.layoutFor(n, tile, direction);
                    if (direction == Qt::RightToLeft) { // compared as in a left-to-right tile
                        const QRect bounds(0, 0, width, l.height);
                        for (QRect *r : { &l.title, &l.pill, &l.body, &l.date, &l.dot, &l.readButton,
                                 &l.deleteButton, &l.chips[0], &l.chips[1], &l.chips[2] })
                            *r = r->isNull() ? *r : QStyle::visualRect(direction, bounds, *r);
                    }
                    const int columnLeft = kPad + kIcon + kGap;
                    const int columnEnd = width - kPad - (n.isRead ? 0 : kDot + kDotGap); // exclusive
                    EXPECT_EQ(l.body.left(), columnLeft);
                    EXPECT_EQ(l.body.right() + 1, columnEnd) << "the body's column ends short of the row";
                    EXPECT_EQ(l.date.right() + 1, columnEnd);
                    if (!n.isRead) {
                        EXPECT_EQ(l.dot.left(), columnEnd + kDotGap);
                    }

                    QFont titleFont = list->font();
                    titleFont.setPixelSize(14);
                    titleFont.setBold(!n.isRead);
                    const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(notificationTitle(n, AppLocalizations::of()));
                    const int room = columnEnd - columnLeft - (l.pill.isNull() ? 0 : l.pill.width() + 6);
                    EXPECT_GE(l.title.width(), std::min(titleWidth, room)) << "the title is cut with room to spare";
                    EXPECT_LE(l.title.left() + l.title.width() + (l.pill.isNull() ? 0 : 6 + l.pill.width()), columnEnd);

                    if (n.type == NotificationType::messageReported) {
                        const int chipsWidth = l.chips[0].width() + l.chips[1].width() + l.chips[2].width() + 2 * 6;
                        if (chipsWidth <= columnEnd - columnLeft) {
                            EXPECT_EQ(l.chips[1].top(), l.chips[0].top()) << "the chips fit in one row";
                            EXPECT_EQ(l.chips[2].top(), l.chips[0].top()) << "the chips fit in one row";
                        }
                    }
                    for (const QRect &button : { l.readButton, l.deleteButton }) {
                        if (!button.isNull()) {
                            EXPECT_TRUE(QRect(0, 0, width, l.height).contains(button));
                        }
                    }
                    EXPECT_EQ(l.deleteButton.right() + 1, width - kPad);
                }
            }
        }
    }
    AppLocalizations::load(QStringLiteral("en"));
    // English at a wide window has the room for the three chips in a row.
    NotificationTileDelegate english(page->model(), list);
    const NotificationTileLayout wide = english.layoutFor(*page->model()->at(0), QRect(0, 0, 1280, 0), Qt::LeftToRight);
    EXPECT_EQ(wide.chips[2].top(), wide.chips[0].top());
}

// A tile is laid out once and painted from that again; a width, language or font change lays the tiles out
// anew, each as a delegate that never measured anything lays it out.
TEST_F(NotificationsPageTest, TilesAreMeasuredOnceUntilTheWidthLanguageOrFontChanges)
{
    showWith({ notificationJson(1, "checkin_at_point", false,
                   { { "point_id", 5 }, { "point_name", "Rotermann Bakery" }, { "actor_name", "Jaan Kask" } }),
        notificationJson(2, "message_reported", false,
            { { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" }, { "report_id", 7 }, { "count", 2 },
                { "message_preview", "Buy cheap followers now, visit the link in my profile for a special deal" } }),
        notificationJson(3, "square_lost", true, { { "chat_id", 11 }, { "chat_name", "Old Town Neighbours" } }) });
    QListView *list = page->listView();
    NotificationTileDelegate *delegate = page->delegate();
    const auto paint = [list] {
        list->viewport()->repaint();
        QApplication::processEvents();
    };
    // What a fresh delegate lays out for every row at the list's width now.
    const auto freshLayouts = [&] {
        NotificationTileDelegate fresh(page->model(), list);
        QList<int> heights;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            heights << fresh.layoutFor(*page->model()->at(row), page->tileRect(row), list->layoutDirection()).height;
        return heights;
    };
    const auto shownLayouts = [&] {
        QList<int> heights;
        for (int row = 0; row < page->model()->rowCount(); ++row)
            heights << delegate->layoutFor(*page->model()->at(row), page->tileRect(row), list->layoutDirection()).height;
        return heights;
    };
    paint();
    const int measured = delegate->measureCount();
    paint();
    paint();
    EXPECT_EQ(delegate->measureCount(), measured) << "painting again lays out nothing";

    struct Step {
        const char *name;
        std::function<void()> change;
    };
    const Step steps[] = {
        { "width", [&] { host->resize(380, 900); } },
        { "language",
            [] {
                AppLocalizations::load(QStringLiteral("de"));
                QEvent change(QEvent::LanguageChange);
                QCoreApplication::sendEvent(qApp, &change);
            } },
        { "font",
            [list] {
                QFont font = list->font();
                font.setPointSizeF(font.pointSizeF() * 1.5);
                list->setFont(font);
            } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const int before = delegate->measureCount();
        step.change();
        QApplication::processEvents();
        paint();
        EXPECT_GT(delegate->measureCount(), before);
        EXPECT_EQ(shownLayouts(), freshLayouts());
    }
    AppLocalizations::load(QStringLiteral("en"));
}

// In Arabic a body that mixes scripts ("{actor} checked in at «{point}»") has taller lines than its Latin font
// alone gives: the tile makes room for the body as painting lays it out, so no line is cut or drawn under the date.
TEST_F(NotificationsPageTest, ABodyMixingScriptsGetsTheHeightItIsPaintedWith)
{
    AppLocalizations::load(QStringLiteral("ar"));
    // The interface font with its script companions, as the applied theme sets it.
    const QString family = interfaceFontFamily();
    QFont::insertSubstitutions(family, interfaceFontSubstitutes(family));
    QFont listFont = page->listView()->font();
    listFont.setFamily(family);
    page->listView()->setFont(listFont);
    AppNotification n;
    n.id = 1;
    n.type = NotificationType::checkinAtPoint;
    n.actorName = QStringLiteral("Jaan Kask");
    n.pointName = QStringLiteral("Rotermann Bakery");
    // The width of a tile in a 420-px window.
    const NotificationTileLayout l = page->delegate()->layoutFor(n, QRect(0, 0, 410, 0), Qt::RightToLeft);
    ASSERT_FALSE(l.body.isNull());
    QFont font = page->listView()->font();
    font.setPixelSize(13);
    QImage canvas(l.body.width(), 400, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setLayoutDirection(Qt::RightToLeft);
    QRect painted;
    painter.drawText(QRect(0, 0, l.body.width(), 400), Qt::TextWordWrap | Qt::AlignRight,
        notificationBody(n, AppLocalizations::of()), &painted);
    painter.end();
    EXPECT_GE(l.body.height(), painted.height());
    EXPECT_GE(l.date.top(), l.body.top() + painted.height());
    AppLocalizations::load(QStringLiteral("en"));
}

TEST_F(NotificationsPageTest, HoverButtonsActOnlyWhereTheyAreDrawn)
{
    showWith({ notificationJson(1, "square_lost", true, { { "chat_id", 11 } }),
        notificationJson(2, "square_lost", true, { { "chat_id", 12 } }) });
    backend->reply("DELETE", "/notifications/1", 200, { { "message", "OK" } });
    const Qt::LayoutDirection direction = page->listView()->layoutDirection();
    const QRect firstDelete = page->delegate()->layoutFor(*page->model()->at(0), page->tileRect(0), direction).deleteButton;
    const QRect secondTile = page->tileRect(1);
    struct Case {
        const char *name;
        std::optional<QPoint> mouse; // where the mouse rests before the click; none: no hover at all (a touch)
    };
    const Case cases[] = {
        { "no hover", std::nullopt },
        { "the mouse over another tile", secondTile.center() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = router->location();
        if (c.mouse)
            hover(*c.mouse);
        EXPECT_FALSE(page->delegate()->quickActionsShown(1));
        // Where the first tile's delete button would be drawn: the click opens the tile instead.
        page->clickTile(0, firstDelete.center());
        EXPECT_EQ(router->location(), QStringLiteral("/chats/11/info/map"));
        if (router->location() != before)
            router->pop();
        ASSERT_TRUE(settled());
        EXPECT_EQ(page->model()->rowCount(), 2);
        EXPECT_TRUE(backend->requestsTo("DELETE", "/notifications/1").isEmpty());
    }
    // Drawn, the same place deletes.
    hover(firstDelete.center());
    ASSERT_TRUE(page->delegate()->quickActionsShown(1));
    page->clickTile(0, firstDelete.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 1; }, 5000));
    EXPECT_EQ(backend->requestsTo("DELETE", "/notifications/1").size(), 1);
}

TEST_F(NotificationsPageTest, SettlingAReport)
{
    struct Case {
        const char *name;
        NotificationHit chip;
        int status;
        bool approveSent;
        json body;
        bool removed;
        QString bar;
    };
    const AppLocalizations t = AppLocalizations::of();
    const Case cases[] = {
        { "delete", NotificationHit::ReportDelete, 200, true, { { "ban", false } }, true, t.reportActionDelete() },
        { "delete and ban", NotificationHit::ReportDeleteAndBan, 200, true, { { "ban", true } }, true,
            t.reportActionDeleteBan() },
        { "ignore", NotificationHit::ReportIgnore, 200, false, {}, true, {} },
        { "a refusal", NotificationHit::ReportDelete, 403, true, { { "ban", false } }, false, t.reportActionFailed() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        backend->reply("DELETE", "/notifications/5", 200, { { "message", "OK" } });
        backend->reply("POST", "/chats/11/reports/77/approve", c.status, { { "error", "forbidden" } });
        showWith(json::array({ notificationJson(5, "message_reported", true,
            { { "chat_id", 11 }, { "report_id", 77 }, { "count", 3 }, { "message_preview", "spam spam spam" } }) }));
        const AppNotification n = *page->model()->at(0);
        const NotificationTileLayout layout
            = page->delegate()->layoutFor(n, page->tileRect(0), page->listView()->layoutDirection());
        const int chip = c.chip == NotificationHit::ReportDelete ? 0
            : c.chip == NotificationHit::ReportDeleteAndBan      ? 1
                                                                 : 2;
        ASSERT_EQ(page->delegate()->hitTest(
                      n, page->tileRect(0), page->listView()->layoutDirection(), layout.chips[chip].center()),
            c.chip);
        page->clickTile(0, layout.chips[chip].center());
        if (c.removed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return page->model()->rowCount() == 0; }, 5000));
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return currentTransientBar(page) != nullptr; }, 5000));
        }
        const auto approvals = backend->requestsTo("POST", "/chats/11/reports/77/approve");
        ASSERT_EQ(approvals.size(), c.approveSent ? 1 : 0);
        if (c.approveSent) {
            EXPECT_EQ(approvals.constFirst().body, c.body);
        }
        QWidget *bar = currentTransientBar(page);
        if (c.bar.isEmpty()) {
            EXPECT_EQ(bar, nullptr);
        } else {
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(bar->findChild<QLabel *>(QStringLiteral("transientBarText"))->text(), c.bar);
        }
        // The next case starts from a fresh list in a new window.
        notifications->add(ResetNotificationsEvent {});
        makePage();
    }
}

TEST_F(NotificationsPageTest, TheButtonsFollowTheUnreadCount)
{
    showWith({ notificationJson(1, "square_lost", false), notificationJson(2, "square_lost", true) });
    auto *markAll = page->findChild<QPushButton *>(QStringLiteral("notificationsMarkAllRead"));
    auto *deleteAll = page->findChild<QPushButton *>(QStringLiteral("notificationsDeleteAll"));
    EXPECT_TRUE(markAll->isVisibleTo(page));
    EXPECT_TRUE(deleteAll->isVisibleTo(page));
    backend->reply("PUT", "/notifications/read", 200, { { "message", "OK" } });
    QTest::mouseClick(markAll, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !markAll->isVisibleTo(page); }, 5000));
    EXPECT_TRUE(deleteAll->isVisibleTo(page));

    backend->reply("DELETE", "/notifications", 200, { { "message", "OK" } });
    QTest::mouseClick(deleteAll, Qt::LeftButton);
    auto *confirm = host->window()->findChild<QPushButton *>(QStringLiteral("deleteAllConfirm"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return page->findChild<QWidget *>(QStringLiteral("notificationsEmpty"))->isVisibleTo(page); }, 5000));
    EXPECT_FALSE(deleteAll->isVisibleTo(page));
}

// Each state the page draws may bring its first useful control: a first focus that waits on the bar's refresh
// button (an empty list) moves to "Read all" when a reload brings unread ones, and to nothing the user chose.
TEST_F(NotificationsPageTest, AFirstFocusWaitingOnTheBarMovesToWhatAReloadBrings)
{
    showWith(json::array());
    ASSERT_TRUE(eventually([&] { return page->findChild<QWidget *>(QStringLiteral("notificationsEmpty"))->isVisibleTo(page); }));
    QApplication::setActiveWindow(host.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    landFocus(page);
    auto *refresh = page->findChild<QWidget *>(QStringLiteral("notificationsRefresh"));
    ASSERT_NE(refresh, nullptr);
    ASSERT_TRUE(eventually([&] { return refresh->hasFocus(); }));

    backend->reply("GET", "/notifications", 200, { { "data", { notificationJson(1, "square_lost", false) } } });
    notifications->add(LoadNotificationsEvent {});
    auto *markAll = page->findChild<QPushButton *>(QStringLiteral("notificationsMarkAllRead"));
    EXPECT_TRUE(eventually([&] { return markAll->hasFocus(); }))
        << "the focus is on " << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("nothing"));
}

} // namespace
} // namespace moxil::test
