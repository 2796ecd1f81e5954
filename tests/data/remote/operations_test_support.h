#pragma once

// What the operation tests share: a client over the fake backend, a check of what went over the wire, the
// failure catcher, and small valid objects for each entity the replies carry.

#include "data/datasources/remote/api_data_source.h"

#include "core/utils/errors.h"
#include "support/backend_test.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace moxil::test {

// One request as the backend should receive it. `query` lists the decoded items in their order; a null
// `body` means the request carried no body at all.
struct Wire {
    QByteArray method;
    QString path;
    QList<QPair<QString, QString>> query = {};
    nlohmann::ordered_json body = nullptr;
};

inline void expectWire(const RecordedRequest &request, const Wire &expected)
{
    EXPECT_EQ(request.method, expected.method);
    EXPECT_EQ(request.path, expected.path);
    EXPECT_EQ(request.query.queryItems(QUrl::FullyDecoded), expected.query);
    if (expected.body.is_null()) {
        EXPECT_TRUE(request.rawBody.isEmpty()) << request.rawBody.toStdString();
    } else {
        // ordered_json compares objects key by key in order, so this checks the key order too.
        EXPECT_EQ(request.body, expected.body) << "sent: " << request.body.dump() << "\nwanted: " << expected.body.dump();
    }
}

// A body with its keys in the order given.
inline nlohmann::ordered_json ordered(std::initializer_list<std::pair<const char *, nlohmann::ordered_json>> entries)
{
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    for (const auto &[key, value] : entries)
        body[key] = value;
    return body;
}

// One case of an area's wire table: the canned reply goes to the expected method and path.
struct WireCase {
    const char *name;
    std::function<QCoro::Task<void>(ApiDataSource &)> call;
    Wire wire;
    nlohmann::json reply = nlohmann::json::object();
};

class OperationsTest : public BackendTest {
protected:
    // Unlike QCoro::waitFor these also end when the task fails.
    template<typename T>
    static T wait(QCoro::Task<T> task)
    {
        return awaitTask(std::move(task));
    }
    static void wait(QCoro::Task<void> task) { awaitTask(std::move(task)); }

    // The exception a task fails with; a test failure when it succeeds or fails otherwise.
    template<typename E, typename T>
    static E failureOf(QCoro::Task<T> task)
    {
        try {
            awaitTask(std::move(task));
        } catch (const E &error) {
            return error;
        } catch (const std::exception &other) {
            ADD_FAILURE() << "failed with another error: " << other.what();
            throw;
        }
        ADD_FAILURE() << "did not fail";
        throw std::logic_error("no failure");
    }

    // Runs each case against its canned reply and checks the one request it sent.
    void runWireTable(const std::vector<WireCase> &cases)
    {
        for (const WireCase &c : cases) {
            SCOPED_TRACE(c.name);
            backend->clearRequests();
            backend->reply(c.wire.method, c.wire.path, 200, c.reply);
            try {
                awaitTask(c.call(*api));
            } catch (const std::exception &error) {
                ADD_FAILURE() << "failed: " << error.what();
                continue;
            }
            ASSERT_EQ(backend->requests().size(), 1);
            expectWire(backend->lastRequest(), c.wire);
        }
    }

    std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
    std::shared_ptr<ApiDataSource> api = std::make_shared<ApiDataSource>(http);
};

// `object` with `key` set to `value`.
inline nlohmann::json with(nlohmann::json object, const char *key, nlohmann::json value)
{
    object[key] = std::move(value);
    return object;
}

// Minimal valid objects as the backend sends them.
inline nlohmann::json chatJson(qint64 id)
{
    return {{"id", id}, {"name", "Chat " + std::to_string(id)}, {"owner_id", 1}};
}

inline nlohmann::json userJson(qint64 id)
{
    return {{"id", id},
            {"email", "user" + std::to_string(id) + "@example.com"},
            {"username", "user" + std::to_string(id)},
            {"created_at", "2030-01-01T00:00:00Z"},
            {"updated_at", "2030-01-02T00:00:00Z"}};
}

inline nlohmann::json pointJson(qint64 id)
{
    return {{"id", id},
            {"name", "Point " + std::to_string(id)},
            {"description", ""},
            {"latitude", 55.755},
            {"longitude", 37.615},
            {"chat_id", 7},
            {"owner_id", 1},
            {"created_at", "2030-01-01T00:00:00Z"},
            {"placed_at", "2030-01-01T00:00:00Z"}};
}

inline nlohmann::json messageJson(const std::string &id, const std::string &chatId = "7")
{
    return {{"id", id}, {"chat_id", chatId}, {"sender_id", 1}, {"content", "hi " + id}, {"sent_at", "2030-01-01T10:00:00Z"}};
}

inline nlohmann::json eventJson(qint64 id)
{
    return {{"id", id},
            {"title", "Event"},
            {"point_id", 3},
            {"creator_id", 1},
            {"reward_per_participant", 5},
            {"max_participants", 10},
            {"created_at", "2030-01-01T00:00:00Z"},
            {"starts_at", "2030-01-02T00:00:00Z"},
            {"ends_at", "2030-01-03T00:00:00Z"}};
}

inline nlohmann::json memberJson(qint64 userId)
{
    return {{"id", userId * 10}, {"chat_id", 7}, {"user_id", userId}, {"role", "admin"}, {"joined_at", "2030-01-01T00:00:00Z"}};
}

inline nlohmann::json walletJson()
{
    return {{"user_id", 1}, {"balance", 42}, {"updated_at", "2030-01-01T00:00:00Z"}};
}

inline nlohmann::json transactionJson(qint64 id)
{
    return {{"id", id}, {"user_id", 1}, {"amount", -3}, {"type", "square"}, {"timestamp", "2030-01-01T00:00:00Z"}};
}

inline nlohmann::json notificationJson(qint64 id)
{
    return {{"id", id}, {"type", "square_attack"}, {"is_read", false}, {"created_at", "2030-01-01T00:00:00Z"}};
}

} // namespace moxil::test
