// Network replies are released from the event loop, never inside one of their own signals. The coroutine that a
// reply's `finished` resumes runs to its end inside that signal, and Qt goes on using the reply once the
// handler returns (an aborted reply even emits another signal after `finished`): a reply deleted there crashed
// the client now and then, most often on a reply larger than the cap.

#include "fixed_answer_server.h"
#include "operations_test_support.h"

#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/reply_size_limit.h"
#include "data/repositories/search_repository_impl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <functional>
#include <memory>

using namespace moxil;
using namespace moxil::test;
using nlohmann::json;

namespace {

// Watches the network replies of the process: counts those destroyed while one of their own events is being
// handled (Qt's network thread reaches a reply through queued calls, inside which the reply emits its signals).
class ReplyDeletionWatch : public QObject {
public:
    ReplyDeletionWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ReplyDeletionWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    int repliesSeen() const { return m_seen; }
    int repliesGone() const { return m_gone; }
    int deletedInsideTheirEvents() const { return m_deletedInside; }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() != QEvent::MetaCall || !qobject_cast<QNetworkReply *>(receiver))
            return false;
        if (!receiver->property(watchedProperty).toBool()) {
            receiver->setProperty(watchedProperty, true);
            ++m_seen;
            connect(receiver, &QObject::destroyed, this, [this](QObject *gone) {
                ++m_gone;
                if (m_handling.contains(gone))
                    ++m_deletedInside;
            });
        }
        // Delivered here, so that the watch knows when its handling ends.
        m_handling.append(receiver);
        receiver->event(event);
        m_handling.removeLast();
        return true;
    }

private:
    static constexpr const char *watchedProperty = "replyDeletionWatched";
    QList<QObject *> m_handling;
    int m_seen = 0;
    int m_gone = 0;
    int m_deletedInside = 0;
};

class ReplyReleaseTest : public OperationsTest {
protected:
    static constexpr qint64 cap = 4096;
    const QByteArray tooLarge = "\"" + QByteArray(cap * 4, 'x') + "\"";
    const QByteArray unannouncedHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
};

} // namespace

// Every kind of request, each way it may end: its reply goes only once the signal it finished in has returned.
TEST_F(ReplyReleaseTest, NoReplyIsDeletedInsideItsOwnSignal)
{
    http->setMaxReplyBytes(cap);
    backend->reply("GET", QStringLiteral("/answered"), 200, json { { "ok", true } });
    backend->reply("POST", QStringLiteral("/sent-once"), 200, json::object());
    backend->reply("GET", QStringLiteral("/refused"), 404, json { { "error", "gone" } });
    backend->reply("GET", QStringLiteral("/announced"), Reply::raw(200, tooLarge, "application/json"));
    backend->reply("GET", QStringLiteral("/search"), 200, json::object());
    FixedAnswerServer unannounced(unannouncedHead + tooLarge);
    SearchRepositoryImpl search(api);
    const auto at = [this](const char *path) { return QUrl(backend->baseUrl() + QLatin1String(path)); };

    struct Case {
        const char *name;
        std::function<QCoro::Task<void>()> call;
        QString failure; // what the failure says, empty when the call succeeds
    };
    const auto request = [this](QByteArray method, QUrl url) -> QCoro::Task<void> {
        std::optional<nlohmann::ordered_json> body;
        if (method == "POST")
            body = nlohmann::ordered_json::object();
        co_await http->send(std::move(method), std::move(url), std::move(body));
    };
    const std::vector<Case> cases = {
        { "answered", [&] { return request("GET", at("/answered")); }, {} },
        { "sent at most once", [&] { return request("POST", at("/sent-once")); }, {} },
        { "refused with a status", [&] { return request("GET", at("/refused")); }, QStringLiteral("status 404") },
        { "announced larger than the cap", [&] { return request("GET", at("/announced")); },
            QStringLiteral("larger than 4096 bytes") },
        { "larger than the cap while reading", [&] { return request("GET", unannounced.url()); },
            QStringLiteral("larger than 4096 bytes") },
        { "universal search", [&]() -> QCoro::Task<void> { co_await search.search(QStringLiteral("cafe")); }, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReplyDeletionWatch watch;
        QString failure;
        try {
            wait(c.call());
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        EXPECT_EQ(failure.isEmpty(), c.failure.isEmpty()) << failure.toStdString();
        EXPECT_TRUE(failure.contains(c.failure)) << failure.toStdString();
        ASSERT_TRUE(eventually([&] { return watch.repliesSeen() > 0 && watch.repliesGone() == watch.repliesSeen(); }))
            << watch.repliesGone() << " of " << watch.repliesSeen() << " replies gone";
        EXPECT_EQ(watch.deletedInsideTheirEvents(), 0);
    }
}

// The cap's abort waits for the event loop: the signal that showed the size is handled to its end before the
// reply finishes, so whoever awaits the reply never runs on inside the cap's handler.
TEST_F(ReplyReleaseTest, TheCapStopsAReplyOnlyAfterTheSignalThatShowedTheSize)
{
    backend->reply("GET", QStringLiteral("/announced"), Reply::raw(200, tooLarge, "application/json"));
    FixedAnswerServer unannounced(unannouncedHead + tooLarge);
    const std::pair<const char *, QUrl> cases[] = {
        { "Content-Length", QUrl(backend->baseUrl() + QStringLiteral("/announced")) },
        { "bytes received", unannounced.url() },
    };
    for (const auto &[name, url] : cases) {
        SCOPED_TRACE(name);
        QNetworkAccessManager manager;
        const std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
        const ReplySizeLimit limit(*reply, cap);
        QStringList order;
        // Connected after the cap's own handlers, so each runs once the cap's handler of the same signal returned.
        const auto noteSize = [&] {
            if (limit.exceeded() && !order.contains(QLatin1String("size shown")))
                order.append(QStringLiteral("size shown"));
        };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), noteSize);
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), noteSize);
        QObject::connect(reply.get(), &QNetworkReply::finished, reply.get(),
            [&] { order.append(QStringLiteral("finished")); });
        ASSERT_TRUE(eventually([&] { return reply->isFinished(); }));
        EXPECT_TRUE(limit.exceeded());
        EXPECT_EQ(order.join(QLatin1String(", ")).toStdString(), "size shown, finished");
    }
}
