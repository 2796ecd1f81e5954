/*
 * Builds and opens the report-reason dialog inside a centred ModalOverlay: a DialogCard with a
 * title, a scrolling list of radio buttons (one per code from reportReasonCodes(), all in one
 * QButtonGroup), and Cancel and Report buttons. Each radio carries its code in a "code" property,
 * which the Report handler reads back from the group's checked button. Both button handlers reach
 * the overlay only through a QPointer and check isDismissed(), so a late click after the overlay
 * is gone or closing does nothing. The overlay is returned already open, or nullptr when there is
 * no context.
 */
#include "presentation/pages/chat/report_reason_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/dialog_card.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Maps a reason code to its localized label; any code not matched above, "terrorism" included,
// falls through to the terrorism text.
QString reasonText(const AppLocalizations &l10n, const QString &code)
{
    if (code == QStringLiteral("spam"))
        return l10n.reportReasonSpam();
    if (code == QStringLiteral("hate_speech"))
        return l10n.reportReasonHate();
    if (code == QStringLiteral("pornography"))
        return l10n.reportReasonPornography();
    if (code == QStringLiteral("drugs"))
        return l10n.reportReasonDrugs();
    if (code == QStringLiteral("violence"))
        return l10n.reportReasonViolence();
    if (code == QStringLiteral("scam"))
        return l10n.reportReasonScam();
    return l10n.reportReasonTerrorism();
}

} // namespace

const QStringList &reportReasonCodes()
{
    // A function-local static, built once on first call and handed out by reference; its order is
    // the order of the radio list.
    static const QStringList codes = { QStringLiteral("spam"), QStringLiteral("hate_speech"),
        QStringLiteral("pornography"), QStringLiteral("drugs"), QStringLiteral("violence"), QStringLiteral("scam"),
        QStringLiteral("terrorism") };
    return codes;
}

ModalOverlay *showReportReasonDialog(QWidget *context, std::function<void(const QString &reason)> onReport)
{
    if (!context)
        return nullptr;
    // Falls back to default-constructed localizations when none are available.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(40, 24);
    overlay->setMaxWidth(440);
    overlay->setMaxHeightFactor(0.9);
    // The guard turns null if the overlay is destroyed, so the lambdas below never touch a deleted
    // overlay.
    QPointer<ModalOverlay> guard(overlay);

    auto *card = new DialogCard();
    card->setObjectName(QStringLiteral("reportReasonDialog"));
    // The card takes the palette of the widget it opens over.
    card->setPalette(context->palette());
    card->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *title = new QLabel(l10n.report(), card);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    layout->addWidget(title);

    auto *scroll = new QScrollArea(card);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Clears the backgrounds of the scroll area and its viewport so the card shows through behind
    // the list.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(2);
    // QButtonGroup is exclusive by default, so checking one reason unchecks the one checked
    // before.
    auto *group = new QButtonGroup(card);
    for (const QString &code : reportReasonCodes()) {
        auto *radio = new QRadioButton(reasonText(l10n, code), list);
        radio->setObjectName(QStringLiteral("reportReason_") + code);
        // The code rides on the button itself, so the confirm handler never has to map a label
        // back to a code.
        radio->setProperty("code", code);
        radio->setCursor(Qt::PointingHandCursor);
        radio->setMinimumHeight(32);
        group->addButton(radio);
        listLayout->addWidget(radio);
    }
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(l10n.cancel(), card);
    cancel->setObjectName(QStringLiteral("reportCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    auto *confirm = new QPushButton(l10n.report(), card);
    confirm->setObjectName(QStringLiteral("reportConfirm"));
    confirm->setProperty("variant", QStringLiteral("danger"));
    confirm->setCursor(Qt::PointingHandCursor);
    // Starts disabled because the group starts with nothing checked.
    confirm->setEnabled(false);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    // Any click on a reason enables Report; nothing disables it again, since a click in an
    // exclusive group cannot leave it empty.
    QObject::connect(
        group, &QButtonGroup::buttonClicked, card, [confirm](QAbstractButton *) { confirm->setEnabled(true); });
    QObject::connect(cancel, &QPushButton::clicked, card, [guard] {
        if (guard && !guard->isDismissed())
            guard->dismiss();
    });
    // onReport is moved into the lambda, leaving the parameter empty after the connect.
    QObject::connect(confirm, &QPushButton::clicked, card, [guard, group, onReport = std::move(onReport)] {
        QAbstractButton *checked = group->checkedButton();
        // Does nothing if the overlay is gone, already closing, or no reason is checked.
        if (!guard || guard->isDismissed() || !checked)
            return;
        // The code is read before dismiss(), and the callback runs only after the dialog has been
        // dismissed.
        const QString code = checked->property("code").toString();
        guard->dismiss();
        if (onReport)
            onReport(code);
    });

    // The card is handed to the overlay before it opens.
    overlay->setContent(card);
    overlay->open();
    return overlay;
}

} // namespace moxil
