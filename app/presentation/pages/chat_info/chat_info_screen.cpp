/*
 * A chat information page driven by a ChatInfoBloc. The constructor builds an app bar with a
 * hidden edit button and a stack of spinner, error and content pages, and render picks one of
 * those pages from the bloc's state on every stateChanged. ChatInfoContent only emits signals; the
 * screen turns them into navigation, dialogs, or coroutines that call ApiDataSource and
 * LocalDatabase taken from the service locator. The leave and clear flags and the notifications
 * override live on the screen, and render reapplies them to the content so that a reload keeps
 * them. After an await, each coroutine checks a QPointer before touching the screen, because the
 * widget can be destroyed while a request runs.
 */
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "core/utils/log_categories.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_info/chat_info_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/route_extras.h"
#include "presentation/pages/chat_info/chat_info_content.h"
#include "presentation/pages/chat_info/chat_info_navigation.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/pages/chat_info/chat_ttl_settings_page.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Falls back to a default-constructed AppLocalizations when none is available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// The numeric id as decimal text. Routes opened from a loaded chat use this value, not the key the
// page was opened with.
QString idText(const Chat &chat)
{
    return QString::number(chat.id);
}

} // namespace

ChatInfoScreen::ChatInfoScreen(QString chatId, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("chatInfoScreen"));
    setAutoFillBackground(true);

    m_bar = new PageAppBar(QString(), QStringLiteral("chatInfo"), this);
    m_edit = new QToolButton(m_bar);
    m_edit->setObjectName(QStringLiteral("chatInfoEditButton"));
    m_edit->setIcon(materialIcon(QStringLiteral("edit")));
    m_edit->setIconSize(QSize(24, 24));
    m_edit->setCursor(Qt::PointingHandCursor);
    // Stays hidden until render finds the edit gate open for a loaded chat.
    m_edit->hide();
    m_bar->addAction(m_edit);
    connect(m_edit, &QToolButton::clicked, this, &ChatInfoScreen::openEdit);

    // The stack holds the spinner, error and content pages; render switches between them.
    m_stack = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new ProgressIndicator(m_spinnerPage);
    spinner->setObjectName(QStringLiteral("chatInfoSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);

    m_errorPage = new QWidget(m_stack);
    m_errorPage->setObjectName(QStringLiteral("chatInfoError"));
    auto *errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->addStretch(1);
    auto *errorIcon = new QLabel(m_errorPage);
    errorIcon->setPixmap(materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 64, 2.0));
    errorLayout->addWidget(errorIcon, 0, Qt::AlignHCenter);
    errorLayout->addSpacing(16);
    m_errorMessage = new QLabel(m_errorPage);
    m_errorMessage->setObjectName(QStringLiteral("chatInfoErrorMessage"));
    m_errorMessage->setTextFormat(Qt::PlainText);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorMessage);
    errorLayout->addSpacing(16);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("chatInfoRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    connect(m_retry, &QPushButton::clicked, this, &ChatInfoScreen::reload);
    m_stack->addWidget(m_errorPage);

    m_content = new ChatInfoContent(m_stack);
    m_stack->addWidget(m_content);
    connect(m_content, &ChatInfoContent::linkClicked, this, &ChatInfoScreen::copyLink);
    connect(m_content, &ChatInfoContent::inviteClicked, this, &ChatInfoScreen::openInvite);
    // The toggle runs as a detached task under the given description.
    connect(m_content, &ChatInfoContent::notificationsToggled, this,
        [this](bool on) { startDetached(_toggleNotifications(on), QStringLiteral("Chat notifications switch")); });
    connect(m_content, &ChatInfoContent::leaveClicked, this, &ChatInfoScreen::confirmLeave);
    connect(m_content, &ChatInfoContent::territoryClicked, this, &ChatInfoScreen::openTerritory);
    connect(m_content, &ChatInfoContent::rolesClicked, this, &ChatInfoScreen::openRoles);
    connect(m_content, &ChatInfoContent::bansClicked, this, &ChatInfoScreen::openBans);
    connect(m_content, &ChatInfoContent::clearHistoryClicked, this, &ChatInfoScreen::confirmClearHistory);
    connect(m_content, &ChatInfoContent::lifetimeClicked, this, &ChatInfoScreen::openLifetime);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    // A change announced for this chat reloads the page. It matches the loaded chat's numeric id,
    // or, before any load, the opening key when that key is the id in decimal. For example, a page
    // opened by username and not yet loaded ignores chatChanged(42).
    connect(ChatInfoNotifier::instance(), &ChatInfoNotifier::chatChanged, this, [this](std::int64_t chatId) {
        const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
        if ((loaded && loaded->chat.id == chatId) || m_chatId == QString::number(chatId))
            reload();
    });

    // Without a bloc the screen stays on the spinner: render sees the initial state, and reload
    // does nothing.
    try {
        m_bloc = ChatInfoBloc::fromServiceLocator();
        connect(m_bloc.get(), &BlocBase::stateChanged, this, &ChatInfoScreen::render);
    } catch (const std::exception &error) {
        // Only a registry without the chat services (a misconfigured build or test) gets here.
        qWarning() << "ChatInfoScreen: no chat services:" << error.what();
    }
    // Texts are set first, then render shows the spinner for the initial state, then reload asks
    // the bloc to load.
    retranslate();
    render();
    reload();
}

