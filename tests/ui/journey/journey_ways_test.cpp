// The ways between pages, walked as a user walks them through the real application: each row signs in, brings
// its opener on screen in the desktop (1280x800) or the narrow (420x860) layout, sometimes across a resize,
// clicks the opener's widget, checks the page that is actually shown (its type, what it received and where it
// is: the main layout's tab, the right-hand panel, a route over the whole window or a page covering it) and takes
// the back step the screen offers back to the opener, which is where it was.

#include "ui/journey/journey_fixture.h"
#include "ui/journey/page_placement.h"

#include "demo_world.h"
#include "support/fake_backend.h"

#include "domain/entities/search_result.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/pages/chat_info/chat_leaderboard_page.h"
#include "presentation/pages/chats/chat_item_delegate.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/chats/universal_search_bar.h"
#include "presentation/pages/direct/start_direct_chat_page.h"
#include "presentation/pages/point/point_create_map_page.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/point/point_edit_page.h"
#include "presentation/pages/point/points_list_screen.h"
#include "presentation/pages/profile/edit_profile_page.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/pages/profile/reputation_page.h"
#include "presentation/pages/search/search_results_model.h"
#include "presentation/pages/search/search_results_view.h"
#include "presentation/pages/user_profile/user_profile_page.h"
#include "presentation/pages/wallet/wallet_screen.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <vector>

namespace moxil {
namespace {

using test::Layout;
using test::Place;

constexpr std::int64_t oldTownId = 11;
const QString oldTown = QStringLiteral("Old Town Neighbours");
const QString mariaChat = QStringLiteral("Maria Tamm");

class JourneyWays;

struct JourneyRow {
    const char *name; // opener_target_layout
    Layout layout;
    std::function<void(JourneyWays &)> walk;
};

class JourneyWays : public test::JourneyFixture, public ::testing::WithParamInterface<JourneyRow> {
protected:
    void SetUp() override
    {
        JourneyFixture::SetUp();
        if (HasFatalFailure())
            return;
        signIn();
    }

public:
    // The demo person's account id, from the dev server's accounts (not from the page under test).
    qint64 personId(const char *key) const
    {
        test::FakeBackend::Account *account
            = backend().accountByEmail(QStringLiteral("%1@demo.moxil.app").arg(QLatin1String(key)));
        EXPECT_NE(account, nullptr) << key;
        return account ? account->id : 0;
    }

    // Clicks the avatar (or the name) of the newest message of `senderKey` in the conversation on screen.
    void clickSender(ChatScreen *chat, std::int64_t chatId, const char *senderKey)
    {
        const qint64 senderId = personId(senderKey);
        QString messageId;
        for (const devserver::DemoMessage &message : world().messages(chatId)) {
            if (message.senderId == senderId)
                messageId = QString::number(message.id);
        }
        ASSERT_FALSE(messageId.isEmpty());
        auto *list = chat->findChild<MessageListView *>();
        ASSERT_NE(list, nullptr);
        QRect target;
        ASSERT_TRUE(waitFor([&] {
            list->scrollToMessage(messageId, MessageListView::Alignment::center, false);
            list->finishAnimations();
            target = list->avatarRect(messageId);
            if (target.isEmpty())
                target = list->senderLabelRect(messageId);
            return !target.isEmpty();
        })) << "the message of " << senderKey << " is not on screen";
        clickAt(list->viewport(), target.center());
    }

    // Where a page that a chat, a profile or the chats tab opens must land in the row's layout: in the panel
    // beside its opener on the desktop layout, as a route on the narrow one.
    static Place secondary() { return GetParam().layout == Layout::desktop ? Place::panel : Place::route; }

    // Waits for a page of type T on screen and checks where it is.
    template<typename T>
    T *expectAt(Place place, const char *what)
    {
        T *page = waitShown<T>();
        EXPECT_NE(page, nullptr) << "no " << what << " on screen";
        if (page) {
            EXPECT_EQ(test::placeOf(page), place) << what << " opened in the wrong place";
        }
        return page;
    }

    // The chats tab's row of `name` clicked: the conversation, where a chat row opens it.
    ChatScreen *openChatAt(const QString &name, Place place)
    {
        ChatScreen *chat = openChat(name);
        EXPECT_NE(chat, nullptr);
        if (chat) {
            EXPECT_EQ(test::placeOf(chat), place) << "the conversation opened in the wrong place";
        }
        return chat;
    }

