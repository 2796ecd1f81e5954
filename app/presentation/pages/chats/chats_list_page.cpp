/*
 * The chats page: a top bar, a tab bar hidden until points exist, a stack with the chats tab and
 * the points tab, and a floating button for a new direct message on narrow layouts. It works with
 * the bloc it is given, one found through its parent, or its own from the service locator, which
 * it starts loading and closes on destruction. Points load on the first show and again on refresh
 * signals or favourite changes, and a generation counter lets only the newest load apply. placeFab
 * keeps the button and the lists' end space in step with size, layout and direction.
 */
#include "presentation/pages/chats/chats_list_page.h"
#include "core/utils/log_categories.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/chats/chats_refresh_signals.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/pages/chats/chat_item.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/widgets/desktop_app_bar_buttons.h"
#include "presentation/widgets/floating_action_button.h"
#include "presentation/widgets/list_end_space.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/wallet_balance_badge.h"

#include <QAbstractItemView>
#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kFabMargin = 16;

} // namespace

ChatsListPage::ChatsListPage(QWidget *parent, ChatsListBloc *bloc, UniversalSearchController *search)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatsListPage"));
    // The passed bloc comes first, then one found through the parent.
    m_bloc = bloc ? bloc : (parent ? lookup<ChatsListBloc>(parent) : nullptr);
    // Only a bloc taken from the locator is owned: it gets LoadChatsEvent here, and the destructor
    // closes it.
    if (!m_bloc && sl.isRegistered<ChatsListBloc>()) {
        m_ownBloc = sl.get<ChatsListBloc>();
        m_bloc = m_ownBloc.get();
        m_bloc->add(LoadChatsEvent {});
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_appBar = new PageAppBar(QString(), QStringLiteral("chats"), this);
    m_appBar->setShowsBack(false);
    m_appBar->addAction(new DesktopCreateButton(m_appBar));
    m_appBar->addAction(new DesktopMapButton(m_appBar));
    auto *badge = new WalletBalanceBadge(m_appBar);
    m_appBar->addAction(badge);
    layout->addWidget(m_appBar);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("chatsTabBar"));
    m_tabBar->setExpanding(true);
    m_tabBar->setDrawBase(true);
    // Two empty tabs whose texts retranslate() sets, index 0 for chats and 1 for points, matching
    // the stack's order.
    m_tabBar->addTab(QString());
    m_tabBar->addTab(QString());
    m_tabBar->hide();
    layout->addWidget(m_tabBar);

    m_tabs = new QStackedWidget(this);
    m_chatsTab = new ChatsTab(m_bloc, search, m_tabs);
    m_pointsTab = new PointsTab(m_tabs);
    m_tabs->addWidget(m_chatsTab);
    m_tabs->addWidget(m_pointsTab);
    layout->addWidget(m_tabs, 1);
    connect(m_tabBar, &QTabBar::currentChanged, m_tabs, &QStackedWidget::setCurrentIndex);

    m_fab = new FloatingActionButton(QStringLiteral("lock"), this);
    m_fab->setObjectName(QStringLiteral("newDirectMessageFab"));
    m_fab->setProperty("heroTag", QStringLiteral("fab-new-dm"));
    connect(m_fab, &QAbstractButton::clicked, this,
        [this] { openPage(this, { QStringLiteral("/chats/new-direct") }); });

    // The page's listeners end with it.
    connect(ChatsRefreshSignals::instance(), &ChatsRefreshSignals::chatsRefreshRequested, this, [this] {
        if (m_bloc)
            m_bloc->add(RefreshChatsEvent {});
    });
    connect(ChatsRefreshSignals::instance(), &ChatsRefreshSignals::pointsRefreshRequested, this,
        [this] { startDetached(loadPoints(), QStringLiteral("Reloading the points")); });
    if (sl.isRegistered<LocalDatabase>()) {
        connect(sl.get<LocalDatabase>().get(), &LocalDatabase::favoritesStream, this,
            [this] { startDetached(loadPoints(), QStringLiteral("Reloading the points")); });
    }
    retranslate();
}

ChatsListPage::~ChatsListPage()
{
    if (m_ownBloc)
        m_ownBloc->close();
}

