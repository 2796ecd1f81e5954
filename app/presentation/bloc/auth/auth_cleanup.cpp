/*
 * Builds the real sign-out clean-up steps and the server-side session revoke. defaults() wraps the
 * local database wipe, the end-to-end store wipe and revokeCurrentSession. revokeCurrentSession
 * lists the token's sessions, picks the one flagged current and deletes it by id.
 */
#include "presentation/bloc/auth/auth_cleanup.h"

#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/reply_forms.h"
#include "data/datasources/signal/persistent_signal_store.h"
#include "data/local/local_database.h"

#include <memory>

namespace moxil {

AuthCleanup AuthCleanup::defaults()
{
    AuthCleanup cleanup;
    cleanup.clearLocalDatabase = [] { return LocalDatabase::instance().clearAll(); };
    cleanup.wipeSignalStore = [] { return PersistentSignalStore::wipe(); };
    cleanup.revokeSession = [](QString token) { return revokeCurrentSession(std::move(token)); };
    return cleanup;
}

QCoro::Task<void> AuthCleanup::revokeCurrentSession(QString token)
{
    // Kept in the frame: the client must outlive both requests.
    const auto client = std::make_shared<HttpClient>(QStringLiteral("the sign-out clean-up"));
    // One token authorises both the listing and the deletion.
    const HttpResponse sessions = co_await client->sendWithToken(token, "GET", ApiDataSource::url(QStringLiteral("/auth/sessions")));
    const nlohmann::json list = replyform::listOrEmpty(sessions.body);
    for (const nlohmann::json &session : list) {
        // is_object is checked first because nlohmann's value() throws on a non-object. Only an
        // entry whose is_current is exactly JSON true counts; a missing key yields null and is
        // skipped.
        if (!session.is_object() || session.value("is_current", nlohmann::json()) != true)
            continue;
        const nlohmann::json &id = session.value("id", nlohmann::json());
        if (!id.is_number_integer())
            throw FormatError(QStringLiteral("The current session has no integer id"));
        const QString path = QStringLiteral("/auth/sessions/") + ApiDataSource::segment(id.get<qint64>());
        co_await client->sendWithToken(token, "DELETE", ApiDataSource::url(path));
        // Only the first entry flagged current is revoked.
        co_return;
    }
    // Reached when no entry is flagged current, including an empty list, so the caller sees a
    // failure instead of a silent no-op.
    throw StateError(QStringLiteral("The backend lists no current session"));
}

} // namespace moxil