ChatInfoScreen::~ChatInfoScreen()
{
    // Closes the bloc before the unique_ptr member destroys it, which happens after this body.
    if (m_bloc)
        m_bloc->close();
}

void ChatInfoScreen::reload()
{
    if (m_bloc)
        m_bloc->add(LoadChatInfoEvent { m_chatId });
}

void ChatInfoScreen::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatInfoScreen::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.chatInfoTitle());
    m_edit->setToolTip(l10n.edit());
    m_retry->setText(l10n.retry());
}

void ChatInfoScreen::render()
{
    // A missing bloc renders as the initial state, which is the spinner.
    const ChatInfoState state = m_bloc ? m_bloc->state() : ChatInfoState { ChatInfoInitial {} };
    bool canEdit = false;
    if (const auto *error = std::get_if<ChatInfoError>(&state)) {
        m_errorMessage->setText(error->message);
        m_stack->setCurrentWidget(m_errorPage);
    } else if (const auto *loaded = std::get_if<ChatInfoLoaded>(&state)) {
        m_content->setChat(loaded->chat, loaded->actions);
        // A switch value set by the user wins over the loaded chat's value, so a reload that
        // arrives during or after a toggle does not flip the switch back.
        m_content->setNotificationsOn(m_notificationsOverride.value_or(loaded->chat.notificationsEnabled));
        m_content->setLeaving(m_leaving);
        m_content->setClearing(m_clearing);
        // The edit button follows the content's gates for the chat just shown; the error and
        // spinner states hide it.
        canEdit = m_content->gates().edit;
        m_stack->setCurrentWidget(m_content);
    } else {
        m_stack->setCurrentWidget(m_spinnerPage);
    }
    m_edit->setVisible(canEdit);
}

void ChatInfoScreen::copyLink()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    // Only a chat with a non-empty username has a public link; otherwise the click does nothing.
    if (!loaded || !loaded->chat.username || loaded->chat.username->isEmpty())
        return;
    QGuiApplication::clipboard()->setText(chatLink(*loaded->chat.username));
    showTransientBar(this, texts().linkCopied(), { TransientBarKind::Default, 2000 });
}

void ChatInfoScreen::confirmLeave()
{
    // No second confirmation is offered while a leave is running.
    if (m_leaving)
        return;
    const AppLocalizations l10n = texts();
    // The dialog callback can run after the screen is gone. The QPointer and the second m_leaving
    // check stop a stale or repeated leave.
    QPointer<ChatInfoScreen> alive(this);
    showAlertDialog(this, QStringLiteral("leaveChatDialog"), l10n.leaveChatConfirmTitle(),
        l10n.leaveChatConfirmMessage(),
        { { QStringLiteral("leaveChatCancel"), l10n.cancel(), AlertAction::Kind::Text, {} },
            { QStringLiteral("leaveChatConfirm"), l10n.leaveChat(), AlertAction::Kind::Destructive, [alive] {
                 if (alive && !alive->m_leaving)
                     startDetached(alive->_leaveChat(), QStringLiteral("Leaving a chat"));
             } } });
}

QCoro::Task<void> ChatInfoScreen::_leaveChat()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    // Without a loaded chat nothing happens, and no flag or spinner is set.
    if (!loaded)
        co_return;
    const std::int64_t chatId = loaded->chat.id;
    QPointer<ChatInfoScreen> alive(this);
    // A local-removal failure is shown on the window rather than on this screen, because
    // leaveToHome navigates away right after.
    QPointer<QWidget> window(this->window());
    m_leaving = true;
    m_content->setLeaving(true);

    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        co_await api->leaveChat(QString::number(chatId));
    } catch (const std::exception &error) {
        // If the screen is gone, nothing is restored or shown.
        if (!alive)
            co_return;
        // On a refused leave, the flag and the spinner are reset so the user can try again, and
        // the backend's text is shown.
        m_leaving = false;
        m_content->setLeaving(false);
        showTransientBar(this, texts().leaveChatError(displayedFailureText(error)), { TransientBarKind::Error });
        co_return;
    }

    // The server let the user go; what follows only tidies this device.
    std::optional<QString> localFailure;
    try {
        std::shared_ptr<LocalDatabase> database = sl.get<LocalDatabase>();
        co_await database->deleteChat(chatId);
    } catch (const std::exception &error) {
        qWarning() << "ChatInfoScreen: left chat" << chatId << "but removing it locally failed:" << error.what();
        localFailure = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    if (localFailure && window)
        showTransientBar(window, texts().leaveChatLocalRemovalFailed(*localFailure), { TransientBarKind::Error });
    // Reached whether or not the local removal succeeded, since the server has already let the
    // user go.
    leaveToHome(this);
}