    // The Old Town conversation, then the profile of one of its senders; both where the row's layout puts them.
    UserProfilePage *openSenderProfile(const char *key, const char *name)
    {
        ChatScreen *chat = openChatAt(oldTown, secondary());
        if (!chat)
            return nullptr;
        clickSender(chat, oldTownId, key);
        return expectProfileOf(key, name, secondary());
    }

    ProfilePage *openOwnProfile()
    {
        EXPECT_TRUE(click(QStringLiteral("navProfile")));
        ProfilePage *page = expectAt<ProfilePage>(Place::tab, "own profile");
        EXPECT_TRUE(waitFor([this] { return visible(QStringLiteral("profileRowEditProfile")) != nullptr; }));
        return page;
    }

    // Takes the back step the screen offers and waits until `Target` is gone and `Opener` is on screen, in the
    // place it was opened in.
    template<typename Target, typename Opener>
    void backTo(Place openerPlace)
    {
        ASSERT_TRUE(waitFor([this] { return backControl() != nullptr; }))
            << "the page offers no way back; back buttons: " << backButtons();
        ASSERT_TRUE(pressBack());
        EXPECT_TRUE(waitGone<Target>());
        Opener *opener = waitShown<Opener>();
        ASSERT_NE(opener, nullptr) << "back did not return to the opener";
        EXPECT_EQ(test::placeOf(opener), openerPlace) << "back returned to the opener in another place";
    }

    // The back buttons in the window with their state, for a failure's message.
    std::string backButtons() const
    {
        QStringList found;
        for (QAbstractButton *button : window()->findChildren<QAbstractButton *>()) {
            if (button->objectName().contains(QLatin1String("ack")))
                found << QStringLiteral("%1(%2%3)").arg(button->objectName(),
                    button->isVisible() ? QStringLiteral("visible") : QStringLiteral("hidden"),
                    button->isHidden() ? QStringLiteral(", hidden itself") : QString());
        }
        return found.join(QStringLiteral(", ")).toStdString();
    }

    // The profile's message button clicked: the direct conversation it opens, once on screen.
    ChatScreen *startDirectChat()
    {
        EXPECT_TRUE(click(QStringLiteral("dm_button")));
        ChatScreen *direct = nullptr;
        waitFor([&] {
            direct = shown<ChatScreen>();
            return direct && direct->args().mode == ChatMode::direct;
        });
        return direct && direct->args().mode == ChatMode::direct ? direct : nullptr;
    }

    // A user profile on screen at `place` that received the user's id, and the name the opener held.
    UserProfilePage *expectProfileOf(const char *key, const char *name, Place place)
    {
        UserProfilePage *profile = expectAt<UserProfilePage>(place, "user profile");
        if (!profile)
            return nullptr;
        EXPECT_EQ(profile->inputs().username, QString::fromLatin1(key));
        EXPECT_EQ(profile->inputs().userId, std::optional<std::int64_t>(personId(key)));
        EXPECT_EQ(profile->inputs().name, std::optional<QString>(QString::fromUtf8(name)));
        EXPECT_TRUE(profile->inputs().avatarEmoji.has_value()) << "the avatar the opener held";
        // The id arrived, so the page offers what needs it.
        EXPECT_TRUE(waitFor([this] { return visible(QStringLiteral("dm_button")) != nullptr; }));
        return profile;
    }
};

void senderProfile(JourneyWays &t)
{
    UserProfilePage *profile = t.openSenderProfile("sofia", "Sofia Rossi");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->inputs().fromChatId, std::optional<QString>(QString::number(oldTownId)));
    t.backTo<UserProfilePage, ChatScreen>(t.secondary());
}

void peerProfile(JourneyWays &t)
{
    ASSERT_NE(t.openChatAt(mariaChat, t.secondary()), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("chatTitleButton")));
    ASSERT_NE(t.expectProfileOf("maria", "Maria Tamm", t.secondary()), nullptr);
    t.backTo<UserProfilePage, ChatScreen>(t.secondary());
}

