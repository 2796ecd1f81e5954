#pragma once

// The part the administration lists' state holders (members, bans) share: the chat and REST client they work
// on, the list load, and the actions that report their end and reload the list after a success.
//
// Loads overlap freely; the last one started decides the list, and a failed load keeps the list shown beside
// its error. State is a struct with `bool loading` and `std::optional<QString> error` beside its list.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/chat_admin/failure_text.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <exception>
#include <memory>

namespace moxil {

class ApiDataSource;

template<typename State> class ChatAdminListBloc : public Bloc<State> {
public:
    const QString &chatId() const { return m_chatId; }

protected:
    ChatAdminListBloc(QString chatId, std::shared_ptr<ApiDataSource> api, QObject *parent)
        : Bloc<State>(State {}, parent)
        , m_chatId(std::move(chatId))
        , m_api(std::move(api))
    {
    }

    // Fills the state's `list` with what `fetch()` (a task of QList<Item>) brings.
    template<typename Item, typename Fetch> QCoro::Task<void> loadList(QList<Item> State::*list, Fetch fetch)
    {
        QPointer<QObject> alive(this);
        const std::uint64_t generation = ++m_loadGeneration;
        State loading = this->state();
        loading.loading = true;
        loading.error.reset();
        this->emitState(loading);

        State next;
        next.loading = false;
        try {
            QList<Item> items = co_await fetch();
            if (!alive)
                co_return;
            next.*list = std::move(items);
        } catch (const std::exception &error) {
            if (!alive)
                co_return;
            next.*list = this->state().*list;
            next.error = failureText(error);
        }
        if (generation != m_loadGeneration)
            co_return;
        this->emitState(next);
    }

    // Awaits `action()`; `finished(ok, error)` tells its end (error empty on success) unless the holder is
    // gone or closed, and a success then calls `reload()`.
    template<typename Action, typename Finished, typename Reload>
    QCoro::Task<void> runAction(Action action, Finished finished, Reload reload)
    {
        QPointer<QObject> alive(this);
        try {
            co_await action();
        } catch (const std::exception &error) {
            if (alive && !this->isClosed())
                finished(false, failureText(error));
            co_return;
        }
        if (!alive || this->isClosed())
            co_return;
        finished(true, QString());
        reload();
    }

    QString m_chatId;
    std::shared_ptr<ApiDataSource> m_api;

private:
    std::uint64_t m_loadGeneration = 0;
};

} // namespace moxil
