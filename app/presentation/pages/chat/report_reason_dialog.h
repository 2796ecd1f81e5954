#pragma once

// The dialog that asks why a message is reported: seven reasons as radio entries, "Cancel", and "Report"
// (red), which stays disabled until a reason is chosen and then hands its code to the callback.
//
// Object names: "reportReasonDialog", "reportReason_<code>", "reportCancel", "reportConfirm".

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace moxil {

class ModalOverlay;

// The reason codes, in the dialog's order.
const QStringList &reportReasonCodes();

ModalOverlay *showReportReasonDialog(QWidget *context, std::function<void(const QString &reason)> onReport);

} // namespace moxil
