#pragma once

// The search state of the chats tab: the current query, whether a search runs, the backend's hits (chats,
// users, points), the cached messages that contain the query, and the failure of the last search.
//
// A query of at least two characters starts both searches at once and shows their joint answer. Only the
// answer to the current query is shown: each search takes a generation number, and an answer whose
// generation is no longer current (a newer query, or a shorter one that went back to the chat list) is
// dropped, whichever finishes first. A failure of either source is shown as the error with a retry, never
// as an empty answer.

#include "data/local/message_search_hit.h"
#include "domain/entities/search_result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace moxil {

struct UniversalSearchState {
    static constexpr int kMinQueryLength = 2;

    QString query;
    bool running = false;
    std::optional<SearchResultDto> result;
    QList<MessageSearchHit> messageHits;
    std::optional<QString> error;

    // The tab shows the results (or their spinner or error) instead of the chat list.
    bool showsResults() const { return query.size() >= kMinQueryLength; }
    bool hasHits() const
    {
        return !messageHits.isEmpty()
            || (result && (!result->chats.isEmpty() || !result->users.isEmpty() || !result->points.isEmpty()));
    }
};

class UniversalSearchController : public QObject {
    Q_OBJECT

public:
    using BackendSearch = std::function<QCoro::Task<SearchResultDto>(QString)>;
    using LocalSearch = std::function<QCoro::Task<QList<MessageSearchHit>>(QString)>;

    UniversalSearchController(BackendSearch backend, LocalSearch local, QObject *parent = nullptr);
    // Over the registry's REST client and local cache.
    static UniversalSearchController *createDefault(QObject *parent);

    const UniversalSearchState &state() const { return m_state; }

    // The (trimmed) text from the search bar.
    void setQuery(const QString &text);
    // Runs the current query again (the error view's retry).
    void retry();

signals:
    void changed();

private:
    QCoro::Task<void> runSearch(QString query, std::uint64_t generation);

    BackendSearch m_backend;
    LocalSearch m_local;
    UniversalSearchState m_state;
    std::uint64_t m_generation = 0;
};

} // namespace moxil
