/*
 * Turns a dialog's one boolean answer, or its deletion, into the answered signal that wait()
 * suspends on.
 */
#include "presentation/widgets/dialogs/dialog_answer.h"

#include <QCoroSignal>

namespace moxil {

void DialogAnswer::answer(bool value)
{
    if (m_answered)
        return;
    // Set before the emit, so an answer given again from a slot is ignored.
    m_answered = true;
    emit answered(value);
}

QCoro::Task<bool> DialogAnswer::wait()
{
    const bool value = co_await qCoro(this, &DialogAnswer::answered);
    co_return value;
}

void DialogAnswer::answerWhenGone(QObject *dialog, std::function<bool()> value)
{
    connect(dialog, &QObject::destroyed, this, [this, value = std::move(value)] { answer(value()); });
}

} // namespace moxil
