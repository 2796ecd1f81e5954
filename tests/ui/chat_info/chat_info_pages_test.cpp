// The chat information pages offscreen against the fake backend: what the screen shows per standing, leaving
// (numeric id, local row removed, failures), the edit page keeping its entries through refusals and sending
// the documented form, the lifetime page and the leaderboard.

#include "core/di/provider.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/pages/chat_info/chat_appearance.h"
#include "presentation/pages/chat_info/chat_info_content.h"
#include "presentation/pages/chat_info/chat_info_navigation.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/chat_info/chat_leaderboard_model.h"
#include "presentation/pages/chat_info/chat_leaderboard_page.h"
#include "presentation/pages/chat_info/chat_ttl_settings_page.h"
#include "presentation/pages/chat_info/edit_chat_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/chat_info/chat_info_fixture.h"
#include "ui/chat_info/chat_page_host.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil::test {
namespace {

using Host = ChatPageHost;

// Looks a child up by object name anywhere below root, since findChild searches recursively by
// default. It returns null when no such child exists, so the calls that dereference the result at
// once rely on the page having built a widget of that name and type.
template<typename T> T *find(QWidget *root, const char *name)
{
    return root->findChild<T *>(QString::fromLatin1(name));
}

// Adds nothing of its own to ChatInfoTest: backend, database, awaitTask, settled and the JSON
// helpers all come from that fixture, and this class only gives these tests their suite name.
class ChatInfoPagesTest : public ChatInfoTest { };

TEST_F(ChatInfoPagesTest, ScreenShowsWhatTheStandingAllows)
{
    // Each bool is the expected visibility of one control for the case's standing: edit button,
    // leave, admin, clear history and lifetime.
    struct Case {
        const char *name;
        json actions;
        bool edit, leave, admin, clear, lifetime;
    };
    // The owner case (actionsJson with its second argument true) shows edit, admin, clear history
    // and lifetime but hides leave. The member case shows only leave. The invite button is checked
    // as visible in both cases.
    const QList<Case> cases = {
        { "owner", actionsJson("owner", true), true, false, true, true, true },
        { "member", actionsJson("member"), false, true, false, false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reply is registered before the screen is built, so any GET /chats/11 the screen
        // sends, however early, finds it.
        backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), c.actions));
        Host host;
        auto *screen = host.show(new ChatInfoScreen(QStringLiteral("11")));
        // The name label turning visible is taken as the sign that the fetched chat has been laid
        // out. The texts and the visibilities below are only read after that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(screen, "chatInfoName")->isVisible(); }));
        EXPECT_EQ(find<QLabel>(screen, "chatInfoName")->text(), QStringLiteral("Old Town"));
        EXPECT_EQ(find<QLabel>(screen, "chatInfoLevel")->text(), QStringLiteral("Lv.2"));
        EXPECT_EQ(find<QAbstractButton>(screen, "chatInfoLink")->text(), QStringLiteral("@oldtown"));
        EXPECT_EQ(screen->editButton()->isVisible(), c.edit);
        EXPECT_EQ(find<QWidget>(screen, "chatInfoLeave")->isVisible(), c.leave);
        EXPECT_EQ(find<QWidget>(screen, "chatInfoAdmin")->isVisible(), c.admin);
        EXPECT_EQ(find<QWidget>(screen, "chatInfoClearHistory")->isVisible(), c.clear);
        EXPECT_EQ(find<QWidget>(screen, "chatInfoLifetime")->isVisible(), c.lifetime);
        EXPECT_TRUE(find<QWidget>(screen, "chatInfoInvite")->isVisible());
        // The screen is deleted while its host still exists. The host, with its window and router,
        // goes at the end of the iteration, so each case starts from a fresh window.
        delete screen;
    }
}

// The screen is opened by username, so the chat is resolved through /routing/chat/oldtown. The
// leave request must still carry the numeric id 11 taken from that reply.
TEST_F(ChatInfoPagesTest, LeaveByUsernameUsesTheNumericIdAndRemovesTheLocalChat)
{
    backend->reply("GET", "/routing/chat/oldtown", 200, chatReply(infoChatJson(11), actionsJson("member")));
    backend->reply("DELETE", "/chats/11/leave", 200, { { "message", "OK" } });
    // The local row is stored first, so that its removal after leaving can be checked at the end.
    awaitTask(database->upsertChat(Chat::fromJson(infoChatJson(11))));
    Host host;
    auto *screen = host.show(new ChatInfoScreen(QStringLiteral("oldtown")));
    auto *leave = find<QAbstractButton>(screen, "chatInfoLeave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return leave->isVisible(); }));

    QTest::mouseClick(leave, Qt::LeftButton);
    // The confirmation button is looked up in the host window rather than in the screen, because
    // that is where the test expects the confirm dialog to put it.
    auto *confirm = find<QPushButton>(&host.window, "leaveChatConfirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm, Qt::LeftButton);

    // A successful leave ends on "/chats", which the host marks as its home route.
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.router.location() == QStringLiteral("/chats"); }));
    EXPECT_EQ(backend->requestsTo("DELETE", "/chats/11/leave").size(), 1);
    // A leave path built from the username would show up here; none may be sent.
    EXPECT_TRUE(backend->requestsTo("DELETE", "/chats/oldtown/leave").isEmpty());
    EXPECT_FALSE(awaitTask(database->getChatById(11)).has_value());
}

