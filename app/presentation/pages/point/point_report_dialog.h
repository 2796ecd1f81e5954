#pragma once

// The report dialog of a point: one radio row per reason; "Report" stays disabled until a reason is chosen
// and hands its code to `onReport`. Cancel, Escape or a click outside close it without a result.

#include <QString>

#include <functional>

class QWidget;

namespace moxil {

class ModalOverlay;

// The reasons in the order shown, as (code, label) pairs in the current language.
QList<QPair<QString, QString>> pointReportReasons();

ModalOverlay *showPointReportDialog(QWidget *context, std::function<void(const QString &code)> onReport);

} // namespace moxil
