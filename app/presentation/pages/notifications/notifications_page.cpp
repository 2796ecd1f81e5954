/*
 * Builds the notifications page and turns a notification bloc's states into what it shows. A
 * stacked body switches between loading, error, loaded and blank pages; the loaded page holds a
 * row of bulk actions and a stack of an empty message or the tile list. The bloc is found on the
 * first show, and every state change after that calls `render`. Clicks on the list viewport,
 * context menus and row keys all end in `runHit`. That method turns a hit into bloc events,
 * navigation to the notification's target, or an asynchronous report settlement through the API.
 */
#include "presentation/pages/notifications/notifications_page.h"
#include "core/utils/log_categories.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notification_rules.h"
#include "presentation/pages/profile/accounts_navigation.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/button_row.h"
#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/row_keys.h"
#include "presentation/widgets/transient_bar.h"
#include "presentation/widgets/wallet_balance_badge.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {
// These values are the indices of `m_body`'s pages, in the order the constructor adds them; the
// blank page is the last one added.
enum BodyPage { LoadingPage, ErrorPage, LoadedPage, NothingPage };
}

NotificationsPage::NotificationsPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notificationsPage"));
    setAutoFillBackground(true);

    // The refresh button does nothing until `showEvent` has found a bloc.
    auto *bar = new PageAppBar(&AppLocalizations::notificationsTitle, QStringLiteral("notifications"), this);
    bar->setShowsBack(false);
    auto *refresh = new QToolButton;
    refresh->setObjectName(QStringLiteral("notificationsRefresh"));
    refresh->setIcon(materialIcon(QStringLiteral("refresh")));
    refresh->setIconSize(QSize(22, 22));
    refresh->setCursor(Qt::PointingHandCursor);
    keepTranslated(refresh, [refresh] { refresh->setToolTip(currentTexts().refreshList()); });
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (m_bloc)
            m_bloc->add(LoadNotificationsEvent {});
    });
    bar->addAction(refresh);
    bar->addAction(new DesktopCreateButton);
    bar->addAction(new DesktopMapButton);
    bar->addAction(new WalletBalanceBadge);

    m_body = new QStackedWidget(this);
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("notificationsSpinner"));
    m_body->addWidget(centredColumn(m_body, QStringLiteral("notificationsLoading"), spinner));
    auto *errorPage = new QWidget;
    m_errorHost = new QVBoxLayout(errorPage);
    m_errorHost->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(errorPage);

    auto *loaded = new QWidget;
    auto *loadedColumn = new QVBoxLayout(loaded);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    loadedColumn->setSpacing(0);
    m_actionsRow = new QWidget(loaded);
    auto *actionsFrame = new QVBoxLayout(m_actionsRow);
    actionsFrame->setContentsMargins(12, 6, 12, 6);
    // Side by side while both labels fit, one above the other where they do not (German in a narrow window).
    auto *actions = new ButtonRow(8, m_actionsRow);
    actions->setObjectName(QStringLiteral("notificationsActions"));
    actionsFrame->addWidget(actions);
    m_markAll = new IconLabelButton(QString(), m_actionsRow);
    m_markAll->setObjectName(QStringLiteral("notificationsMarkAllRead"));
    m_markAll->setProperty("variant", QStringLiteral("outlined"));
    // The icons use the same blue and red as the tile's read and delete buttons.
    m_markAll->setIcon(materialIcon(QStringLiteral("done_all"), QColor(0x21, 0x96, 0xF3), 18));
    m_markAll->setCursor(Qt::PointingHandCursor);
    m_deleteAll = new IconLabelButton(QString(), m_actionsRow);
    m_deleteAll->setObjectName(QStringLiteral("notificationsDeleteAll"));
    m_deleteAll->setProperty("variant", QStringLiteral("danger"));
    m_deleteAll->setIcon(materialIcon(QStringLiteral("delete_sweep"), QColor(0xF4, 0x43, 0x36), 18));
    m_deleteAll->setCursor(Qt::PointingHandCursor);
    keepTranslated(m_actionsRow, [this] {
        m_markAll->setText(currentTexts().markAllRead());
        m_deleteAll->setText(currentTexts().deleteAllNotifications());
    });
    actions->addButton(m_markAll);
    actions->addButton(m_deleteAll);
    connect(m_markAll, &QPushButton::clicked, this, [this] {
        if (m_bloc)
            m_bloc->add(MarkAllReadEvent {});
    });
    connect(m_deleteAll, &QPushButton::clicked, this, &NotificationsPage::_confirmDeleteAll);
    loadedColumn->addWidget(m_actionsRow);

    // `m_listArea` holds the empty message at index 0 and the list at index 1; `render` relies on
    // that order.
    m_listArea = new QStackedWidget(loaded);
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("notificationsEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch(1);
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(
        materialPixmap(QStringLiteral("notifications_none"), QColor(0x9E, 0x9E, 0x9E), 64, devicePixelRatioF()));
    emptyColumn->addWidget(emptyIcon, 0, Qt::AlignHCenter);
    auto *emptyText = new QLabel(empty);
    setFontPx(emptyText, 16);
    emptyText->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    keepTranslated(emptyText, [emptyText] { emptyText->setText(currentTexts().noNotifications()); });
    emptyColumn->addWidget(emptyText, 0, Qt::AlignHCenter);
    emptyColumn->addStretch(1);
    m_listArea->addWidget(empty);

    m_model = new NotificationListModel(this);
    m_list = new QListView(m_listArea);
    m_list->setObjectName(QStringLiteral("notificationsList"));
    m_list->setModel(m_model);
    // The delegate gets the list itself, so it can watch the list's font, language and direction
    // changes and measure with its font.
    m_delegate = new NotificationTileDelegate(m_model, m_list);
    m_list->setItemDelegate(m_delegate);
    // Mouse tracking here and hover on the viewport make the delegate see `State_MouseOver`, which
    // decides whether the quick buttons are drawn and therefore whether they act.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    // A tile's height follows the width its texts wrap in: lay the tiles out again whenever the viewport's
    // width changes, also when only the scroll bar came or went (Adjust alone reacts to the list's height).
    m_list->setWordWrap(true);
    m_list->setUniformItemSizes(false);
    m_list->setContextMenuPolicy(Qt::DefaultContextMenu);
    // Left clicks and context menus on the viewport are handled in this page's `eventFilter`.
    m_list->viewport()->installEventFilter(this);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    // The tile's quick actions and the moderator's chips are all in its menu.
    const auto runOn = [this](NotificationHit hit) {
        return [this, hit](const QModelIndex &index) {
            if (const AppNotification *n = m_model->at(index.row()))
                runHit(AppNotification(*n), hit);
        };
    };
    installRowKeys(m_list,
        { .open = runOn(NotificationHit::Tile),
            .actions = [this](const QModelIndex &index, const QPoint &position) { showContextMenu(index.row(), position); },
            .remove = runOn(NotificationHit::Delete) });
    m_listArea->addWidget(m_list);
    loadedColumn->addWidget(m_listArea, 1);
    m_body->addWidget(loaded);
    // The blank page for any state that `render` does not recognise.
    m_body->addWidget(new QWidget);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    // Without a bloc, this shows the loading page.
    render();
}

