/*
 * Builds the moderation form for one user of one chat. It holds a username field and one tile for
 * each action that moderationActions yields for the given ChatActions, and each tile opens a
 * dialog or confirmation that sends an event to the page's ChatModerationBloc. The bloc's state
 * only switches between spinner and form; its outcome signals become transient bars, and
 * messagesDeleted closes the page. On destruction the page emits ModerationResults::pageClosed
 * with its chat id and whether messages were deleted, which openChatModeration awaits to turn the
 * page's lifetime into a coroutine result.
 */
#include "presentation/pages/chat_admin/chat_moderation_page.h"

#include "core/di/provider.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/chat_moderation_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/route_extras.h"
#include "presentation/pages/chat_admin/admin_dialog.h"
#include "presentation/pages/chat_admin/admin_page_parts.h"
#include "presentation/pages/chat_admin/moderation_action_tile.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QCoroSignal>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    // Same fallback as the bans page: a default AppLocalizations when maybeOf yields none.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kDeepOrange(0xFF, 0x57, 0x22);
const QColor kRed(0xF4, 0x43, 0x36);

QLabel *sectionHeading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    return label;
}

} // namespace

ModerationResults *ModerationResults::instance()
{
    // A function-local static pointer that is never deleted. Its creation on first call is
    // thread-safe by C++ rules, and it stays valid for any page destructor that emits through it.
    static ModerationResults *results = new ModerationResults;
    return results;
}

ChatModerationPage::ChatModerationPage(
    QString chatId, ChatActions actions, std::optional<QString> targetUsername, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
    , m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("chatModerationPage"));
    setAutoFillBackground(true);
    m_bar = new PageAppBar(QString(), QStringLiteral("chatModeration"), this);

    m_stack = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new ProgressIndicator(m_spinnerPage);
    spinner->setObjectName(QStringLiteral("moderationSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("moderationForm"));
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(0);

    auto *userCard = new QFrame(m_form);
    userCard->setObjectName(QStringLiteral("moderationUserCard"));
    userCard->setStyleSheet(QStringLiteral("#moderationUserCard { border: 1px solid rgba(128, 128, 128, 0.3);"
                                           " border-radius: 12px; background: palette(base); }"));
    auto *cardLayout = new QVBoxLayout(userCard);
    cardLayout->setContentsMargins(16, 16, 16, 16);
    cardLayout->setSpacing(8);
    m_userHeading = sectionHeading(userCard);
    m_username = new UsernameField(QStringLiteral("moderationUsernameField"), userCard);
    m_username->setText(prefilledUsername(targetUsername));
    // Each edit passes through collapseDoubleAt; when that changes the text, the field is set
    // again and the cursor moved to the end. Setting it fires textChanged once more, and the loop
    // stops when collapseDoubleAt returns its input unchanged.
    connect(m_username->edit(), &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString collapsed = collapseDoubleAt(text);
        if (collapsed != text) {
            m_username->edit()->setText(collapsed);
            m_username->edit()->setCursorPosition(collapsed.size());
        }
    });
    cardLayout->addWidget(m_userHeading);
    cardLayout->addWidget(m_username);
    form->addWidget(userCard);
    form->addSpacing(16);
    m_actionsHeading = sectionHeading(m_form);
    form->addWidget(m_actionsHeading);
    form->addSpacing(8);

    // Tiles appear in the order moderationActions returns. A kind it omits leaves its pointer
    // null, which actionTiles and retranslate skip.
    for (const ModerationAction action : moderationActions(m_actions)) {
        ModerationActionTile *tile = nullptr;
        switch (action) {
        case ModerationAction::temporaryBlock:
            tile = m_tempBlock = new ModerationActionTile(QStringLiteral("pause_circle_outline"), kOrange, m_form);
            tile->setObjectName(QStringLiteral("actionTempBlock"));
            connect(tile, &QAbstractButton::clicked, this, [this] { showTempBlockDialog(); });
            break;
        case ModerationAction::deleteMessages:
            tile = m_deleteMessages = new ModerationActionTile(QStringLiteral("delete_sweep"), kDeepOrange, m_form);
            tile->setObjectName(QStringLiteral("actionDeleteMessages"));
            connect(tile, &QAbstractButton::clicked, this, [this] { confirmDeleteMessages(); });
            break;
        case ModerationAction::permanentBan:
            tile = m_permanentBan = new ModerationActionTile(QStringLiteral("block"), kRed, m_form);
            tile->setObjectName(QStringLiteral("actionPermanentBan"));
            connect(tile, &QAbstractButton::clicked, this, [this] { showPermanentBanDialog(); });
            break;
        }
        form->addWidget(tile);
        form->addSpacing(8);
    }
    form->addStretch(1);
    scroll->setWidget(m_form);
    m_stack->addWidget(m_spinnerPage);
    m_stack->addWidget(scroll);
    // The form shows at once; render switches to the spinner page only while the bloc is busy.
    m_stack->setCurrentWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    // Without an API there is no bloc. The dialogs still dismiss but send nothing, and render
    // keeps showing the form.
    if (std::shared_ptr<ApiDataSource> api = registryApi()) {
        m_bloc = std::make_unique<ChatModerationBloc>(m_chatId, std::move(api));
        ChatModerationBloc *bloc = m_bloc.get();
        connect(bloc, &BlocBase::stateChanged, this, &ChatModerationPage::render);
        connect(bloc, &ChatModerationBloc::usernameMissing, this,
            [this] { showTransientBar(this, texts().enterUsername()); });
        connect(bloc, &ChatModerationBloc::userNotFound, this,
            [this] { showTransientBar(this, texts().userNotFound(), { TransientBarKind::Error }); });
        connect(bloc, &ChatModerationBloc::bannedForHours, this,
            [this](qint64 hours) { showTransientBar(this, texts().bannedForHours(hours)); });
        connect(bloc, &ChatModerationBloc::bannedPermanently, this,
            [this] { showTransientBar(this, texts().bannedPermanently()); });
        connect(bloc, &ChatModerationBloc::actionFailed, this, [this](const QString &error) {
            showTransientBar(this, texts().errorWithMessage(error), { TransientBarKind::Error });
        });
        // Only deleting messages closes the page; ban outcomes arrive as bars and leave the form
        // open for a further action.
        connect(bloc, &ChatModerationBloc::messagesDeleted, this, &ChatModerationPage::closeWithResult);
    }
    retranslate();
}

