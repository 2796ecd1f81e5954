/*
 * Builds the shared dialog frame in two steps: makeDialogFrame creates the overlay, card, column
 * and title without showing anything, then open() hands the card to the overlay and shows it, so
 * rows added between the two calls are laid out before the first show.
 */
#include "presentation/widgets/dialogs/dialog_frame.h"

#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

void DialogFrame::open() const
{
    // The card must be set first: open() lays out the content and gives the focus to its first
    // useful control, which needs the card in place.
    overlay->setContent(card);
    overlay->open();
}

DialogFrame makeDialogFrame(
    QWidget *context, const QString &objectName, const QString &title, const DialogFrameSize &size)
{
    DialogFrame frame;
    frame.overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    frame.overlay->setInsets(size.horizontalInset, 24);
    frame.overlay->setMaxWidth(size.maxWidth);

    frame.card = new DialogCard();
    frame.card->setObjectName(objectName);
    // The card has no parent until the overlay takes it, so it gets the opener's palette here,
    // which its painted Window colour comes from.
    frame.card->setPalette(context->palette());
    frame.card->setMinimumWidth(size.minWidth);
    frame.layout = new QVBoxLayout(frame.card);
    frame.layout->setContentsMargins(24, 24, 24, 20);
    frame.layout->setSpacing(12);

    frame.title = new QLabel(title, frame.card);
    frame.title->setObjectName(QStringLiteral("dialogTitle"));
    frame.title->setTextFormat(Qt::PlainText);
    frame.title->setWordWrap(true);
    frame.title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    frame.layout->addWidget(frame.title);
    return frame;
}

} // namespace moxil
