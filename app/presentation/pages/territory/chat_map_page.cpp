/*
 * A page showing a chat's territory map: an app bar above a body that `render` switches between a
 * spinner, an error with a retry button and the map content. Work starts on the first show:
 * `start` takes the use case from the service locator, creates the bloc, starts a background role
 * lookup and asks for the load. Each state change of the bloc calls `render`. A loaded state
 * updates the existing content when the previous render was also loaded, and otherwise builds new
 * content, so each fresh load refits the camera. The insufficient-funds dialog opens only when its
 * flag turns on.
 */
#include "presentation/pages/territory/chat_map_page.h"
#include "core/utils/log_categories.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "domain/usecases/manage_territory_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/territory/territory_management_bloc.h"
#include "presentation/pages/territory/chat_map_content.h"
#include "presentation/pages/territory/square_actions_panel.h"
#include "presentation/widgets/centred_column.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"

#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

ChatMapPage::ChatMapPage(QString chatId, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("chatMapPage"));
    setAutoFillBackground(true);

    auto *bar = new PageAppBar(&AppLocalizations::chatMap, QStringLiteral("chatMap"), this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    m_bodyLayout = new QVBoxLayout;
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_bodyLayout, 1);
    // This first render runs before any bloc exists, on a default-constructed state.
    render();
}

ChatMapPage::~ChatMapPage()
{
    // The page owns the bloc and closes it before the bloc is destroyed.
    if (m_bloc)
        m_bloc->close();
}

void ChatMapPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Loading waits for the first show and runs only once, so later shows do not reload.
    if (!m_started) {
        m_started = true;
        start();
    }
}

void ChatMapPage::start()
{
    std::shared_ptr<ManageTerritoryUsecase> usecase;
    try {
        usecase = sl.get<ManageTerritoryUsecase>();
    } catch (const std::exception &error) {
        // Only a registry without the use case gets here (a misconfigured build or test); say so on the page.
        qWarning() << "ChatMapPage: no territory use case:" << error.what();
        showBody(centredColumn(this, QStringLiteral("chatMapError"), { new QLabel(QString::fromUtf8(error.what())) }));
        return;
    }
    m_bloc = std::make_unique<TerritoryManagementBloc>(m_chatId, std::move(usecase));
    // The connection is made before the load event is added, so no state change is missed.
    connect(m_bloc.get(), &BlocBase::stateChanged, this, &ChatMapPage::render);
    // The role lookup runs alongside the load; its answer arrives later and renders the page again
    // with or without the actions panel.
    startDetached(_loadRole(), QStringLiteral("Chat map role lookup"));
    m_bloc->add(LoadTerritoryDataEvent {});
}

QCoro::Task<void> ChatMapPage::_loadRole()
{
    // The page may be destroyed during the `co_await`; this guard is checked before any member is
    // touched.
    QPointer<ChatMapPage> alive(this);
    bool canManage = false;
    try {
        std::shared_ptr<GetChatInfoUsecase> usecase = sl.get<GetChatInfoUsecase>();
        const ChatWithActions info = co_await usecase->execute(m_chatId);
        canManage = offersTerritoryActions(info.actions);
    } catch (const std::exception &error) {
        qCDebug(screenLog) << "ChatMapPage: role lookup failed:" << error.what();
        // A failed lookup leaves the map visible but hides the square actions.
        canManage = false;
    }
    if (!alive)
        co_return;
    m_canManage = canManage;
    render();
}

void ChatMapPage::send(TerritoryManagementEvent event)
{
    // Events sent before the bloc exists, or after `start` failed, are dropped.
    if (m_bloc)
        m_bloc->add(std::move(event));
}

void ChatMapPage::showBody(QWidget *body)
{
    // The previous body is deleted unless the same widget is shown again.
    if (m_body && m_body != body)
        delete m_body;
    m_body = body;
    // A body already in the layout is not added a second time.
    if (body && m_bodyLayout->indexOf(body) < 0)
        m_bodyLayout->addWidget(body, 1);
    // Once another body replaces the content, the content pointer is cleared, so `render` does not
    // call `update` on a deleted widget.
    if (m_content && m_content != body)
        m_content = nullptr;
}

void ChatMapPage::render()
{
    const TerritoryManagementState state = m_bloc ? m_bloc->state() : TerritoryManagementState {};
    bool loaded = false;
    bool flagged = false;
    if (const auto *error = std::get_if<TerritoryManagementError>(&state)) {
        auto *icon = new QLabel;
        icon->setPixmap(
            materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 48, devicePixelRatioF()));
        QLabel *message = centredMessage(QStringLiteral("chatMapErrorMessage"), error->message);
        auto *retry = new QPushButton;
        keepTranslated(retry, [retry] { retry->setText(texts().retry()); });
        retry->setObjectName(QStringLiteral("chatMapRetry"));
        retry->setCursor(Qt::PointingHandCursor);
        connect(retry, &QPushButton::clicked, this, [this] { send(LoadTerritoryDataEvent {}); });
        showBody(centredColumn(this, QStringLiteral("chatMapError"), { icon, message, retry }));
    } else if (const auto *data = std::get_if<TerritoryManagementLoaded>(&state)) {
        loaded = true;
        flagged = data->showInsufficientFundsDialog;
        // The content is updated only when the last render was also loaded; after an error or
        // spinner, new content is built and the camera fits the territory again.
        if (m_content && m_previousLoaded) {
            m_content->update(*data, m_canManage);
        } else {
            // The sink travels into the square dialogs, which must not reach a page that is gone.
            QPointer<ChatMapPage> page(this);
            // The sink captures the guarded page pointer, not `this`.
            auto *content = new ChatMapContent(
                *data, m_canManage,
                [page](TerritoryManagementEvent event) {
                    if (page)
                        page->send(std::move(event));
                },
                this);
            showBody(content);
            m_content = content;
        }
    } else if (!m_body || !m_body->findChild<ProgressIndicator *>() || m_content) {
        auto *spinner = new ProgressIndicator;
        spinner->setObjectName(QStringLiteral("chatMapSpinner"));
        showBody(centredColumn(this, QStringLiteral("chatMapLoading"), { spinner }));
    }
    // One dialog per refusal: only when the flag turns on.
    if (flagged && !(m_previousLoaded && m_previousFlagged))
        showInsufficientFundsDialog(this);
    // Both flags are remembered, so the next render can tell when the funds flag turns on.
    m_previousLoaded = loaded;
    m_previousFlagged = flagged;
}

} // namespace moxil
