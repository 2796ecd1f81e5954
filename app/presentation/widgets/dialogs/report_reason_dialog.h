#pragma once

// The dialog that asks why something (a message, a point) is reported: seven reasons as radio entries,
// "Cancel", and "Report" (red), which stays disabled until a reason is chosen and then hands its code to the
// callback. Cancel, Escape or a click outside close it without a result.
//
// Object names: the card's as given, "reportReason_<code>", "reportCancel", "reportConfirm".

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace moxil {

class ModalOverlay;

// The reason codes, in the dialog's order.
const QStringList &reportReasonCodes();
// The reasons in the dialog's order, as (code, label) pairs in the current language.
QList<QPair<QString, QString>> reportReasons();

ModalOverlay *showReportReasonDialog(QWidget *context, const QString &objectName, const QString &title,
    std::function<void(const QString &reason)> onReport);

} // namespace moxil
