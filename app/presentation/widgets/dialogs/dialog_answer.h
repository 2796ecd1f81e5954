#pragma once

// The answer of a dialog, awaited by the coroutine that opened it. The dialog's widgets are deleted as it
// closes, often before a queued resumption would reach them, so the awaiting side keeps this small object
// of its own and the dialog hands its answer over to it.

#include <QObject>

#include <QCoroTask>

#include <functional>

namespace moxil {

class DialogAnswer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The first answer wins; later ones are ignored.
    void answer(bool value);
    // Completes with the answer; must be awaited before the answer is given.
    QCoro::Task<bool> wait();
    // Answers `value()` when `dialog` is deleted before an answer came (its page or window going away), so
    // the awaiting side always resumes instead of staying suspended for the rest of the process.
    void answerWhenGone(
        QObject *dialog, std::function<bool()> value = [] { return false; });

signals:
    void answered(bool value);

private:
    bool m_answered = false;
};

} // namespace moxil