// Chat 11 is opened by id and its leave is refused with a 400 that carries an error text.
TEST_F(ChatInfoPagesTest, RefusedLeaveBringsTheButtonBackAndSaysWhy)
{
    backend->reply("GET", "/chats/11", 200, chatReply(infoChatJson(11), actionsJson("member")));
    backend->reply("DELETE", "/chats/11/leave", 400, { { "error", "Owners cannot leave" } });
    awaitTask(database->upsertChat(Chat::fromJson(infoChatJson(11))));
    Host host;
    auto *screen = host.show(new ChatInfoScreen(QStringLiteral("11")));
    auto *leave = find<QAbstractButton>(screen, "chatInfoLeave");
    ASSERT_TRUE(QTest::qWaitFor([&] { return leave->isVisible(); }));
    QTest::mouseClick(leave, Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(&host.window, "leaveChatConfirm"), Qt::LeftButton);

    // The wait needs both the bar and the end of the leaving state, so the later checks run only
    // after the refusal has been fully handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentTransientBar(screen) != nullptr && !screen->isLeaving(); }));
    const QList<QLabel *> labels = currentTransientBar(screen)->findChildren<QLabel *>();
    // The shown text is the fixed prefix followed by the backend's "error" string, searched among
    // every label of the bar.
    const bool said = std::any_of(labels.begin(), labels.end(),
        [](QLabel *l) { return l->text() == QStringLiteral("Failed to leave chat: Owners cannot leave"); });
    EXPECT_TRUE(said);
    EXPECT_TRUE(leave->isVisible());
    // The router never moved from "/start", where the host begins.
    EXPECT_EQ(host.router.location(), QStringLiteral("/start"));
    // The local row must survive a refused leave.
    EXPECT_TRUE(awaitTask(database->getChatById(11)).has_value());
}

// Builds chat 11 with values the edit page cannot take as they are. The icon "chat" is not an
// emoji and "blue" is no readable colour, so the page starts with no emoji and the first palette
// colour. The fee of 3 is later expected back in the sent form.
Chat editableChat()
{
    json chat = infoChatJson(11);
    chat["icon"] = "chat";
    chat["color"] = "blue";
    chat["point_creation_fee"] = 3;
    return Chat::fromJson(chat);
}

TEST_F(ChatInfoPagesTest, RefusedSaveKeepsEveryEntryAsTyped)
{
    // errorBox expects the inline error label; sharedDialog expects a modal overlay over the page
    // instead.
    struct Case {
        const char *name;
        json refusal;
        bool errorBox;
        bool sharedDialog;
    };
    // Only the plain refusal fills the inline box. The insufficient-funds and email_not_verified
    // refusals each open an overlay and leave the box hidden.
    const QList<Case> cases = {
        { "plain refusal", { { "error", "Name looks like spam" } }, true, false },
        { "insufficient funds", { { "error", "insufficient funds: the AI moderator costs 300 tolvens" } }, false,
            true },
        { "unverified e-mail", { { "error", "email_not_verified" } }, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->reply("PUT", "/chats/11", 400, c.refusal);
        Host host;
        auto *page = host.show(new EditChatPage(editableChat()));
        auto *name = find<QLineEdit>(page, "editChatName");
        name->clear();
        // The trailing spaces are typed on purpose; the check after the refusal expects them still
        // in the field, untrimmed.
        QTest::keyClicks(name, QStringLiteral("Harbour folk  "));
        find<QPlainTextEdit>(page, "editChatDescription")->setPlainText(QStringLiteral("Boats"));
        page->selectBackground(3);
        QTest::mouseClick(find<QPushButton>(page, "editChatSave"), Qt::LeftButton);

        // Waiting for a recorded PUT and for the saving state to end means the refusal has been
        // handled before any entry is read back.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !backend->requestsTo("PUT", "/chats/11").isEmpty() && !page->isSaving(); }));
        EXPECT_EQ(name->text(), QStringLiteral("Harbour folk  "));
        EXPECT_EQ(find<QPlainTextEdit>(page, "editChatDescription")->toPlainText(), QStringLiteral("Boats"));
        EXPECT_EQ(page->selectedBackground(), 3);
        EXPECT_EQ(find<QLabel>(page, "editChatErrorBox")->isVisible(), c.errorBox);
        if (c.errorBox) {
            EXPECT_EQ(find<QLabel>(page, "editChatErrorBox")->text(), QStringLiteral("Name looks like spam"));
        }
        EXPECT_EQ(!ModalOverlay::openOverlays(page).isEmpty(), c.sharedDialog);
        // Save must be enabled again, so the user can retry with the entries as kept.
        EXPECT_TRUE(find<QPushButton>(page, "editChatSave")->isEnabled());
        // Open overlays are dismissed before the page goes, so none carries over into the next
        // case.
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(page))
            overlay->dismiss();
        delete page;
        // The recorded requests are cleared because the next case waits on a non-empty PUT list;
        // the request left from this case would end that wait at once.
        backend->clearRequests();
    }
}

