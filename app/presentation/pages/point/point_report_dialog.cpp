/*
 * Builds the point report dialog inside a centred ModalOverlay: a DialogCard with a title, a
 * scrolling list of radio buttons made from pointReportReasons, and Cancel and Report buttons. The
 * radios share one QButtonGroup, which is exclusive by default. Each radio carries its reason code
 * in a "reasonCode" property, which the Report handler reads back from the checked button. Both
 * buttons close the dialog through a QPointer guard, so a handler does nothing once the overlay is
 * gone.
 */
#include "presentation/pages/point/point_report_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/dialog_card.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPair>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

QList<QPair<QString, QString>> pointReportReasons()
{
    // The labels are read once per call, so a dialog keeps the language that was current when it
    // was built.
    const AppLocalizations l10n = AppLocalizations::of();
    return { { QStringLiteral("spam"), l10n.reportReasonSpam() },
        { QStringLiteral("hate_speech"), l10n.reportReasonHate() },
        { QStringLiteral("pornography"), l10n.reportReasonPornography() },
        { QStringLiteral("drugs"), l10n.reportReasonDrugs() },
        { QStringLiteral("violence"), l10n.reportReasonViolence() },
        { QStringLiteral("scam"), l10n.reportReasonScam() },
        { QStringLiteral("terrorism"), l10n.reportReasonTerrorism() } };
}

ModalOverlay *showPointReportDialog(QWidget *context, std::function<void(const QString &code)> onReport)
{
    // Without a context no overlay is built, and the caller gets nullptr.
    if (!context)
        return nullptr;
    const AppLocalizations l10n = AppLocalizations::of();
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(40, 24);
    overlay->setMaxWidth(480);

    auto *card = new DialogCard();
    card->setObjectName(QStringLiteral("pointReportDialog"));
    card->setPalette(context->palette());
    card->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);

    auto *title = new QLabel(l10n.reportPoint(), card);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    layout->addWidget(title);

    auto *scroll = new QScrollArea(card);
    // widgetResizable lets the radio list take the scroll area's width. Stretch 1 below gives the
    // area the card's spare height, and longer lists scroll.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget(scroll);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    auto *group = new QButtonGroup(card);
    const auto reasons = pointReportReasons();
    for (const auto &[code, label] : reasons) {
        auto *radio = new QRadioButton(label, list);
        radio->setObjectName(QStringLiteral("reportReason_") + code);
        radio->setProperty("reasonCode", code);
        radio->setMinimumHeight(32);
        group->addButton(radio);
        rows->addWidget(radio);
    }
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    auto *cancel = new QPushButton(l10n.cancel(), card);
    cancel->setObjectName(QStringLiteral("reportCancelButton"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *report = new QPushButton(l10n.report(), card);
    report->setObjectName(QStringLiteral("reportSubmitButton"));
    report->setProperty("variant", QStringLiteral("text"));
    report->setStyleSheet(QStringLiteral("QPushButton:enabled { color: #E53935; }"));
    // Report is disabled until the first toggle. Clicking cannot uncheck a radio in an exclusive
    // group, so enabling it once is enough.
    report->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(report);
    layout->addLayout(buttons);

    // The QPointer becomes null when the overlay is deleted, so the lambdas below test it before
    // calling dismiss.
    QPointer<ModalOverlay> guard(overlay);
    QObject::connect(
        group, &QButtonGroup::buttonToggled, report, [report](QAbstractButton *, bool) { report->setEnabled(true); });
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->dismiss();
    });
    // With overlay as the context object, the slot is disconnected when the overlay is destroyed.
    QObject::connect(report, &QPushButton::clicked, overlay, [guard, group, onReport] {
        QAbstractButton *chosen = group->checkedButton();
        if (!guard || !chosen)
            return;
        const QString code = chosen->property("reasonCode").toString();
        // The code is read before dismiss, and the dialog closes before onReport runs, so the
        // callback never sees the dialog still open.
        guard->dismiss();
        if (onReport)
            onReport(code);
    });
    overlay->setContent(card);
    overlay->open();
    return overlay;
}

} // namespace moxil