void ChatInfoScreen::confirmClearHistory()
{
    if (m_clearing)
        return;
    const AppLocalizations l10n = texts();
    QPointer<ChatInfoScreen> alive(this);
    showAlertDialog(this, QStringLiteral("clearHistoryDialog"), l10n.clearChatHistory(), l10n.clearChatHistoryConfirm(),
        { { QStringLiteral("clearHistoryCancel"), l10n.cancel(), AlertAction::Kind::Text, {} },
            { QStringLiteral("clearHistoryConfirm"), l10n.clearHistoryButton(), AlertAction::Kind::Destructive, [alive] {
                 if (alive && !alive->m_clearing)
                     startDetached(alive->_clearChatHistory(), QStringLiteral("Clearing chat history"));
             } } });
}

QCoro::Task<void> ChatInfoScreen::_clearChatHistory()
{
    QPointer<ChatInfoScreen> alive(this);
    // The flag is set before the await and cleared only after the outcome is shown, so
    // confirmClearHistory refuses a second run in the meantime.
    m_clearing = true;
    m_content->setClearing(true);
    std::optional<QString> failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        // Sends the key the page was opened with.
        co_await api->clearChatMessages(m_chatId);
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    if (failure)
        showTransientBar(this, texts().errorWithMessage(*failure), { TransientBarKind::Error });
    else
        showTransientBar(this, texts().chatHistoryCleared(), { TransientBarKind::Success });
    m_clearing = false;
    m_content->setClearing(false);
}

QCoro::Task<void> ChatInfoScreen::_toggleNotifications(bool on)
{
    QPointer<ChatInfoScreen> alive(this);
    // Keeping the previous override lets a failure restore exactly what was showing before. For
    // example, if an earlier toggle set on and a later toggle to off fails, the switch returns to
    // on, whatever the loaded chat says.
    const std::optional<bool> previous = m_notificationsOverride;
    m_notificationsOverride = on;
    m_content->setNotificationsOn(on);
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        co_await api->updateChatMemberSettings(m_chatId, on);
    } catch (const std::exception &error) {
        qCDebug(screenLog) << "ChatInfoScreen: notification setting failed:" << error.what();
        if (!alive)
            co_return;
        m_notificationsOverride = previous;
        const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
        // With no earlier override, the loaded chat's value is restored, or off when nothing is
        // loaded.
        m_content->setNotificationsOn(previous.value_or(loaded ? loaded->chat.notificationsEnabled : false));
    }
}

void ChatInfoScreen::openEdit()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    // The edit gate is checked here as well, not only through the button's visibility.
    if (!loaded || !m_content->gates().edit)
        return;
    openPage(this,
        { QStringLiteral("/chats/%1/info/edit").arg(chatPathSegment(m_chatId)), QVariant::fromValue(loaded->chat) });
}

void ChatInfoScreen::openInvite()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    if (!loaded)
        return;
    // The chat's name goes along as the route's extra value.
    openChatInfoRoute(this, QStringLiteral("chat-invite"), idText(loaded->chat), loaded->chat.name);
}

void ChatInfoScreen::openTerritory()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    if (!loaded)
        return;
    openChatInfoRoute(this, QStringLiteral("chat-map"), idText(loaded->chat));
}

void ChatInfoScreen::openRoles()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    if (!loaded)
        return;
    openChatInfoRoute(this, QStringLiteral("chat-roles"), idText(loaded->chat));
}

void ChatInfoScreen::openBans()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    if (!loaded)
        return;
    openChatInfoRoute(this, QStringLiteral("chat-bans"), idText(loaded->chat));
}

void ChatInfoScreen::openLifetime()
{
    const ChatInfoLoaded *loaded = m_bloc ? m_bloc->loaded() : nullptr;
    if (!loaded)
        return;
    // The picker receives the numeric id and the current lifetime in days.
    showChatTtlPicker(this, loaded->chat.id, loaded->chat.messageTtlDays);
}

} // namespace moxil