TEST_F(ChatInfoPagesTest, SaveSendsTheFormAndAnnouncesTheChange)
{
    backend->reply("PUT", "/chats/11", 200, { { "data", infoChatJson(11, "Harbour") } });
    // The spy watches the application-wide notifier and is connected before the save starts.
    QSignalSpy changed(ChatInfoNotifier::instance(), &ChatInfoNotifier::chatChanged);
    Host host;
    auto *page = host.show(new EditChatPage(editableChat()));
    QSignalSpy saved(page, &EditChatPage::saved);
    EXPECT_EQ(page->selectedEmoji(), QString()); // "chat" is no emoji
    EXPECT_EQ(page->selectedColor(), QColor(0xE5, 0x39, 0x35)); // "blue" cannot be read
    auto *name = find<QLineEdit>(page, "editChatName");
    // The name is padded with spaces and the description holds only spaces. The body is expected
    // to hold "Harbour" and an empty description, so both are trimmed on sending.
    name->setText(QStringLiteral("  Harbour  "));
    find<QPlainTextEdit>(page, "editChatDescription")->setPlainText(QStringLiteral("   "));
    QTest::mouseClick(find<QPushButton>(page, "editChatSave"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }));

    const json body = backend->requestsTo("PUT", "/chats/11").constFirst().body;
    EXPECT_EQ(body["name"], "Harbour");
    EXPECT_EQ(body["description"], "");
    // "#E53935" is the fallback colour the page started with, sent in hex. "icon" is absent
    // because no emoji was ever selected.
    EXPECT_EQ(body["color"], "#E53935");
    EXPECT_FALSE(body.contains("icon"));
    // The fee is sent back unchanged from the chat the page was opened with.
    EXPECT_EQ(body["point_creation_fee"], 3);
    ASSERT_EQ(changed.count(), 1);
    // The notifier's first signal argument is the id of the changed chat, 11.
    EXPECT_EQ(changed.constFirst().constFirst().value<std::int64_t>(), 11);
}

