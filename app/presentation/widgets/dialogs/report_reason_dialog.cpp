/*
 * Builds the report-reason dialog on a DialogFrame from makeDialogFrame: a scrolling list of radio
 * buttons, one per code from reportReasonCodes with its localized label, above a Cancel and a
 * Report button. Report starts disabled and is enabled by the first click on any radio. Pressing
 * it reads the checked radio's "code" property, dismisses the overlay and only then calls the
 * callback. The overlay is held through a QPointer, so both button handlers do nothing once it is
 * gone or already dismissed.
 */
#include "presentation/widgets/dialogs/report_reason_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

// The static list is built on the first call and returned by reference; its order is the order of
// the entries in the dialog.
const QStringList &reportReasonCodes()
{
    static const QStringList codes = { QStringLiteral("spam"), QStringLiteral("hate_speech"),
        QStringLiteral("pornography"), QStringLiteral("drugs"), QStringLiteral("violence"), QStringLiteral("scam"),
        QStringLiteral("terrorism") };
    return codes;
}

QList<QPair<QString, QString>> reportReasons()
{
    // With no localizations available, a default-constructed AppLocalizations supplies the labels.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    // Labels are paired with codes by index, so this list must keep the same length and order as
    // reportReasonCodes.
    const QStringList labels = { l10n.reportReasonSpam(), l10n.reportReasonHate(), l10n.reportReasonPornography(),
        l10n.reportReasonDrugs(), l10n.reportReasonViolence(), l10n.reportReasonScam(), l10n.reportReasonTerrorism() };
    QList<QPair<QString, QString>> reasons;
    for (qsizetype i = 0; i < reportReasonCodes().size(); ++i)
        reasons.append({ reportReasonCodes().at(i), labels.at(i) });
    return reasons;
}

ModalOverlay *showReportReasonDialog(QWidget *context, const QString &objectName, const QString &title,
    std::function<void(const QString &reason)> onReport)
{
    // Without a context there is no window to cover, so no dialog is made and nullptr is returned.
    if (!context)
        return nullptr;
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    const DialogFrame frame = makeDialogFrame(context, objectName, title, { 440, 280, 40 });
    // Caps the card at 90% of the window's height, so on a short window the scroll area takes what
    // does not fit.
    frame.overlay->setMaxHeightFactor(0.9);
    // The overlay deletes itself after dismiss, so the handlers below reach it only through this
    // guard.
    QPointer<ModalOverlay> guard(frame.overlay);
    DialogCard *card = frame.card;

    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Makes the viewport and the list widget transparent, so the card's background shows behind
    // the reasons.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    // Parented to the card so it lives as long as the buttons; being exclusive, it keeps at most
    // one reason checked.
    auto *group = new QButtonGroup(card);
    for (const auto &[code, label] : reportReasons()) {
        auto *radio = new QRadioButton(label, list);
        radio->setObjectName(QStringLiteral("reportReason_") + code);
        // The confirm handler reads the code back from this property, never from the translated
        // label.
        radio->setProperty("code", code);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setMinimumHeight(32);
        group->addButton(radio);
        listLayout->addWidget(radio);
    }
    scroll->setWidget(list);
    // Stretch factor 1 lets the list take the height left over by the title and the buttons.
    frame.layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(l10n.cancel(), card);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    auto *confirm = new QPushButton(l10n.report(), card);
    confirm->setObjectName(QStringLiteral("reportConfirm"));
    // A report cannot be taken back: like every red answer it is never pressed by Enter nor focused first.
    confirm->setProperty("variant", QStringLiteral("danger"));
    markNoLanding(confirm);
    confirm->setCursor(Qt::PointingHandCursor);
    confirm->setEnabled(false);
    buttons->addWidget(confirm);
    frame.layout->addLayout(buttons);

    // Clicking any radio enables Report, which stays enabled: a click cannot uncheck a button in
    // an exclusive group.
    QObject::connect(
        group, &QButtonGroup::buttonClicked, card, [confirm](QAbstractButton *) { confirm->setEnabled(true); });
    QObject::connect(cancel, &QPushButton::clicked, card, [guard] {
        if (guard && !guard->isDismissed())
            guard->dismiss();
    });
    QObject::connect(confirm, &QPushButton::clicked, card, [guard, group, onReport = std::move(onReport)] {
        QAbstractButton *checked = group->checkedButton();
        // The code is read before dismiss, and onReport runs only after the overlay is already
        // closing.
        if (!guard || guard->isDismissed() || !checked)
            return;
        const QString code = checked->property("code").toString();
        guard->dismiss();
        if (onReport)
            onReport(code);
    });

    // Shows the overlay and returns at once; the result arrives later through onReport.
    frame.open();
    return frame.overlay;
}

} // namespace moxil
