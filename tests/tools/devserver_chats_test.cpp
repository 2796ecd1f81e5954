// moxil-devserver answers every request of the chats list, its search, the invite page and the start of a
// direct chat with demo data, through the client's own ApiDataSource and search repository.

#include "data/datasources/remote/api_data_source.h"
#include "data/repositories/search_repository_impl.h"

#include "devserver_fixture.h"

#include <gtest/gtest.h>

namespace moxil {
namespace {

using test::awaitTask;

class DevServerChatsTest : public test::DevServerFixture { };

TEST_F(DevServerChatsTest, InvitesSearchesPointsAndADirectChatAnswerWithDemoData)
{
    // Invites: a fresh token each time for the demo user's own chat.
    const nlohmann::json first = awaitTask(api->createReferralInvite(QStringLiteral("11")));
    const nlohmann::json second = awaitTask(api->createReferralInvite(QStringLiteral("11")));
    ASSERT_TRUE(first["token"].is_string());
    EXPECT_FALSE(first["token"].get<std::string>().empty());
    EXPECT_NE(first["token"], second["token"]);
    EXPECT_ANY_THROW(awaitTask(api->createReferralInvite(QStringLiteral("999999"))));

    // The universal search finds the demo chat; the user search finds people to write to.
    SearchRepositoryImpl search(api);
    const SearchResultDto result = awaitTask(search.searchOrThrow(QStringLiteral("Old Town")));
    ASSERT_FALSE(result.chats.isEmpty());
    EXPECT_EQ(result.chats.first().id, 11);
    const nlohmann::json people = awaitTask(api->searchUsers(QStringLiteral("a")));
    ASSERT_TRUE(people.is_array());
    ASSERT_FALSE(people.empty());

    // Starting a direct chat with a found person answers a direct chat with an id, the same one twice.
    qint64 peer = 0;
    const qint64 me = awaitTask(api->getCurrentUser()).id;
    for (const nlohmann::json &person : people) {
        if (person.value("id", 0LL) != me) {
            peer = person.value("id", 0LL);
            break;
        }
    }
    ASSERT_NE(peer, 0);
    const Chat chat = awaitTask(api->startDirectChat(peer));
    EXPECT_NE(chat.id, 0);
    EXPECT_EQ(chat.type, Chat::directType);
    EXPECT_EQ(awaitTask(api->startDirectChat(peer)).id, chat.id);

    // Own and favourite points answer as lists.
    const QList<Point> own = awaitTask(api->getMyPoints());
    const QList<Point> favourites = awaitTask(api->getFavoritePoints());
    EXPECT_FALSE(own.isEmpty() && favourites.isEmpty());
}

// The direct chats of the demo user with each person, from the chats list.
QList<Chat> directChatsWith(ApiDataSource &api, qint64 peer)
{
    QList<Chat> found;
    for (const Chat &chat : awaitTask(api.getUserChats())) {
        if (chat.type == Chat::directType && chat.peer && chat.peer->id == peer)
            found.append(chat);
    }
    return found;
}

TEST_F(DevServerChatsTest, StartingADirectChatAnswersTheExistingOneWithThatPerson)
{
    // The demo world holds one direct chat of the demo user; starting one with that person answers it.
    QList<Chat> directs;
    for (const Chat &chat : awaitTask(api->getUserChats())) {
        if (chat.type == Chat::directType && chat.peer)
            directs.append(chat);
    }
    ASSERT_FALSE(directs.isEmpty());
    const Chat existing = directs.first();
    const qint64 peer = existing.peer->id;
    const qint64 me = awaitTask(api->getCurrentUser()).id;
    const int chatsBefore = int(awaitTask(api->getUserChats()).size());
    EXPECT_EQ(awaitTask(api->startDirectChat(peer)).id, existing.id);
    EXPECT_EQ(awaitTask(api->getUserChats()).size(), chatsBefore) << "no chat was added";

    // The other side leaves it and writes to the demo user again: still that chat, with both in it.
    ASSERT_TRUE(existing.peer->username.has_value());
    awaitTask(
        api->login(QStringLiteral("%1@demo.moxil.app").arg(*existing.peer->username), QStringLiteral("moxil-demo")));
    awaitTask(api->leaveChat(QString::number(existing.id)));
    const Chat again = awaitTask(api->startDirectChat(me));
    EXPECT_EQ(again.id, existing.id);
    EXPECT_EQ(again.peer ? again.peer->id : 0, me);

    awaitTask(api->login(QStringLiteral("demo@moxil.app"), QStringLiteral("moxil-demo")));
    const QList<Chat> withPeer = directChatsWith(*api, peer);
    ASSERT_EQ(withPeer.size(), 1);
    EXPECT_EQ(withPeer.first().id, existing.id);
    EXPECT_EQ(withPeer.first().memberCount, 2);
}

} // namespace
} // namespace moxil
