/*
 * Builds and runs the username dialog: open() wraps a new dialog in a centred modal overlay and
 * focuses the field, confirm() starts _changeUsername as a detached task, and setBusy locks the
 * buttons and the overlay while it runs. The task's outcome decides whether the overlay is
 * dismissed, a shared dialog opens over the context, or the error label shows. Context and overlay
 * are held as guarded pointers, since either may be gone by the time the request returns.
 */
#include "presentation/pages/chat_info/username_dialog.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace moxil {

ChangeUsernameDialog *ChangeUsernameDialog::open(QWidget *context, std::int64_t chatId, OnChanged onChanged)
{
    // Without a context nothing is created and the caller gets null.
    if (!context)
        return nullptr;
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(40, 24);
    overlay->setMaxWidth(480);
    auto *dialog = new ChangeUsernameDialog(context, chatId, std::move(onChanged));
    // The overlay pointer is set before the overlay opens, so Cancel and setBusy can reach it; the
    // constructor leaves it empty.
    dialog->m_overlay = overlay;
    overlay->setContent(dialog);
    overlay->open();
    dialog->m_field->setFocus();
    return dialog;
}

ChangeUsernameDialog::ChangeUsernameDialog(QWidget *context, std::int64_t chatId, OnChanged onChanged)
    : m_context(context)
    , m_chatId(chatId)
    , m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("changeUsernameDialog"));
    setPalette(context->palette());
    setAutoFillBackground(false);
    setMinimumWidth(300);
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *title = new QLabel(l10n.pointUsernameChange(), this);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    layout->addWidget(title);

    auto *fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    auto *at = new QLabel(QStringLiteral("@"), this);
    fieldRow->addWidget(at);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("changeUsernameField"));
    m_field->setPlaceholderText(l10n.pointUsernameHint());
    // The validator lets only characters of the pattern into the field, so a typed space or hyphen
    // never appears; an empty field also matches.
    m_field->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_]*")), m_field));
    fieldRow->addWidget(m_field, 1);
    layout->addLayout(fieldRow);
    connect(m_field, &QLineEdit::returnPressed, this, &ChangeUsernameDialog::confirm);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("changeUsernameError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #D32F2F;"));
    m_error->hide();
    layout->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_cancel->setObjectName(QStringLiteral("changeUsernameCancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(m_cancel);
    m_confirm = new QPushButton(l10n.confirm(), this);
    m_confirm->setObjectName(QStringLiteral("changeUsernameConfirm"));
    m_confirm->setDefault(true); // Enter
    m_confirm->setMinimumWidth(96);
    // A layout inside the button centres the spinner on it while setBusy clears the label.
    auto *confirmLayout = new QHBoxLayout(m_confirm);
    confirmLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressIndicator(m_confirm, 16, 2);
    m_spinner->setObjectName(QStringLiteral("changeUsernameSpinner"));
    m_spinner->followParentText(); // the button's label colour, as the button shows it now
    m_spinner->hide();
    confirmLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    buttons->addWidget(m_confirm);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_overlay)
            m_overlay->dismiss();
    });
    connect(m_confirm, &QPushButton::clicked, this, &ChangeUsernameDialog::confirm);
}

void ChangeUsernameDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(rect(), 28, 28);
}

void ChangeUsernameDialog::confirm()
{
    // A second Enter or click while a request runs is ignored.
    if (m_busy)
        return;
    const QString username = m_field->text().trimmed();
    // An empty or all-whitespace name sends nothing and shows no error.
    if (username.isEmpty())
        return;
    m_error->clear();
    m_error->hide();
    setBusy(true);
    startDetached(_changeUsername(username), QStringLiteral("Changing a chat username"));
}

void ChangeUsernameDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_cancel->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
    m_spinner->setVisible(busy);
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    m_confirm->setText(busy ? QString() : l10n.confirm());
    // A change costs Tolvens: while it runs, Escape or a click beside the card must not close the dialog.
    if (m_overlay)
        m_overlay->setDismissible(!busy);
}

QCoro::Task<void> ChangeUsernameDialog::_changeUsername(QString username)
{
    // The dialog may be destroyed while the request is awaited, so no member is touched until this
    // guard shows it still exists.
    QPointer<ChangeUsernameDialog> alive(this);
    std::optional<Chat> updated;
    QString failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        updated = co_await api->updateChatUsername(QString::number(m_chatId), username);
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    // The context and the callback are taken into locals before dismiss(), and the callback is
    // called from those locals.
    QPointer<QWidget> context = m_context;
    if (updated) {
        OnChanged onChanged = m_onChanged;
        if (m_overlay)
            m_overlay->dismiss();
        if (context && onChanged)
            onChanged(*updated);
        co_return;
    }
    // Refusals for money or an unconfirmed e-mail close the dialog and open the matching shared
    // dialog, only if the context still exists.
    if (isInsufficientFundsError(failure) || isEmailNotVerifiedError(failure)) {
        const bool funds = isInsufficientFundsError(failure);
        if (m_overlay)
            m_overlay->dismiss();
        if (context) {
            if (funds)
                showInsufficientFundsDialog(context);
            else
                showEmailNotVerifiedDialog(context);
        }
        co_return;
    }
    // Any other failure unlocks the dialog and shows the mapped text under the field, keeping the
    // typed name so it can be corrected and sent again.
    setBusy(false);
    m_error->setText(usernameErrorText(failure));
    m_error->show();
}

} // namespace moxil