NotificationsPage::~NotificationsPage() = default;

// The bloc is looked up in the widget tree first, then in the service locator, and is connected
// only once. If neither has one, the next show tries again. `m_started` makes the first load
// happen only once.
void NotificationsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_bloc) {
        m_bloc = lookup<NotificationBloc>(this);
        if (!m_bloc && sl.isRegistered<NotificationBloc>())
            m_bloc = sl.get<NotificationBloc>().get();
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &NotificationsPage::render);
    }
    if (!m_started && m_bloc) {
        m_started = true;
        m_bloc->add(LoadNotificationsEvent {});
    }
    render();
}

void NotificationsPage::render()
{
    if (!m_bloc) {
        m_body->setCurrentIndex(LoadingPage);
        return;
    }
    const NotificationState &state = m_bloc->state();
    if (std::holds_alternative<NotificationInitial>(state) || std::holds_alternative<NotificationLoading>(state)) {
        m_body->setCurrentIndex(LoadingPage);
    } else if (const auto *error = std::get_if<NotificationError>(&state)) {
        // The error column is rebuilt for each error state, with the new message, and the previous
        // one is deleted first.
        delete m_errorBox;
        m_errorBox = errorColumn(nullptr, QStringLiteral("notificationsError"), 48, error->message,
            &AppLocalizations::retry, QStringLiteral("notificationsRetry"), [this] {
                if (m_bloc)
                    m_bloc->add(LoadNotificationsEvent {});
            });
        m_errorHost->addWidget(m_errorBox);
        m_body->setCurrentIndex(ErrorPage);
        contentReady(this); // the focus may land on the retry button
    } else if (const auto *loaded = std::get_if<NotificationLoaded>(&state)) {
        // Keep the reader's place in the list across updates.
        const int scroll = m_list->verticalScrollBar() ? m_list->verticalScrollBar()->value() : 0;
        m_model->setNotifications(loaded->notifications);
        m_list->verticalScrollBar()->setValue(scroll);
        // Bulk actions are hidden for an empty list, and "mark all read" is hidden when nothing is
        // unread.
        m_actionsRow->setVisible(!loaded->notifications.isEmpty());
        m_markAll->setVisible(loaded->unreadCount > 0);
        m_listArea->setCurrentIndex(loaded->notifications.isEmpty() ? 0 : 1);
        m_body->setCurrentIndex(LoadedPage);
        // The list's actions may have come with this state (a reload that found unread ones): the focus may land.
        contentReady(this);
    } else {
        m_body->setCurrentIndex(NothingPage);
    }
}

