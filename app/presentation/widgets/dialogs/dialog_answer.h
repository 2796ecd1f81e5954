#pragma once

// The answer of a dialog, awaited by the coroutine that opened it. The dialog's widgets are deleted as it
// closes, often before a queued resumption would reach them, so the awaiting side keeps this small object
// of its own and the dialog hands its answer over to it.

#include <QObject>

#include <QCoroTask>

namespace moxil {

class DialogAnswer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The first answer wins; later ones are ignored.
    void answer(bool value);
    // Completes with the answer; must be awaited before the answer is given.
    QCoro::Task<bool> wait();

signals:
    void answered(bool value);

private:
    bool m_answered = false;
};

} // namespace moxil