void leaderboard(JourneyWays &t)
{
    ASSERT_NE(t.openChatAt(oldTown, t.secondary()), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("chatLeaderboardButton")));
    auto *page = t.expectAt<ChatLeaderboardPage>(t.secondary(), "leaderboard");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->chatId(), QString::number(oldTownId));
    t.backTo<ChatLeaderboardPage, ChatScreen>(t.secondary());
}

// The chats tab's search for a person, whose hit is clicked: the user profile on screen, or nullptr.
UserProfilePage *searchPersonProfile(JourneyWays &t, const QString &username)
{
    ChatsListPage *list = t.chatsList();
    if (!list)
        return nullptr;
    QLineEdit *field = list->chatsTab()->searchBar()->field();
    QTest::keyClicks(field, username);
    SearchResultsView *results = list->chatsTab()->resultsView();
    EXPECT_TRUE(t.clickListRow(results->listView(), [&](const QModelIndex &index) {
        const SearchRow row = results->model()->rowAt(index.row());
        const auto *user = std::get_if<UserHit>(&row);
        return user && user->username == username;
    })) << "no person hit";
    return t.expectAt<UserProfilePage>(t.secondary(), "user profile");
}

void searchedPerson(JourneyWays &t)
{
    UserProfilePage *profile = searchPersonProfile(t, QStringLiteral("jaan"));
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->inputs().username, QStringLiteral("jaan"));
    EXPECT_EQ(profile->inputs().userId, std::optional<std::int64_t>(t.personId("jaan")));
    EXPECT_TRUE(t.waitFor([&] { return t.visible(QStringLiteral("dm_button")) != nullptr; }));
    t.backTo<UserProfilePage, ChatsListPage>(Place::tab);
}

void editProfile(JourneyWays &t)
{
    ASSERT_NE(t.openOwnProfile(), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("profileRowEditProfile")));
    ASSERT_NE(t.expectAt<EditProfilePage>(t.secondary(), "profile editor"), nullptr);
    t.backTo<EditProfilePage, ProfilePage>(Place::tab);
}

void reputation(JourneyWays &t)
{
    ASSERT_NE(t.openOwnProfile(), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("profileRowReputation")));
    ASSERT_NE(t.expectAt<ReputationPage>(t.secondary(), "reputation page"), nullptr);
    t.backTo<ReputationPage, ProfilePage>(Place::tab);
}

void profileMessageButton(JourneyWays &t)
{
    ASSERT_NE(t.openSenderProfile("jaan", "Jaan Kask"), nullptr);
    ChatScreen *direct = t.startDirectChat();
    ASSERT_NE(direct, nullptr) << "no direct conversation on screen";
    EXPECT_EQ(test::placeOf(direct), t.secondary()) << "the direct conversation opened in the wrong place";
    EXPECT_EQ(direct->args().peerUserId, std::optional<std::int64_t>(t.personId("jaan")));
    EXPECT_EQ(direct->args().peerUsername, std::optional<QString>(QStringLiteral("jaan")));
    EXPECT_EQ(t.visible(QStringLiteral("notFoundPage")), nullptr);
    t.backTo<ChatScreen, UserProfilePage>(t.secondary());
}

// The demo world's direct chat of the demo user with `username`, or 0.
qint64 directChatWith(JourneyWays &t, const char *username)
{
    const qint64 peer = t.personId(username);
    for (const devserver::DemoChat &chat : t.world().chats()) {
        if (chat.isDirect() && chat.peerId == peer)
            return chat.id;
    }
    return 0;
}

// The profile's message button opens the direct chat on the panel, and the column highlights it.
void startHighlightedDirectChat(JourneyWays &t, const ChatItemDelegate &column, qint64 directId)
{
    ChatScreen *direct = t.startDirectChat();
    ASSERT_NE(direct, nullptr) << "no direct conversation on screen";
    EXPECT_EQ(test::placeOf(direct), Place::panel);
    EXPECT_TRUE(t.waitFor([&] { return column.selectedKey() == QString::number(directId); }))
        << "the column highlights " << column.selectedKey().toStdString() << ", not the direct chat shown";
}