ChatModerationPage::~ChatModerationPage()
{
    if (m_bloc)
        m_bloc->close();
    // Emitted on every destruction. An awaiting openChatModeration for this chat id therefore
    // completes, with false unless closeWithResult ran.
    emit ModerationResults::instance()->pageClosed(m_chatId, m_messagesDeleted);
}

QList<ModerationActionTile *> ChatModerationPage::actionTiles() const
{
    QList<ModerationActionTile *> tiles;
    // The order is fixed here (temporary block, delete, permanent ban), whatever order the tiles
    // were created in.
    for (ModerationActionTile *tile : { m_tempBlock, m_deleteMessages, m_permanentBan }) {
        if (tile)
            tiles.append(tile);
    }
    return tiles;
}

QString ChatModerationPage::usernameInput() const
{
    return m_username->text().trimmed();
}

void ChatModerationPage::render()
{
    // Having no bloc counts as not busy. Index 0 is the spinner page and 1 the scroll area, in the
    // order the constructor added them.
    const bool busy = m_bloc && m_bloc->state().busy;
    m_stack->setCurrentIndex(busy ? 0 : 1);
}

void ChatModerationPage::closeWithResult()
{
    // Set before closing, so the destructor's pageClosed carries true.
    m_messagesDeleted = true;
    closePage(this, true);
}

ModalOverlay *ChatModerationPage::showTempBlockDialog()
{
    // Each call opens a new dialog.
    AdminDialog dialog = openAdminDialog(this, QStringLiteral("tempBlockDialog"), kOrange);
    if (!dialog.overlay)
        return nullptr;
    auto *description = new QLabel(dialog.card);
    description->setWordWrap(true);
    // Hours range from 1 to 72 and start at 1.
    auto *hours = new HoursRow(1, 72, 1, dialog.card);
    auto *reason = new ReasonField(QStringLiteral("tempBlockReason"), dialog.card);
    dialog.body->addWidget(description);
    dialog.body->addSpacing(4);
    dialog.body->addWidget(hours);
    dialog.body->addWidget(reason);
    QLabel *title = dialog.title;
    QPushButton *cancel = dialog.cancel;
    QPushButton *confirm = dialog.confirm;
    keepTranslated(dialog.card, [=] {
        const AppLocalizations l10n = texts();
        title->setText(l10n.tempBanTitle());
        description->setText(l10n.tempBanDescription());
        reason->setLabel(l10n.reasonOptional());
        cancel->setText(l10n.cancel());
        confirm->setText(l10n.block());
    });
    QPointer<ModalOverlay> overlay = dialog.overlay;
    QPointer<ChatModerationPage> page(this);
    // Dismisses first, then sends. The username is read from the page when confirm is clicked, not
    // when the dialog opened, and a blank name is not checked here.
    connect(confirm, &QPushButton::clicked, dialog.card, [page, overlay, hours, reason] {
        if (overlay)
            overlay->dismiss();
        if (!page || !page->m_bloc)
            return; // the page went: nothing to block for
        page->m_bloc->add(TemporaryBlockEvent { page->usernameInput(), hours->hours(), reason->edit()->text() });
    });
    return dialog.overlay;
}

