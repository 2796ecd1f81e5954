#include "presentation/widgets/dialogs/alert_dialog.h"

#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kCornerRadius = 28;

// The card: the window colour with rounded corners.
class AlertCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette().color(QPalette::Window));
        painter.drawRoundedRect(rect(), kCornerRadius, kCornerRadius);
    }
};

} // namespace

ModalOverlay *showAlertDialog(QWidget *context, const QString &objectName, const QString &title,
                              const QString &message, std::vector<AlertAction> actions)
{
    if (!context)
        return nullptr;
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(40, 24);
    overlay->setMaxWidth(560);

    auto *card = new AlertCard();
    card->setObjectName(objectName);
    card->setPalette(context->palette());
    card->setMinimumWidth(280);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);

    auto *titleLabel = new QLabel(title, card);
    titleLabel->setObjectName(QStringLiteral("dialogTitle"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    layout->addWidget(titleLabel);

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
    for (AlertAction &action : actions) {
        auto *button = new QPushButton(action.label, card);
        button->setObjectName(action.objectName);
        button->setCursor(Qt::PointingHandCursor);
        // The theme's filled button, or its text button.
        if (action.kind == AlertAction::Kind::Text)
            button->setProperty("variant", QStringLiteral("text"));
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

    overlay->setContent(card);
    overlay->open();
    return overlay;
}

} // namespace moxil
