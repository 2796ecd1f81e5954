#include "presentation/widgets/dialogs/alert_dialog.h"

#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace moxil {

ModalOverlay *showAlertDialog(QWidget *context, const QString &objectName, const QString &title,
                              const QString &message, std::vector<AlertAction> actions)
{
    if (!context)
        return nullptr;
    const DialogFrame frame = makeDialogFrame(context, objectName, title, { 560, 280, 40 });
    ModalOverlay *overlay = frame.overlay;
    DialogCard *card = frame.card;
    QVBoxLayout *layout = frame.layout;
    // An alert is airier than the other dialogs.
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *messageLabel = new QLabel(message, card);
    messageLabel->setObjectName(QStringLiteral("dialogMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;")
                                    .arg(context->palette().color(QPalette::PlaceholderText).name()));
    layout->addWidget(messageLabel);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch();
    QPointer<ModalOverlay> guard(overlay);
    // Enter presses the raised action, or else the last one that is not destructive: what cannot be undone
    // takes a deliberate choice (Tab to it, or a click), never a stray Enter.
    std::optional<std::size_t> defaultAction;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (actions[i].kind == AlertAction::Kind::Raised) {
            defaultAction = i;
            break;
        }
        if (actions[i].kind == AlertAction::Kind::Text)
            defaultAction = i;
    }
    for (std::size_t i = 0; i < actions.size(); ++i) {
        AlertAction &action = actions[i];
        auto *button = new QPushButton(action.label, card);
        button->setObjectName(action.objectName);
        button->setDefault(i == defaultAction);
        button->setCursor(Qt::PointingHandCursor);
        // The theme's filled button, its text button, or their red forms.
        switch (action.kind) {
        case AlertAction::Kind::Text:
            button->setProperty("variant", QStringLiteral("text"));
            break;
        case AlertAction::Kind::Raised:
            break;
        case AlertAction::Kind::Destructive:
            button->setProperty("variant", QStringLiteral("destructive"));
            break;
        case AlertAction::Kind::DestructiveText:
            button->setProperty("variant", QStringLiteral("destructiveText"));
            break;
        }
        if (action.destructive())
            markNoLanding(button); // nor does the dialog's first focus land on it
        buttons->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, overlay, [guard, onPressed = std::move(action.onPressed)] {
            if (!guard || guard->isDismissed())
                return;
            guard->dismiss();
            if (onPressed)
                onPressed();
        });
    }
    layout->addSpacing(8);
    layout->addLayout(buttons);

    frame.open();
    return overlay;
}

} // namespace moxil