void ChatsListPage::triggerPointsRefresh()
{
    ChatsRefreshSignals::instance()->firePointsRefresh();
}

bool ChatsListPage::hasTabs() const
{
    return !m_tabBar->isHidden();
}

void ChatsListPage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_appBar->titleLabel()->setText(l10n.chatsTitle());
    m_tabBar->setTabText(0, l10n.navChats());
    m_tabBar->setTabText(1, l10n.navPoints());
    m_fab->setToolTip(l10n.newDirectMessage());
    m_fab->setAccessibleName(l10n.newDirectMessage());
}

void ChatsListPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    else if (event->type() == QEvent::LayoutDirectionChange)
        placeFab();
    QWidget::changeEvent(event);
}

void ChatsListPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    placeFab();
    // Points load only on the first show; later loads come from the refresh signals.
    if (m_started)
        return;
    m_started = true;
    startDetached(loadPoints(), QStringLiteral("Loading the points"));
}

void ChatsListPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFab();
}

void ChatsListPage::placeFab()
{
    // Only the narrow layout offers it; there it sits above the layout's own create button.
    const bool narrow = !inDesktopLayout(this);
    m_fab->setVisible(narrow);
    const QSize size = m_fab->sizeHint();
    // The button's top, counted up from the bottom edge: a margin, the layout's own create button
    // of kDiameter, another margin, then this button's height.
    const int bottom = height() - kFabMargin - FloatingActionButton::kDiameter - kFabMargin - size.height();
    // The lists end above both buttons, so their last rows can be scrolled clear of them.
    const int endSpace = narrow ? height() - bottom + kFabMargin : 0;
    for (QAbstractItemView *list : m_tabs->findChildren<QAbstractItemView *>())
        ListEndSpace::of(list)->setSpace(endSpace);
    if (!narrow)
        return;
    // In right-to-left the button moves to the left edge, keeping it at the trailing side.
    const int x = layoutDirection() == Qt::RightToLeft ? kFabMargin : width() - kFabMargin - size.width();
    m_fab->setGeometry(x, bottom, size.width(), size.height());
    // Raised so the button stays above the tabs, which are laid out after it is created.
    m_fab->raise();
}

QCoro::Task<void> ChatsListPage::loadPoints()
{
    if (!sl.isRegistered<ApiDataSource>())
        co_return;
    QPointer<ChatsListPage> alive(this);
    // Each call takes a new generation before any await, so a later call always holds a higher
    // number.
    const std::uint64_t generation = ++m_pointsGeneration;
    std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
    QList<Point> own;
    QList<Point> favorites;
    try {
        // Both tasks are created before either is awaited.
        auto ownTask = api->getMyPoints();
        auto favoritesTask = api->getFavoritePoints();
        own = co_await std::move(ownTask);
        favorites = co_await std::move(favoritesTask);
    } catch (const std::exception &error) {
        qCDebug(screenLog).noquote() << "ChatsListPage: loading the points failed:" << error.what();
        co_return;
    }
    // The result is dropped when the page is gone or a newer load started meanwhile.
    if (!alive || generation != alive->m_pointsGeneration)
        co_return;
    applyPoints(std::move(own), std::move(favorites));
}

void ChatsListPage::applyPoints(QList<Point> own, QList<Point> favorites)
{
    // Favourites are filtered against the own list before it is moved into m_own.
    m_favorites = favoritesNotOwned(own, favorites);
    m_own = std::move(own);
    const bool hasPoints = !m_own.isEmpty() || !m_favorites.isEmpty();
    m_pointsTab->setPoints(m_own, m_favorites);
    // The tab bar appears with the first points and hides when none are left; either way the chats
    // tab is made current, so hiding never leaves the points tab shown without its tab bar.
    if (hasPoints && m_tabBar->isHidden()) {
        m_tabBar->setCurrentIndex(0);
        m_tabs->setCurrentIndex(0);
        m_tabBar->show();
    } else if (!hasPoints && !m_tabBar->isHidden()) {
        m_tabBar->hide();
        m_tabBar->setCurrentIndex(0);
        m_tabs->setCurrentIndex(0);
    }
    // Emitted after every applied load, even when the lists did not change.
    emit pointsLoaded();
}

} // namespace moxil