ModalOverlay *ChatModerationPage::showPermanentBanDialog()
{
    AdminDialog dialog = openAdminDialog(this, QStringLiteral("permanentBanDialog"), kRed, true);
    if (!dialog.overlay)
        return nullptr;
    auto *description = new QLabel(dialog.card);
    description->setWordWrap(true);
    auto *reason = new ReasonField(QStringLiteral("permanentBanReason"), dialog.card);
    dialog.body->addWidget(description);
    dialog.body->addSpacing(4);
    dialog.body->addWidget(reason);
    QLabel *title = dialog.title;
    QPushButton *cancel = dialog.cancel;
    QPushButton *confirm = dialog.confirm;
    keepTranslated(dialog.card, [=] {
        const AppLocalizations l10n = texts();
        title->setText(l10n.permanentBanTitle());
        description->setText(l10n.permanentBanDescription());
        reason->setLabel(l10n.reasonOptional());
        cancel->setText(l10n.cancel());
        confirm->setText(l10n.block());
    });
    QPointer<ModalOverlay> overlay = dialog.overlay;
    QPointer<ChatModerationPage> page(this);
    connect(confirm, &QPushButton::clicked, dialog.card, [page, overlay, reason] {
        if (overlay)
            overlay->dismiss();
        if (!page || !page->m_bloc)
            return;
        page->m_bloc->add(PermanentBanEvent { page->usernameInput(), reason->edit()->text() });
    });
    return dialog.overlay;
}

ModalOverlay *ChatModerationPage::confirmDeleteMessages()
{
    // Unlike the block dialogs, the name is checked here and captured now. The deletion then
    // targets the name shown in the confirmation, even if the field changes while it is open.
    const QString username = usernameInput();
    const AppLocalizations l10n = texts();
    if (username.isEmpty()) {
        showTransientBar(this, l10n.enterUsername());
        return nullptr;
    }
    QPointer<ChatModerationPage> alive(this);
    std::vector<AlertAction> actions;
    actions.push_back({ QStringLiteral("dialogCancel"), l10n.cancel(), AlertAction::Kind::Text, {} });
    // Only the confirm action sends; cancelling has no callback.
    actions.push_back({ QStringLiteral("dialogConfirm"), l10n.delete_(), AlertAction::Kind::Destructive, [alive, username] {
                           if (alive && alive->m_bloc)
                               alive->m_bloc->add(DeleteUserMessagesEvent { username });
                       } });
    return showAlertDialog(this, QStringLiteral("deleteMessagesDialog"), l10n.deleteAllMessages(),
        l10n.deleteAllMessagesConfirm(username), std::move(actions));
}

void ChatModerationPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatModerationPage::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.moderation());
    m_userHeading->setText(l10n.userSectionTitle());
    m_actionsHeading->setText(l10n.actionsSectionTitle());
    // Tiles left null by the rights get no texts.
    if (m_tempBlock)
        m_tempBlock->setTexts(l10n.tempBanTitle(), l10n.tempBanSubtitle());
    if (m_deleteMessages)
        m_deleteMessages->setTexts(l10n.deleteAllMessages(), l10n.deleteMessagesSubtitle());
    if (m_permanentBan)
        m_permanentBan->setTexts(l10n.permanentBanTitle(), l10n.permanentBanSubtitle());
}

QCoro::Task<bool> openChatModeration(
    QWidget *context, QString chatId, ChatActions actions, std::optional<QString> targetUsername)
{
    // The rights and the optional target travel in the route's extra; the chat id goes in the
    // route parameters.
    QVariantMap extra;
    extra.insert(QStringLiteral("actions"), QVariant::fromValue(actions));
    if (targetUsername)
        extra.insert(QStringLiteral("targetUsername"), *targetUsername);
    // The page announces its result as it goes, wherever it opened.
    openPage(context,
        { routerFor(context).namedLocation(QStringLiteral("chat-moderation"), { { QStringLiteral("chatId"), chatId } }),
            extra });
    // Waits on the shared pageClosed signal and skips closings for other chats. The first closing
    // for this chat id ends the task with its messagesDeleted flag, so another moderation page of
    // the same chat closing first would end it too.
    while (true) {
        const auto closed = co_await qCoro(ModerationResults::instance(), &ModerationResults::pageClosed);
        if (std::get<0>(closed) == chatId)
            co_return std::get<1>(closed);
    }
}

} // namespace moxil
