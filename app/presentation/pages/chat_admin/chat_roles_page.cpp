/*
 * Builds the roles page: an app bar with a refresh button over a LoadStateView that wraps the
 * member list. A ChatMembersBloc drives the page, and it is made only when registryApi() yields a
 * data source. Each bloc state change calls render, which turns loading, error or members into the
 * matching load-state page and feeds the members into the list model. The first show, the refresh
 * button and the retry button all call load, and activating a row goes through editMember to the
 * edit sheet. The destructor closes the bloc before the unique_ptr frees it.
 */
#include "presentation/pages/chat_admin/chat_roles_page.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/chat_members_bloc.h"
#include "presentation/pages/chat_admin/admin_page_parts.h"
#include "presentation/pages/chat_admin/load_state_view.h"
#include "presentation/pages/chat_admin/member_edit_sheet.h"
#include "presentation/pages/chat_admin/member_list_view.h"
#include "presentation/widgets/page_app_bar.h"

#include <QEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Falls back to a default-built AppLocalizations when maybeOf yields none, so texts are always
// available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

ChatRolesPage::ChatRolesPage(QString chatId, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("chatRolesPage"));
    setAutoFillBackground(true);

    // The title starts empty; retranslate fills it.
    m_bar = new PageAppBar(QString(), QStringLiteral("chatRoles"), this);
    m_refresh = appBarIconButton(QStringLiteral("refresh"), QStringLiteral("chatRolesRefresh"), m_bar);
    m_bar->addAction(m_refresh);
    connect(m_refresh, &QToolButton::clicked, this, &ChatRolesPage::load);

    // Created without a parent; LoadStateView reparents it into its stack.
    m_list = new MemberListView;
    connect(m_list, &MemberListView::memberActivated, this, [this](int row) { editMember(row); });
    m_body = new LoadStateView(QStringLiteral("chatRoles"), m_list, this);
    connect(m_body, &LoadStateView::retryRequested, this, &ChatRolesPage::load);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_body, 1);

    // Without a data source m_bloc stays null: load then does nothing and render shows an error
    // naming ApiDataSource.
    if (std::shared_ptr<ApiDataSource> api = registryApi()) {
        m_bloc = std::make_unique<ChatMembersBloc>(m_chatId, std::move(api));
        connect(m_bloc.get(), &BlocBase::stateChanged, this, &ChatRolesPage::render);
    }
    retranslate();
    // Renders once right away, so the body shows the bloc's first state, or the missing-source
    // error, before any event arrives.
    render();
}

ChatRolesPage::~ChatRolesPage()
{
    if (m_bloc)
        m_bloc->close();
}

void ChatRolesPage::load()
{
    if (m_bloc)
        m_bloc->add(LoadMembersEvent {});
}

ModalOverlay *ChatRolesPage::editMember(int row)
{
    // editMember is public, so a row out of range returns null and opens nothing.
    if (row < 0 || row >= m_list->memberModel()->rowCount())
        return nullptr;
    const ChatMember &member = m_list->memberModel()->member(row);
    if (!chatroles::canEdit(member.role))
        return nullptr;
    // With no bloc the sheet gets null, and its save then does nothing.
    return MemberEditSheet::open(this, member, m_bloc.get());
}

void ChatRolesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show, not construction, and m_started keeps later shows from
    // reloading.
    if (!m_started) {
        m_started = true;
        load();
    }
}

void ChatRolesPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatRolesPage::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.manageRoles());
    m_refresh->setToolTip(l10n.refreshTooltip());
}

void ChatRolesPage::render()
{
    if (!m_bloc) {
        m_body->showError(texts().errorWithMessage(QStringLiteral("ApiDataSource")));
        return;
    }
    const ChatMembersState &state = m_bloc->state();
    // Loading takes precedence: a state that has both loading and an error set shows the spinner.
    if (state.loading) {
        m_body->showLoading();
    } else if (state.error) {
        m_body->showError(*state.error);
    } else {
        // Members reach the model only on a successful state, so after an error the model keeps
        // its earlier rows behind the error page.
        m_list->memberModel()->setMembers(state.members);
        m_body->showContent();
    }
}

} // namespace moxil