// The chats column highlights the conversation the panel shows: a direct chat started from a profile over
// another conversation takes the highlight from it, and back on that conversation it returns.
void profileMessageButtonHighlight(JourneyWays &t)
{
    ChatsListPage *list = t.chatsList();
    ASSERT_NE(list, nullptr);
    const ChatItemDelegate *column = list->chatsTab()->delegate();
    const qint64 directId = directChatWith(t, "maria");
    ASSERT_NE(directId, 0) << "the demo world has no direct chat with Maria";

    ASSERT_NE(t.openSenderProfile("maria", "Maria Tamm"), nullptr);
    EXPECT_EQ(column->selectedKey(), QString::number(oldTownId));
    ASSERT_NO_FATAL_FAILURE(startHighlightedDirectChat(t, *column, directId));

    t.backTo<ChatScreen, UserProfilePage>(Place::panel);
    t.backTo<UserProfilePage, ChatScreen>(Place::panel);
    EXPECT_EQ(column->selectedKey(), QString::number(oldTownId)) << "back on the conversation shown before";
}

// A direct chat started from a profile that shows no chat (found by the search): closed again, the column
// highlights no chat, as the panel shows none.
void searchedProfileDirectChatHighlight(JourneyWays &t)
{
    ChatsListPage *list = t.chatsList();
    ASSERT_NE(list, nullptr);
    const ChatItemDelegate *column = list->chatsTab()->delegate();
    const qint64 directId = directChatWith(t, "maria");
    ASSERT_NE(directId, 0) << "the demo world has no direct chat with Maria";

    ASSERT_NE(searchPersonProfile(t, QStringLiteral("maria")), nullptr);
    EXPECT_EQ(column->selectedKey(), QString());
    ASSERT_NO_FATAL_FAILURE(startHighlightedDirectChat(t, *column, directId));

    t.backTo<ChatScreen, UserProfilePage>(Place::panel);
    EXPECT_EQ(column->selectedKey(), QString()) << "the closed direct chat is still highlighted";
    EXPECT_EQ(RightPanelController::instance()->chatId(), std::nullopt);
}

// A conversation shown over the whole window on a wide window: opened on a narrow window, then widened.
ChatScreen *widenedChat(JourneyWays &t)
{
    EXPECT_NE(t.openChatAt(oldTown, Place::route), nullptr);
    t.useLayout(Layout::desktop);
    EXPECT_EQ(RightPanelController::instance()->panelStack(), nullptr) << "no layout under the conversation";
    return t.expectAt<ChatScreen>(Place::route, "widened conversation");
}

// A button of that conversation's app bar opens its page over the whole window, with the way back.
template<typename Page>
void widenedChatButton(JourneyWays &t, const char *button)
{
    ASSERT_NE(widenedChat(t), nullptr);
    ASSERT_TRUE(t.click(QString::fromLatin1(button)));
    auto *page = t.expectAt<Page>(Place::route, button);
    ASSERT_NE(page, nullptr) << button << " did nothing";
    EXPECT_EQ(page->chatId(), QString::number(oldTownId));
    t.backTo<Page, ChatScreen>(Place::route);
}

// The demo user's own point in the chats list's points tab, clicked.
void openOwnPoint(JourneyWays &t)
{
    ChatsListPage *list = t.chatsList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(t.waitFor([&] { return list->tabBar() && list->tabBar()->isVisible(); }));
    t.clickAt(list->tabBar(), list->tabBar()->tabRect(1).center());
    ASSERT_TRUE(t.clickListRow(list->pointsTab()->findChild<QListView *>(),
        [](const QModelIndex &index) { return index.data(Qt::DisplayRole).toString() == "Hansa Hall Kitchen"; }));
}

// The own point's editor: in the panel above the point on the desktop layout; over the whole window, above the
// routed point, on the narrow one.
void pointEdit(JourneyWays &t)
{
    openOwnPoint(t);
    ASSERT_NE(t.expectAt<PointDetailsScreen>(t.secondary(), "point"), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("pointEditButton")));
    const Place editor = JourneyWays::GetParam().layout == Layout::desktop ? Place::panel : Place::cover;
    ASSERT_NE(t.expectAt<PointEditPage>(editor, "point editor"), nullptr);
    t.backTo<PointEditPage, PointDetailsScreen>(t.secondary());
}

// The point opened on a narrow window, then widened: it stays a route.
void widenedPoint(JourneyWays &t)
{
    openOwnPoint(t);
    ASSERT_NE(t.expectAt<PointDetailsScreen>(Place::route, "point"), nullptr);
    t.useLayout(Layout::desktop);
    ASSERT_NE(t.expectAt<PointDetailsScreen>(Place::route, "widened point"), nullptr);
}