TEST_F(ChatInfoPagesTest, InvalidEntriesSendNothing)
{
    struct Case {
        const char *name;
        const char *chatName;
        const char *fee;
        const char *shownError;
    };
    const QList<Case> cases = {
        { "blank name", "   ", "0", "editChatNameError" },
        { "empty fee", "Harbour", "", "editChatFeeError" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        auto *page = host.show(new EditChatPage(editableChat()));
        find<QLineEdit>(page, "editChatName")->setText(QString::fromUtf8(c.chatName));
        find<QLineEdit>(page, "editChatFee")->setText(QString::fromUtf8(c.fee));
        QTest::mouseClick(find<QPushButton>(page, "editChatSave"), Qt::LeftButton);
        // An empty PUT list is only trusted once settled() has returned true.
        ASSERT_TRUE(settled());
        EXPECT_TRUE(backend->requestsTo("PUT", "/chats/11").isEmpty());
        EXPECT_TRUE(find<QLabel>(page, c.shownError)->isVisible());
        delete page;
    }
}

TEST_F(ChatInfoPagesTest, PickersShowTheChoiceTheyAreGiven)
{
    Host host;
    auto *page = host.show(new EditChatPage(editableChat()));
    auto *grid = find<EmojiGridWidget>(page, "emojiGrid");
    ASSERT_NE(grid, nullptr);
    // The grid starts with no selection (-1), because the chat's icon "chat" is not an emoji.
    EXPECT_EQ(grid->selectedIndex(), -1);
    // Emitting the grid's signal stands in for a user's pick of the sixth emoji. The page then
    // marks it in the grid and shows it on the avatar.
    emit grid->emojiSelected(grid->emojis().at(5));
    EXPECT_EQ(page->selectedEmoji(), grid->emojis().at(5));
    EXPECT_EQ(grid->selectedIndex(), 5);
    EXPECT_EQ(find<EditChatAvatar>(page, "editChatAvatar")->emoji(), grid->emojis().at(5));

    auto *tiles = find<BackgroundPicker>(page, "backgroundPicker");
    // The click lands at the centre of tile 4, taken from the picker's own tileRect; the preview
    // follows the chosen background.
    QTest::mouseClick(tiles, Qt::LeftButton, {}, tiles->tileRect(4).center());
    EXPECT_EQ(page->selectedBackground(), 4);
    EXPECT_EQ(find<ChatPreview>(page, "chatPreview")->background(), 4);
}

// The page is opened with 14 days, a value that matches none of the options (the rules test gives
// ttlOptionIndex(14) as -1). So no radio starts checked and save starts disabled, until a
// different choice is made.
TEST_F(ChatInfoPagesTest, LifetimePageSavesOnlyAChangedChoice)
{
    // The first PATCH is answered with a 500 and "Try later", and that text is expected in the
    // error label.
    backend->reply("PATCH", "/chats/11/ttl", 500, { { "error", "Try later" } });
    QSignalSpy changed(ChatInfoNotifier::instance(), &ChatInfoNotifier::chatChanged);
    Host host;
    auto *page = host.show(new ChatTtlSettingsPage(11, 14));
    auto *save = find<QToolButton>(page, "chatTtlSave");
    for (QRadioButton *radio : page->findChildren<QRadioButton *>())
        EXPECT_FALSE(radio->isChecked());
    EXPECT_FALSE(save->isEnabled());

    QTest::mouseClick(find<QRadioButton>(page, "chatTtlOption7"), Qt::LeftButton);
    EXPECT_TRUE(find<QRadioButton>(page, "chatTtlOption7")->isChecked());
    ASSERT_TRUE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->isSaving() && find<QLabel>(page, "chatTtlError")->isVisible(); }));
    EXPECT_EQ(find<QLabel>(page, "chatTtlError")->text(), QStringLiteral("Try later"));
    // A failed save keeps the 7-day choice and emits no chatChanged.
    EXPECT_EQ(page->selected(), 7);
    EXPECT_EQ(changed.count(), 0);

    // Registering a new reply makes the same save button send again, and it succeeds this time.
    // The last PATCH body holds only {"days": 7}.
    backend->reply("PATCH", "/chats/11/ttl", 200, { { "message", "OK" } });
    QSignalSpy saved(page, &ChatTtlSettingsPage::saved);
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return saved.count() == 1; }));
    EXPECT_EQ(backend->requestsTo("PATCH", "/chats/11/ttl").constLast().body, json({ { "days", 7 } }));
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ChatInfoPagesTest, LeaderboardRetriesIntoTheList)
{
    // The first fetch fails, so the error panel shows the backend's "Busy" together with a retry
    // button.
    backend->reply("GET", "/chats/11/leaderboard", 500, { { "error", "Busy" } });
    Host host;
    auto *page = host.show(new ChatLeaderboardPage(QStringLiteral("11")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>(page, "chatLeaderboardError")->isVisible(); }));
    EXPECT_EQ(find<QLabel>(page, "chatLeaderboardErrorMessage")->text(), QStringLiteral("Busy"));

    // The second entry has only a score. The 812.6 score is read back as 812, and the entry
    // without a name or username gets the title "—".
    const json entries
        = json::array({ { { "name", "Maria" }, { "username", "maria" }, { "score", 812.6 } }, { { "score", 5 } } });
    backend->reply("GET", "/chats/11/leaderboard", 200, { { "data", entries } });
    QTest::mouseClick(find<QPushButton>(page, "chatLeaderboardRetry"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->list()->isVisible(); }));
    EXPECT_EQ(page->model()->rowCount(), 2);
    EXPECT_EQ(page->model()->index(0).data(ChatLeaderboardModel::ScoreRole).toLongLong(), 812);
    EXPECT_EQ(page->model()->index(1).data(ChatLeaderboardModel::TitleRole).toString(), QStringLiteral("—"));
    // openProfile returns false for row 1, whose entry has no username.
    EXPECT_FALSE(page->openProfile(1)); // no username: the row does not react
}

} // namespace
} // namespace moxil::test
