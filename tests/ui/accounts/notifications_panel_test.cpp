// Where opening a notification leads, per kind, on a wide window (the right-hand panel gets the page: the
// chat's territory map, the point, the chat at the message, the chat's info, the captured chat's successor;
// the wallet is still a route) and on a narrow one (routes only), with the real pages and the real registry
// over the fake backend.

#include "presentation/shell/injection_container.h"
#include "core/di/provider.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/territory/chat_map_page.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/test_router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>

namespace moxil::test {
namespace {

// Which page type the wide window's panel should show on top after the click. Nothing means the
// panel stays at its home label, a depth of 1.
enum class Panel { Nothing, ChatMap, Point, Chat, ChatInfo };

// One row of the table that both tests walk. The narrow test checks only `route`, while the wide
// test checks `panel`, `id` and `messageId`, plus `route` for the Nothing cases.
struct Case {
    const char *name;
    json notification; // without "id", "is_read" and "created_at"
    QString route; // the narrow window's location afterwards; empty: no route is pushed
    Panel panel; // what the wide window's panel gets on top
    QString id; // the chat or point id the panel page was given
    // Checked only when `panel` is Chat. nullopt means the chat was opened without a message to
    // jump to.
    std::optional<QString> messageId;
    bool asksFirst; // the captured-chat dialog comes before
};

class NotificationPanelTest : public AccountsTest {
protected:
    // Refills the registry over the fixture's database and clears the panel controller's
    // selection, so nothing picked in an earlier test carries over.
    void SetUp() override
    {
        AccountsTest::SetUp();
        // Set before any window or map page is built, and unset again in TearDown.
        qputenv("MOXIL_TILE_URL", "http://127.0.0.1:1/{z}/{x}/{y}.png");
        // The pages the panel opens take their services from the whole registry.
        sl.clear();
        registerServices(sl, *database);
        RightPanelController::instance()->clearSelection();
    }

    void TearDown() override
    {
        // The window goes first, so its pages are destroyed while the registry and the controller
        // they used still exist.
        closeWindow();
        RightPanelController::instance()->clearSelection();
        qunsetenv("MOXIL_TILE_URL");
        AccountsTest::TearDown();
    }