void widenedPointDetails(JourneyWays &t)
{
    widenedPoint(t);
    // The point's chat from the route goes to a route, not into a panel that is not on screen.
    ASSERT_TRUE(t.click(QStringLiteral("pointChatLink")));
    ChatScreen *chat = t.expectAt<ChatScreen>(Place::route, "point's chat");
    ASSERT_NE(chat, nullptr) << "the chat link did nothing";
    EXPECT_EQ(RightPanelController::instance()->panelStack(), nullptr);
}

void widenedPointBack(JourneyWays &t)
{
    widenedPoint(t);
    t.backTo<PointDetailsScreen, ChatsListPage>(Place::tab);
}

// The points list reached by a link, on a wide window: its add button opens the creation as a route.
PointCreateMapPage *createFromPointsList(JourneyWays &t)
{
    appRouter().push(QStringLiteral("/points"));
    EXPECT_NE(t.expectAt<PointsListScreen>(Place::route, "points list"), nullptr);
    EXPECT_TRUE(t.click(QStringLiteral("pointsListAdd")));
    return t.expectAt<PointCreateMapPage>(Place::route, "point creation");
}

void pointCreationRouteBack(JourneyWays &t)
{
    ASSERT_NE(createFromPointsList(t), nullptr);
    t.backTo<PointCreateMapPage, PointsListScreen>(Place::route);
}

void pointCreationRouteLeavesAfterSuccess(JourneyWays &t)
{
    PointCreateMapPage *page = createFromPointsList(t);
    ASSERT_NE(page, nullptr);
    // The picked place (the location picker's result): inside a square of the demo user's Old Town chat.
    page->applyPick(PointLocationResult { 59.4352, 24.7452, PointSquare { 59.4352, 24.7452, oldTownId, true, "#4ECDC4" } });
    ASSERT_TRUE(t.waitFor([&] { return t.visible(QStringLiteral("pointCreateButton")) != nullptr; }));
    QTest::keyClicks(qobject_cast<QLineEdit *>(t.visible(QStringLiteral("pointNameField"))), QStringLiteral("Journey"));
    ASSERT_TRUE(t.click(QStringLiteral("pointCreateButton")));
    ASSERT_NE(t.expectAt<PointDetailsScreen>(Place::route, "new point"), nullptr) << "the new point is not shown";
    EXPECT_TRUE(t.waitGone<PointCreateMapPage>()) << "the filled form stayed open";
    EXPECT_EQ(t.backend().requestsTo("POST", QStringLiteral("/points")).size(), 1);
    t.backTo<PointDetailsScreen, PointsListScreen>(Place::route);
}

// A point opened from a profile in the panel is not the panel's first page: it has a way back.
void panelPointFromProfile(JourneyWays &t)
{
    ASSERT_NE(t.openSenderProfile("sofia", "Sofia Rossi"), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("userProfilePoint213")));
    ASSERT_NE(t.expectAt<PointDetailsScreen>(Place::panel, "point"), nullptr);
    t.backTo<PointDetailsScreen, UserProfilePage>(Place::panel);
}

// A point opened from the conversation in the panel goes on top of it, with the way back to it.
void panelPointFromConversation(JourneyWays &t)
{
    ChatScreen *chat = t.openChatAt(oldTown, Place::panel);
    ASSERT_NE(chat, nullptr);
    // What a message's point button asks for: the demo user's own point.
    emit chat->findChild<MessageListView *>()->openPointRequested(QStringLiteral("214"));
    PointDetailsScreen *point = t.expectAt<PointDetailsScreen>(Place::panel, "point");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->pointId(), QStringLiteral("214"));
    EXPECT_EQ(RightPanelController::instance()->pointId(), std::optional<QString>(QStringLiteral("214")));
    t.backTo<PointDetailsScreen, ChatScreen>(Place::panel);
}

void panelNewDirectMessage(JourneyWays &t)
{
    ASSERT_NE(t.openChatAt(oldTown, Place::panel), nullptr);
    ASSERT_TRUE(t.click(QStringLiteral("desktopCreateButtonButton")));
    ASSERT_TRUE(t.click(QStringLiteral("newDirectMessageEntry")));
    ASSERT_NE(t.expectAt<StartDirectChatPage>(Place::panel, "new direct message"), nullptr);
    t.backTo<StartDirectChatPage, ChatScreen>(Place::panel);
}

