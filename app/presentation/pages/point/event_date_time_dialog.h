#pragma once

// The event form's picker of a moment: a calendar limited to today .. a year from now and the time of day,
// in one dialog. OK hands the chosen local date and time (seconds 0) to `onPicked`; Cancel, Escape or a click
// outside change nothing.

#include <QDateTime>

#include <functional>

class QWidget;

namespace moxil {

class ModalOverlay;

ModalOverlay *showEventDateTimeDialog(QWidget *context, const QString &title, const QDateTime &initial,
    const QDate &first, const QDate &last, std::function<void(const QDateTime &picked)> onPicked);

} // namespace moxil