    void closeWindow()
    {
        // The host is released before the router it was given through provide. `panel` was
        // reparented to the host by the layout, so it died with it and only the pointer is cleared
        // here.
        host.reset();
        router.reset();
        panel = nullptr;
        // Flushes pending deleteLater calls, so widgets torn down with the old window are really
        // gone before the next one is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A window of `width` with the page and, when wide, the panel beside it, showing `notification`.
    void open(int width, const json &notification)
    {
        // Every call builds a fresh window. Together with the reset event, this keeps earlier
        // cases' rows out of the list.
        closeWindow();
        notifications->add(ResetNotificationsEvent {});
        // On the panel the targets are the application's own pages, built by their routes.
        router = width >= 800 ? makeStandInRouter({ QStringLiteral("chat"), QStringLiteral("chat-info"),
                                    QStringLiteral("chat-map"), QStringLiteral("point-details") })
                              : makeStandInRouter();
        host = std::make_unique<QWidget>();
        provide<AppRouter>(host.get(), router.get());
        provide<NotificationBloc>(host.get(), notifications.get());
        auto *row = new QHBoxLayout(host.get());
        row->setContentsMargins(0, 0, 0, 0);
        page = new NotificationsPage;
        row->addWidget(page, 2);
        // 800 is the width cut used here. At 1200 the panel sits beside the page in a 2:3 stretch.
        // At 700 there is none, and `panel` stays null.
        if (width >= 800) {
            auto *home = new QLabel(QStringLiteral("panel home"));
            home->setObjectName(QStringLiteral("panelHome"));
            panel = new RightPanelStack(home);
            row->addWidget(panel, 3);
        }
        host->resize(width, 800);
        // Registered before the window is shown, so the reply is in place whenever the page
        // fetches its list.
        backend->reply("GET", "/notifications", 200, { { "data", json::array({ notification }) } });
        host->show();
        // The list must hold exactly that one row and be visible, or `tileRect(0)` and the click
        // below would hit nothing.
        ASSERT_TRUE(
            eventually([&] { return page->model()->rowCount() == 1 && page->listView()->isVisibleTo(host.get()); }));
    }

    // Clicks the tile where a click opens it (not on a quick action or a moderator's chip).
    void clickTile()
    {
        // The delegate's hit test needs the notification itself to know where its quick actions
        // and chips sit.
        const AppNotification n = *page->model()->at(0);
        const QRect rect = page->tileRect(0);
        // Scans a grid inset 8 px from the left and 4 px from the top, stepping 16 px across and 4
        // px down. It clicks the first point reported as Tile. For a tile at (0,0) that is tried
        // at (8,4), then (24,4), and so on.
        for (int y = rect.top() + 4; y < rect.bottom(); y += 4) {
            for (int x = rect.left() + 8; x < rect.right(); x += 16) {
                const QPoint at(x, y);
                if (page->delegate()->hitTest(n, rect, page->listView()->layoutDirection(), at)
                    == NotificationHit::Tile) {
                    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, at);
                    return;
                }
            }
        }
        FAIL() << "no place on the tile opens it";
    }

    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> host;
    NotificationsPage *page = nullptr;
    RightPanelStack *panel = nullptr;
};

// Built once and shared by both tests. The rows with an empty route expect no effect in either
// width: a square attack with no chat, a captured chat with no successor, and an unknown kind. The
// invite reward has Nothing for the panel but "/wallet" as its route, so even the wide window
// pushes it.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        { "square attack", { { "type", "square_attack" }, { "chat_id", 11 } }, "/chats/11/info/map", Panel::ChatMap,
            "11", std::nullopt, false },
        { "square attack without a chat", { { "type", "square_attack" } }, {}, Panel::Nothing, {}, std::nullopt,
            false },
        { "daily check-ins", { { "type", "daily_checkin_count" }, { "point_id", 42 } }, "/point/42", Panel::Point, "42",
            std::nullopt, false },
        { "commission", { { "type", "commission_earned" }, { "point_id", 43 }, { "amount", 5 } }, "/point/43",
            Panel::Point, "43", std::nullopt, false },
        { "invite reward", { { "type", "tolven_invite_reward" }, { "amount", 12 } }, "/wallet", Panel::Nothing, {},
            std::nullopt, false },
        { "reply", { { "type", "reply_in_chat" }, { "chat_id", 11 }, { "message_id", "m-5" } },
            "/chats/11?messageId=m-5", Panel::Chat, "11", QStringLiteral("m-5"), false },
        { "reported message", { { "type", "message_reported" }, { "chat_id", 11 }, { "report_id", 3 } }, "/chats/11",
            Panel::Chat, "11", std::nullopt, false },
        { "temporary ban", { { "type", "temp_banned" }, { "chat_id", 11 } }, "/chats/11/info", Panel::ChatInfo, "11",
            std::nullopt, false },
        { "report confirmed", { { "type", "report_confirmed" }, { "chat_id", 14 } }, "/chats/14/info", Panel::ChatInfo,
            "14", std::nullopt, false },
        { "captured chat", { { "type", "chat_absorbed" }, { "chat_id", 11 }, { "new_chat_id", 12 } }, "/chats/12",
            Panel::Chat, "12", std::nullopt, true },
        { "captured chat without its successor", { { "type", "chat_absorbed" }, { "chat_id", 11 } }, {}, Panel::Nothing,
            {}, std::nullopt, false },
        { "an unknown kind", { { "type", "weekly_digest" }, { "chat_id", 11 } }, {}, Panel::Nothing, {}, std::nullopt,
            false },
    };
    return all;
}