// The top-up of the dialog a refused paid action shows, over the chats column: the wallet goes over the whole
// window on the desktop layout too, not into the panel beside the column, and back returns to the column.
void topUpWallet(JourneyWays &t)
{
    ChatsListPage *chats = t.expectAt<ChatsListPage>(Place::tab, "chats list");
    ASSERT_NE(chats, nullptr);
    showInsufficientFundsDialog(chats);
    ASSERT_TRUE(t.click(QStringLiteral("insufficientFundsTopUp")));
    ASSERT_NE(t.expectAt<WalletScreen>(Place::route, "wallet"), nullptr);
    t.backTo<WalletScreen, ChatsListPage>(Place::tab);
}

std::vector<JourneyRow> rows()
{
    std::vector<JourneyRow> all;
    for (Layout layout : { Layout::desktop, Layout::narrow }) {
        const bool desktop = layout == Layout::desktop;
        const auto add = [&](const char *desktopName, const char *narrowName, std::function<void(JourneyWays &)> walk) {
            all.push_back({ desktop ? desktopName : narrowName, layout, std::move(walk) });
        };
        add("SenderProfile_Desktop", "SenderProfile_Narrow", senderProfile);
        add("PeerProfile_Desktop", "PeerProfile_Narrow", peerProfile);
        add("Leaderboard_Desktop", "Leaderboard_Narrow", leaderboard);
        add("SearchedPerson_Desktop", "SearchedPerson_Narrow", searchedPerson);
        add("EditProfile_Desktop", "EditProfile_Narrow", editProfile);
        add("Reputation_Desktop", "Reputation_Narrow", reputation);
        add("ProfileMessageButton_Desktop", "ProfileMessageButton_Narrow", profileMessageButton);
        add("PointEdit_Desktop", "PointEdit_Narrow", pointEdit);
        add("TopUpWallet_Desktop", "TopUpWallet_Narrow", topUpWallet);
    }
    // Across a resize: opened on a narrow window, then widened.
    all.push_back({ "WidenedChatInfo", Layout::narrow,
        [](JourneyWays &t) { widenedChatButton<ChatInfoScreen>(t, "chatInfoButton"); } });
    all.push_back({ "WidenedChatModeration", Layout::narrow,
        [](JourneyWays &t) { widenedChatButton<ChatModerationPage>(t, "chatModerationButton"); } });
    all.push_back({ "WidenedChatLeaderboard", Layout::narrow,
        [](JourneyWays &t) { widenedChatButton<ChatLeaderboardPage>(t, "chatLeaderboardButton"); } });
    all.push_back({ "WidenedPointDetailsChatLink", Layout::narrow, widenedPointDetails });
    all.push_back({ "WidenedPointDetailsBack", Layout::narrow, widenedPointBack });
    // Routes on a wide window.
    all.push_back({ "PointCreationRouteBack_Desktop", Layout::desktop, pointCreationRouteBack });
    all.push_back({ "PointCreationRouteLeavesAfterSuccess_Desktop", Layout::desktop,
        pointCreationRouteLeavesAfterSuccess });
    // The panel's pages above its first one.
    all.push_back({ "PanelPointFromProfile_Desktop", Layout::desktop, panelPointFromProfile });
    all.push_back({ "PanelPointFromConversation_Desktop", Layout::desktop, panelPointFromConversation });
    all.push_back({ "PanelNewDirectMessage_Desktop", Layout::desktop, panelNewDirectMessage });
    all.push_back({ "ProfileMessageButtonHighlight_Desktop", Layout::desktop, profileMessageButtonHighlight });
    all.push_back({ "SearchedProfileDirectChatHighlight_Desktop", Layout::desktop,
        searchedProfileDirectChatHighlight });
    return all;
}

TEST_P(JourneyWays, Walk)
{
    const JourneyRow &row = GetParam();
    SCOPED_TRACE(test::layoutName(row.layout));
    useLayout(row.layout);
    row.walk(*this);
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyWays, ::testing::ValuesIn(rows()),
    [](const ::testing::TestParamInfo<JourneyRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
