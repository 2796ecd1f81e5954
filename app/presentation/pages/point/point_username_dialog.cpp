/*
 * Shows the point username dialog on a shared dialog frame and drives it through the
 * PointEditBloc. The field filters its text as it is edited. Submitting puts the dialog into a
 * busy state and sends ChangePointUsernameEvent. The bloc's usernameChanged or
 * usernameChangeFailed signal ends the wait. Success dismisses the overlay. Funds or verification
 * failures dismiss it and pass the text to showPaidActionDialog on the page. Other failures
 * re-enable the dialog and show the mapped text under the field.
 */
#include "presentation/pages/point/point_username_dialog.h"

#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point_edit/point_edit_bloc.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

QString mappedUsernameError(const QString &text)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // usernameError classifies the failure text. Known kinds become localized messages, while
    // AsSent falls out of the switch and the text is shown unchanged.
    switch (pointedit::usernameError(text)) {
    case pointedit::UsernameError::Taken:
        return l10n.usernameTaken();
    case pointedit::UsernameError::ReservedFormat:
        return l10n.usernameReservedFormat();
    case pointedit::UsernameError::InvalidChars:
        return l10n.usernameInvalidChars();
    case pointedit::UsernameError::AsSent:
        break;
    }
    return text;
}

} // namespace

ModalOverlay *showPointUsernameDialog(QWidget *context, PointEditBloc *bloc)
{
    if (!context || !bloc)
        return nullptr;
    const AppLocalizations l10n = AppLocalizations::of();
    const DialogFrame frame
        = makeDialogFrame(context, QStringLiteral("pointUsernameDialog"), l10n.pointUsernameChange());
    ModalOverlay *overlay = frame.overlay;
    DialogCard *card = frame.card;
    QVBoxLayout *layout = frame.layout;

    auto *fieldRow = new QHBoxLayout;
    auto *at = new QLabel(QStringLiteral("@"), card);
    fieldRow->addWidget(at);
    auto *field = new QLineEdit(card);
    field->setObjectName(QStringLiteral("pointUsernameField"));
    field->setPlaceholderText(l10n.pointUsernameHint());
    // Kept left to right so the "@" prefix and the username keep their order in right-to-left
    // layouts.
    field->setLayoutDirection(Qt::LeftToRight);
    fieldRow->addWidget(field, 1);
    layout->addLayout(fieldRow);
    // Only the allowed characters are taken, typed or pasted.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString filtered = pointedit::filterUsername(text);
        if (filtered == text)
            return;
        // The cursor moves back by the number of characters removed before it. For example, if
        // filterUsername drops "-" from "ab-c" with the cursor at 3 (after "-"), the prefix "ab-"
        // loses one character, so the cursor lands at 2 in "abc".
        const int cursor = field->cursorPosition()
            - int(text.left(field->cursorPosition()).size()
                - pointedit::filterUsername(text.left(field->cursorPosition())).size());
        field->setText(filtered);
        field->setCursorPosition(std::max(0, cursor));
    });

    auto *error = new QLabel(card);
    error->setObjectName(QStringLiteral("pointUsernameError"));
    error->setWordWrap(true);
    error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(AppTheme::current().error.name()));
    error->hide();
    layout->addWidget(error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(l10n.cancel(), card);
    cancel->setObjectName(QStringLiteral("pointUsernameCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(cancel);
    auto *confirm = new QPushButton(l10n.confirm(), card);
    confirm->setObjectName(QStringLiteral("pointUsernameConfirm"));
    confirm->setDefault(true); // Enter
    auto *confirmLayout = new QHBoxLayout(confirm);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    auto *spinner = new ProgressIndicator(confirm, 16, 2);
    spinner->followParentText(); // the button's label colour, as the button shows it now
    spinner->hide();
    confirmLayout->addWidget(spinner, 0, Qt::AlignCenter);
    buttons->addWidget(confirm);
    layout->addLayout(buttons);

    QPointer<ModalOverlay> guard(overlay);
    QPointer<QWidget> page(context);
    // Busy disables both buttons, swaps the label for the spinner and makes the overlay not
    // dismissible, so no second request or dismissal starts while one is pending. The label is
    // read again through of(), so it follows the current language.
    const auto setBusy = [=](bool busy) {
        cancel->setEnabled(!busy);
        confirm->setEnabled(!busy);
        spinner->setVisible(busy);
        confirm->setText(busy ? QString() : AppLocalizations::of().confirm());
        overlay->setDismissible(!busy);
    };
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->dismiss();
    });
    const auto submit = [=] {
        const QString text = field->text().trimmed();
        // An empty trimmed text sends nothing. A disabled Confirm means a request is already out.
        // The field stays enabled while busy, so this check is what stops Enter in the field from
        // sending twice.
        if (text.isEmpty() || !confirm->isEnabled())
            return;
        setBusy(true);
        error->hide();
        bloc->add(ChangePointUsernameEvent { text });
    };
    QObject::connect(confirm, &QPushButton::clicked, overlay, submit);
    QObject::connect(field, &QLineEdit::returnPressed, overlay, submit);
    // With the overlay as the context object, these handlers are disconnected when the overlay is
    // destroyed.
    QObject::connect(bloc, &PointEditBloc::usernameChanged, overlay, [guard] {
        if (guard)
            guard->dismiss();
    });
    QObject::connect(bloc, &PointEditBloc::usernameChangeFailed, overlay, [=](const QString &text) {
        if (!guard)
            return;
        // The page is checked as well as the overlay, since it can be gone by the time the answer
        // arrives.
        if (isInsufficientFundsError(text) || isEmailNotVerifiedError(text)) {
            guard->dismiss();
            if (page)
                showPaidActionDialog(page, text);
            return;
        }
        // Leaves the busy state so the user can edit the name and confirm again.
        setBusy(false);
        error->setText(mappedUsernameError(text));
        error->show();
    });

    frame.open();
    // Focus moves to the field after the frame opens, so typing starts at once.
    field->setFocus();
    return overlay;
}

} // namespace moxil
