#pragma once

// The shared base of the event-driven state holders.
//
// A state holder is a QObject with add(Event), a current state() and the stateChanged() signal, which fires
// for every emitted state, also one equal in content to the one before (states have no value equality). Each
// event's handler is a coroutine started at once and not waited for, so a handler that waits for the network
// does not hold back the next event. After close() nothing more is emitted; handlers still running finish
// without effect. A handler that resumes after its holder was deleted must not touch it: handlers check
// `alive` (a QPointer to the holder) after every co_await.
//
// A concrete holder declares `using Event = std::variant<...>` and `using State = std::variant<...>`, derives
// from Bloc<State> and implements add(Event) by starting the matching handler with run().

#include "core/utils/background_task.h"

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <utility>

namespace moxil {

class BlocBase : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    bool isClosed() const { return m_closed; }
    // Stops emitting. Subclasses that follow streams also cut those connections here.
    virtual void close() { m_closed = true; }

signals:
    void stateChanged();

protected:
    // Starts one handler without waiting for it; a failure that escapes it is logged.
    void run(QCoro::Task<void> handler) { startDetached(std::move(handler), QStringLiteral("%1 handler failed").arg(QString::fromLatin1(metaObject()->className()))); }

    bool m_closed = false;
};

template<typename StateVariant>
class Bloc : public BlocBase {
public:
    using State = StateVariant;

    const State &state() const { return m_state; }

    template<typename S>
    bool is() const { return std::holds_alternative<S>(m_state); }

protected:
    explicit Bloc(State initial, QObject *parent = nullptr)
        : BlocBase(parent)
        , m_state(std::move(initial))
    {
    }

    void emitState(State state)
    {
        if (m_closed)
            return;
        m_state = std::move(state);
        emit stateChanged();
    }

private:
    State m_state;
};

} // namespace moxil