// The rectangle is in viewport coordinates, the same space as the mouse positions the viewport's
// events carry.
QRect NotificationsPage::tileRect(int row) const
{
    return m_list->visualRect(m_model->index(row));
}

// The delegate only answers a quick-button hit if it drew that notification's buttons on its last
// paint. A click without hovering first therefore opens the tile.
void NotificationsPage::clickTile(int row, const QPoint &position)
{
    const AppNotification *n = m_model->at(row);
    if (!n)
        return;
    const AppNotification copy = *n;
    runHit(copy,
        m_delegate->hitTest(
            copy, tileRect(row), m_list->layoutDirection(), position, m_delegate->quickActionsShown(copy.id)));
}

// Asks the list to lay its rows out again, so their heights are re-queried; the delegate's own
// filter drops its cached measures.
void NotificationsPage::changeEvent(QEvent *event)
{
    // The tiles are painted texts: their heights follow the new language's wording.
    if (event->type() == QEvent::LanguageChange)
        m_list->doItemsLayout();
    QWidget::changeEvent(event);
}

// A left release on a tile is handled and consumed; a release elsewhere, and any other button,
// passes on. A context menu over a tile opens at the event's global position.
bool NotificationsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                const QModelIndex index = m_list->indexAt(mouse->position().toPoint());
                if (index.isValid()) {
                    clickTile(index.row(), mouse->position().toPoint());
                    return true;
                }
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto *menu = static_cast<QContextMenuEvent *>(event);
            const QModelIndex index = m_list->indexAt(menu->pos());
            if (index.isValid()) {
                showContextMenu(index.row(), menu->globalPos());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Each action captures its own copy of the notification, so it still works if the model changes
// while the menu is open. The menu deletes itself once closed. "Mark as read" appears only while
// unread, and the report actions appear only for reported messages.
void NotificationsPage::showContextMenu(int row, const QPoint &globalPosition)
{
    const AppNotification *n = m_model->at(row);
    if (!n)
        return;
    const AppNotification copy = *n;
    const AppLocalizations t = currentTexts();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("notificationMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!copy.isRead)
        menu->addAction(materialIcon(QStringLiteral("done")), t.markAsRead(), this,
            [this, copy] { runHit(copy, NotificationHit::MarkRead); });
    menu->addAction(materialIcon(QStringLiteral("delete_outline")), t.delete_(), this,
        [this, copy] { runHit(copy, NotificationHit::Delete); });
    if (copy.type == NotificationType::messageReported) {
        menu->addSeparator();
        menu->addAction(t.reportActionDelete(), this, [this, copy] { runHit(copy, NotificationHit::ReportDelete); });
        menu->addAction(
            t.reportActionDeleteBan(), this, [this, copy] { runHit(copy, NotificationHit::ReportDeleteAndBan); });
        menu->addAction(t.reportActionIgnore(), this, [this, copy] { runHit(copy, NotificationHit::ReportIgnore); });
    }
    menu->popup(globalPosition);
}

// Nothing happens without a bloc. A tile tap first marks an unread notification read and then
// opens its target. The report actions run as detached tasks, so the click returns at once.
void NotificationsPage::runHit(const AppNotification &n, NotificationHit hit)
{
    if (!m_bloc)
        return;
    switch (hit) {
    case NotificationHit::None:
        return;
    case NotificationHit::Tile:
        if (!n.isRead)
            m_bloc->add(MarkOneReadEvent { n.id });
        _handleTap(n);
        return;
    case NotificationHit::MarkRead:
        if (!n.isRead)
            m_bloc->add(MarkOneReadEvent { n.id });
        return;
    case NotificationHit::Delete:
        m_bloc->add(DeleteOneNotificationEvent { n.id });
        return;
    case NotificationHit::ReportDelete:
        startDetached(_handleReportAction(n, ReportAction::delete_), QStringLiteral("Report action"));
        return;
    case NotificationHit::ReportDeleteAndBan:
        startDetached(_handleReportAction(n, ReportAction::deleteAndBan), QStringLiteral("Report action"));
        return;
    case NotificationHit::ReportIgnore:
        startDetached(_handleReportAction(n, ReportAction::ignore), QStringLiteral("Report action"));
        return;
    }
}

// Each target kind maps to one navigation helper; `None` opens nothing.
void NotificationsPage::_handleTap(const AppNotification &n)
{
    const NotificationTarget target = notificationTarget(n);
    using K = NotificationTarget::Kind;
    switch (target.kind) {
    case K::None:
        return;
    case K::ChatMap:
        openChatMapFrom(this, target.id);
        return;
    case K::PointDetails:
        openPointDetailsFrom(this, target.id);
        return;
    case K::Wallet:
        openWalletRouteFrom(this);
        return;
    case K::ChatAtMessage:
        openChatFrom(this, target.id, n.chatName.value_or(QString()), target.messageId);
        return;
    case K::ChatInfo:
        openChatInfoFrom(this, target.id);
        return;
    case K::AbsorbedChat: {
        const AppLocalizations t = currentTexts();
        const QString newChatId = target.id;
        const QString newChatName = n.newChatName.value_or(QString());
        // The dialog's OK can come after the page is gone; `alive` then stops the navigation. The
        // ids and names are copied into the callback for the same reason.
        QPointer<NotificationsPage> alive(this);
        showAlertDialog(this, QStringLiteral("chatAbsorbedDialog"), t.chatAbsorbedDialogTitle(),
            t.chatAbsorbedDialogBody(n.chatName.value_or(QString()), newChatName),
            { AlertAction {
                QStringLiteral("chatAbsorbedOk"), t.ok(), AlertAction::Kind::Text, [alive, newChatId, newChatName] {
                    if (alive)
                        openChatFrom(alive, newChatId, newChatName);
                } } });
        return;
    }
    }
}

// The notification is taken by value because the coroutine outlives the caller's reference across
// `co_await`. A notification without a chat id or report id is left alone, even for ignore.
QCoro::Task<void> NotificationsPage::_handleReportAction(AppNotification n, ReportAction action)
{
    if (!n.chatId || !n.reportId)
        co_return;
    // Ignoring only deletes the notification locally, without calling the API.
    if (action == ReportAction::ignore) {
        if (m_bloc)
            m_bloc->add(DeleteOneNotificationEvent { n.id });
        co_return;
    }
    // One settling per report at a time: a quick second press on a chip must not send the approval again.
    if (m_settling.contains(n.id))
        co_return;
    // The id stays in `m_settling` until the API call ends, whether it succeeds or fails.
    m_settling.insert(n.id);
    QPointer<NotificationsPage> alive(this);
    const bool ban = action == ReportAction::deleteAndBan;
    bool done = false;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        co_await api->approveReport(QString::number(*n.chatId), QString::number(*n.reportId), ban);
        done = true;
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "NotificationsPage: settling a report failed:" << e.what();
    }
    // The page may have been destroyed during the request. In that case nothing of it is touched,
    // not even `m_settling`.
    if (!alive)
        co_return;
    m_settling.remove(n.id);
    const AppLocalizations t = currentTexts();
    // On failure the notification is kept and a message is shown, so the moderator can try again.
    if (!done) {
        showTransientBar(this, t.reportActionFailed());
        co_return;
    }
    // After approval, the notification is removed locally and the action taken is confirmed in a
    // bar.
    if (m_bloc)
        m_bloc->add(DeleteOneNotificationEvent { n.id });
    showTransientBar(this, ban ? t.reportActionDeleteBan() : t.reportActionDelete());
}

void NotificationsPage::_confirmDeleteAll()
{
    const AppLocalizations t = currentTexts();
    QPointer<NotificationsPage> alive(this);
    // Cancel does nothing. Confirm sends the delete-all event only if the page and its bloc still
    // exist when it is pressed.
    showAlertDialog(this, QStringLiteral("deleteAllNotificationsDialog"), t.deleteAllConfirmTitle(),
        t.deleteAllConfirmMessage(),
        { AlertAction { QStringLiteral("deleteAllCancel"), t.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("deleteAllConfirm"), t.delete_(), AlertAction::Kind::Destructive, [alive] {
                             if (alive && alive->m_bloc)
                                 alive->m_bloc->add(DeleteAllNotificationsEvent {});
                         } } });
}

} // namespace moxil
