#pragma once

// Conversation tests against the fake backend: a chat (id 42) whose messages live in memory and are served
// in the backend's reply forms (pages newest first by offset, sending with a server id, a message's offset,
// reactions, pins, deletion, reports, the chat with the caller's rights), a real cache file and the real
// registry. A test can hook into a send request to act before its reply leaves (a socket copy arriving
// first) or make requests fail.

#include "core/db/database_paths.h"
#include "core/di/service_locator.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/shell/injection_container.h"
#include "presentation/widgets/transient_bar.h"
#include "support/backend_test.h"

#include <QDateTime>
#include <QLabel>
#include <QRegularExpressionMatch>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace moxil::test {

using nlohmann::json;

class FakeChat {
public:
    static constexpr qint64 chatId = 42;

    explicit FakeChat(FakeBackend &backend)
        : m_backend(backend)
    {
    }

    // Messages, oldest first; `sentAt` spaced one minute apart ending `minutesAgo` before now.
    void seed(int count, qint64 senderId, int minutesAgo = 5)
    {
        const QDateTime newest = QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo);
        for (int i = 0; i < count; ++i)
            add(senderId, QStringLiteral("message %1").arg(i), newest.addSecs(-60 * qint64(count - 1 - i)));
    }

    json &add(qint64 senderId, const QString &content, const QDateTime &sentAt)
    {
        json message = { { "id", std::to_string(nextId++) }, { "chat_id", chatId }, { "sender_id", senderId },
            { "content", content.toStdString() }, { "type", "text" }, { "is_pinned", false },
            { "sent_at", sentAt.toUTC().toString(Qt::ISODateWithMs).toStdString() },
            { "sender",
                { { "id", senderId }, { "name", senderId == 1 ? "Alice" : "Bob" },
                    { "username", senderId == 1 ? "alice" : "bob" } } },
            { "reactions", json::array() } };
        messages.append(message);
        return messages.last();
    }

    // The id of the message at `offset` from the newest.
    QString idAtOffset(int offset) const
    {
        return QString::fromStdString(messages.at(messages.size() - 1 - offset)["id"].get<std::string>());
    }

    json chatJson() const
    {
        return { { "id", chatId }, { "name", "Harbour" }, { "owner_id", 9 }, { "member_count", 4 },
            { "color", "#3366FF" }, { "type", type }, { "message_ttl_days", ttlDays },
            { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-02T00:00:00Z" },
            { "pinned_messages", pinned } };
    }

    void install()
    {
        m_backend.route(
            "GET", QStringLiteral("/messages/chat/%1").arg(chatId), [this](const RecordedRequest &r, const auto &) {
                if (failPages)
                    return Reply::json(500, { { "error", "pages are down" } });
                const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
                const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
                json page = json::array();
                for (qsizetype i = messages.size() - 1 - offset; i >= 0 && int(page.size()) < limit; --i)
                    page.push_back(messages[i]);
                return Reply::json(200, { { "data", page } });
            });
        m_backend.route("POST", QStringLiteral("/messages"), [this](const RecordedRequest &r, const auto &) {
            if (failSend)
                return Reply::json(500, { { "error", "send failed" } });
            json &stored = add(r.body.value("sender_id", qint64(1)),
                QString::fromStdString(r.body.value("content", std::string())), QDateTime::currentDateTimeUtc());
            sentContents << QString::fromStdString(stored["content"].get<std::string>());
            if (beforeSendReply)
                beforeSendReply(stored);
            return Reply::json(200, { { "data", stored } });
        });
        m_backend.route(
            "GET", QStringLiteral("/messages/(\\d+)/context"), [this](const RecordedRequest &, const auto &m) {
                for (qsizetype i = 0; i < messages.size(); ++i) {
                    if (messages[i]["id"] == m.captured(1).toStdString())
                        return Reply::json(200, { { "data", { { "offset", messages.size() - 1 - i } } } });
                }
                return Reply::json(404, { { "error", "Message not found" } });
            });
        m_backend.route("DELETE", QStringLiteral("/messages/(\\d+)"), [this](const RecordedRequest &, const auto &m) {
            messages.removeIf([&](const json &message) { return message["id"] == m.captured(1).toStdString(); });
            return Reply::json(200, { { "message", "OK" } });
        });
        m_backend.route(
            "POST", QStringLiteral("/messages/(\\d+)/report"), [this](const RecordedRequest &, const auto &) {
                return failReport ? Reply::json(500, { { "error", "report failed" } })
                                  : Reply::json(200, { { "message", "OK" } });
            });
        m_backend.route("GET", QStringLiteral("/chats/%1").arg(chatId), [this](const RecordedRequest &, const auto &) {
            return Reply::json(200, { { "data", { { "chat", chatJson() }, { "actions", actions } } } });
        });
    }

    QList<json> messages;
    qint64 nextId = 1000;
    bool failSend = false;
    bool failPages = false;
    bool failReport = false;
    QStringList sentContents;
    std::function<void(const json &stored)> beforeSendReply;
    json actions = { { "role", "member" }, { "can_write", true }, { "can_join", false }, { "user_id", 1 } };
    json pinned = json::array();
    int type = 0;
    int ttlDays = 1;

private:
    FakeBackend &m_backend;
};

// The real registry over a fresh cache file and the fake backend, signed in as the backend's known account.
class ChatBackendTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        AppLocalizations::load(QStringLiteral("en"));
        ASSERT_TRUE(dir.isValid());
        setDatabasesDirectory(dir.path());
        database = std::make_unique<LocalDatabase>();
        wait(database->init());
        sl.clear();
        registerServices(sl, *database);
        if (FakeBackend::Account *account = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail))) {
            userId = account->id;
            storeToken(backend->issueToken(account->id));
        }
        chat = std::make_unique<FakeChat>(*backend);
        chat->actions["user_id"] = userId;
        chat->install();
    }

    void TearDown() override
    {
        sl.clear();
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        database.reset();
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
        // The backend's routes call into the chat: it goes only once the backend is gone, since a request
        // still on its way during the waits above would reach it.
        chat.reset();
    }

    static QString barText(QWidget *context)
    {
        QWidget *bar = currentTransientBar(context);
        auto *label = bar ? bar->findChild<QLabel *>(QStringLiteral("transientBarText")) : nullptr;
        return label ? label->text() : QString();
    }

    QTemporaryDir dir;
    std::unique_ptr<LocalDatabase> database;
    std::unique_ptr<FakeChat> chat;
    qint64 userId = 1;
};

} // namespace moxil::test
