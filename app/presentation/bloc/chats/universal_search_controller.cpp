/*
 * Keeps the chats tab's search state and runs each query against the backend and the local message
 * cache at the same time. setQuery and retry bump m_generation, so a search still running for an
 * earlier call is ignored when it finishes. A query that is too short clears the results without
 * searching. runSearch waits for both sources, and a failure of either replaces the whole answer
 * with an error text. changed() is emitted after every state change.
 */
#include "presentation/bloc/chats/universal_search_controller.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "data/repositories/search_repository_impl.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QPointer>

namespace moxil {

UniversalSearchController::UniversalSearchController(BackendSearch backend, LocalSearch local, QObject *parent)
    : QObject(parent)
    , m_backend(std::move(backend))
    , m_local(std::move(local))
{
}

UniversalSearchController *UniversalSearchController::createDefault(QObject *parent)
{
    // The registry is asked for its services each time a search runs, not when the controller is
    // created.
    BackendSearch backend = [](QString query) -> QCoro::Task<SearchResultDto> {
        // A repository of its own per search, so the request is not shared with anything that may close.
        auto repository = std::make_shared<SearchRepositoryImpl>(sl.get<ApiDataSource>());
        co_return co_await repository->searchOrThrow(std::move(query));
    };
    LocalSearch local = [](QString query) -> QCoro::Task<QList<MessageSearchHit>> {
        std::shared_ptr<LocalDatabase> database = sl.get<LocalDatabase>();
        co_return co_await database->searchMessages(std::move(query));
    };
    return new UniversalSearchController(std::move(backend), std::move(local), parent);
}

void UniversalSearchController::setQuery(const QString &text)
{
    m_state.query = text;
    // Example: typing "ab" and then deleting back to "a" clears the state, and the search for "ab"
    // finishes with an older generation, so it cannot overwrite that state.
    ++m_generation; // whatever runs now answers an older query
    if (!m_state.showsResults()) {
        m_state.result.reset();
        m_state.running = false;
        m_state.messageHits.clear();
        m_state.error.reset();
        emit changed();
        return;
    }
    retry();
}

void UniversalSearchController::retry()
{
    if (!m_state.showsResults())
        return;
    // A retry takes its own generation, so rerunning the same query also supersedes the search
    // before it.
    const std::uint64_t generation = ++m_generation;
    m_state.running = true;
    m_state.error.reset();
    emit changed();
    // The task is not awaited here; its answer reaches the view only through m_state and
    // changed().
    startDetached(runSearch(m_state.query, generation), QStringLiteral("Universal search failed"));
}

QCoro::Task<void> UniversalSearchController::runSearch(QString query, std::uint64_t generation)
{
    QPointer<UniversalSearchController> alive(this);
    // Both start at once; tasks run eagerly up to their first wait.
    auto remote
        = [](BackendSearch search, QString q) -> QCoro::Task<std::pair<SearchResultDto, std::optional<QString>>> {
        // Each source's failure is turned into text inside its own task, so one failing source
        // never skips the wait for the other.
        try {
            co_return { co_await search(std::move(q)), std::nullopt };
        } catch (const std::exception &error) {
            co_return { SearchResultDto {}, failureText(error) };
        }
    }(m_backend, query);
    auto cached
        = [](LocalSearch search, QString q) -> QCoro::Task<std::pair<QList<MessageSearchHit>, std::optional<QString>>> {
        try {
            co_return { co_await search(std::move(q)), std::nullopt };
        } catch (const std::exception &error) {
            co_return { QList<MessageSearchHit> {}, failureText(error) };
        }
    }(m_local, query);
    // Awaited one after the other, but both have already started, so the total wait is that of the
    // slower source.
    auto [result, remoteError] = co_await std::move(remote);
    auto [hits, localError] = co_await std::move(cached);
    if (!alive || generation != m_generation)
        co_return; // a later query has taken over
    m_state.running = false;
    if (remoteError || localError) {
        // The backend's error wins when both fail, and no partial answer is kept.
        m_state.error = remoteError ? *remoteError : *localError;
        m_state.result.reset();
        m_state.messageHits.clear();
    } else {
        m_state.result = std::move(result);
        m_state.messageHits = std::move(hits);
    }
    emit changed();
}

} // namespace moxil