// The id the page on top of the panel was given, when it is of the expected kind.
std::optional<QString> shownId(QWidget *top, Panel kind, std::optional<QString> &messageId)
{
    // Returns nullopt when the top page has another type, which then fails the caller's comparison
    // with `c.id`.
    switch (kind) {
    case Panel::ChatMap:
        if (auto *map = qobject_cast<ChatMapPage *>(top))
            return map->chatId();
        break;
    case Panel::Point:
        if (auto *point = qobject_cast<PointDetailsScreen *>(top)) {
            // For the daily check-ins row, the key must read "point-42".
            EXPECT_EQ(point->property("pageKey").toString(), QStringLiteral("point-") + point->pointId());
            return point->pointId();
        }
        break;
    case Panel::Chat:
        if (auto *chat = qobject_cast<ChatScreen *>(top)) {
            EXPECT_EQ(chat->args().mode, ChatMode::regular);
            // This is the only place the out-parameter is written, so it stays nullopt for every
            // other kind.
            messageId = chat->args().messageId;
            return chat->args().chatId;
        }
        break;
    case Panel::ChatInfo:
        if (auto *info = qobject_cast<ChatInfoScreen *>(top))
            return info->chatId();
        break;
    case Panel::Nothing:
        break;
    }
    return std::nullopt;
}

TEST_F(NotificationPanelTest, AWideWindowOpensTheTargetInThePanel)
{
    // Ids run 101, 102, … so each case gets its own read path and its own PUT reply. The narrow
    // test starts at 200 instead.
    std::int64_t id = 100;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        json n = c.notification;
        // These three fields are added here because the table leaves them out.
        n["id"] = ++id;
        // Unread, so opening it must also send the PUT checked below.
        n["is_read"] = false;
        n["created_at"] = "2026-03-04T05:06:07Z";
        const QString readPath = QStringLiteral("/notifications/%1/read").arg(id);
        backend->reply("PUT", readPath, 200, { { "message", "OK" } });
        open(1200, n);
        // Recorded so the panel cases can check that the click pushed no route.
        const QString before = router->location();
        clickTile();
        // Only the captured chat with a successor shows this dialog. Nothing opens until its
        // button is clicked.
        if (c.asksFirst) {
            auto *ok = host->findChild<QPushButton *>(QStringLiteral("chatAbsorbedOk"));
            ASSERT_NE(ok, nullptr) << "the captured chat is explained first";
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // Exactly one PUT, including the case where a dialog came first.
        ASSERT_TRUE(eventually([&] { return backend->requestsTo("PUT", readPath).size() == 1; }))
            << "the same click marks it read";
        // The panel keeps only its home page. The location is either unchanged or the case's
        // route, for example "/wallet".
        if (c.panel == Panel::Nothing) {
            ASSERT_TRUE(settled());
            EXPECT_EQ(panel->depth(), 1);
            EXPECT_EQ(router->location(), c.route.isEmpty() ? before : c.route)
                << "the wallet is a route in every width";
            continue;
        }
        // Depth 2 means the home page with the target on top.
        ASSERT_TRUE(eventually([&] { return panel->depth() == 2; }));
        std::optional<QString> messageId;
        // For the captured chat this must be "12", the successor, not the original chat "11".
        EXPECT_EQ(shownId(panel->topPage(), c.panel, messageId), c.id);
        if (c.panel == Panel::Chat) {
            EXPECT_EQ(messageId, c.messageId);
        }
        EXPECT_EQ(router->location(), before) << "no route is pushed";
    }
}

TEST_F(NotificationPanelTest, ANarrowWindowPushesTheRoute)
{
    std::int64_t id = 200;
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        json n = c.notification;
        n["id"] = ++id;
        // Already read, and no PUT reply is registered for this test.
        n["is_read"] = true;
        n["created_at"] = "2026-03-04T05:06:07Z";
        // At 700 the window is below the cut, so no RightPanelStack is built.
        open(700, n);
        const QString before = router->location();
        clickTile();
        if (c.asksFirst) {
            auto *ok = host->findChild<QPushButton *>(QStringLiteral("chatAbsorbedOk"));
            ASSERT_NE(ok, nullptr);
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // For the empty-route cases the condition holds at once, and the check that follows
        // confirms the location did not move.
        ASSERT_TRUE(eventually([&] { return router->location() != before || c.route.isEmpty(); }));
        EXPECT_EQ(router->location(), c.route.isEmpty() ? before : c.route);
        // With no stack in this window, the controller must report none, so every target here went
        // through the router.
        EXPECT_EQ(RightPanelController::instance()->panelStack(), nullptr);
    }
}

} // namespace
} // namespace moxil::test
