/*
 * Shows one of five stacked pages under the search bar, chosen from two sources: the ChatsListBloc
 * state (spinner, error, empty or list) and the search controller (results). renderBloc and
 * renderSearch both set the page, and search wins whenever its state shows results, so bloc
 * updates keep the model current underneath without hiding the results. Rows open their chat by
 * id, and the right panel's selected chat is mirrored into the delegate as the highlighted key.
 */
#include "presentation/pages/chats/chats_tab.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/chats_list_bloc.h"
#include "presentation/bloc/chats/universal_search_controller.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/pages/chats/chat_item.h"
#include "presentation/pages/chats/chat_item_delegate.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/chats/chats_navigation.h"
#include "presentation/pages/chats/universal_search_bar.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/pages/search/search_results_view.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {

// The values double as stack indices: the pages are inserted in this order, and shownPage's names
// array follows it too.
enum Page { SpinnerPage, ErrorPage, EmptyPage, ListPage, SearchPage };

// Replaces the alpha rather than scaling it: faded(text, 0.25) has alpha 0.25 whatever alpha text
// had.
QColor faded(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

// A null search gets a default controller made with this tab as parent; the search bar debounces
// with its own constant.
ChatsTab::ChatsTab(ChatsListBloc *bloc, UniversalSearchController *search, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_search(search ? search : UniversalSearchController::createDefault(this))
    , m_searchBar(new UniversalSearchBar(UniversalSearchBar::kDebounceMs, this))
    , m_stack(new QStackedWidget(this))
    , m_model(new ChatsListModel(this))
{
    setObjectName(QStringLiteral("chatsTab"));
    // A controller passed without a parent is adopted so it is deleted with the tab; one that
    // already has a parent stays with its owner.
    if (!m_search->parent())
        m_search->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_searchBar);
    // Stretch factor 1 gives the stack all the height left below the search bar.
    layout->addWidget(m_stack, 1);

    auto *spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new ProgressIndicator(spinnerPage);
    spinner->setObjectName(QStringLiteral("chatsSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // Inserting at the enum value keeps each page's stack index equal to its Page value, since the
    // pages go in enum order.
    m_stack->insertWidget(SpinnerPage, spinnerPage);

    auto *errorPage = new QWidget(m_stack);
    errorPage->setObjectName(QStringLiteral("chatsErrorView"));
    auto *errorLayout = new QVBoxLayout(errorPage);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->addStretch();
    auto *errorIcon = new QLabel(errorPage);
    errorIcon->setPixmap(
        materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 64, devicePixelRatioF()));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorIcon);
    m_errorText = new QLabel(errorPage);
    m_errorText->setObjectName(QStringLiteral("chatsErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorText);
    m_retry = new QPushButton(errorPage);
    m_retry->setObjectName(QStringLiteral("chatsRetryButton"));
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    m_stack->insertWidget(ErrorPage, errorPage);

    auto *emptyPage = new QWidget(m_stack);
    emptyPage->setObjectName(QStringLiteral("chatsEmptyView"));
    auto *emptyLayout = new QVBoxLayout(emptyPage);
    emptyLayout->setContentsMargins(24, 24, 24, 24);
    emptyLayout->addStretch();
    auto *emptyIcon = new QLabel(emptyPage);
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    m_emptyTitle = new QLabel(emptyPage);
    m_emptyTitle->setObjectName(QStringLiteral("chatsEmptyTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyTitle->setWordWrap(true);
    QFont titleFont = font();
    titleFont.setPixelSize(16);
    titleFont.setWeight(QFont::DemiBold);
    m_emptyTitle->setFont(titleFont);
    emptyLayout->addWidget(m_emptyTitle);
    m_emptySubtitle = new QLabel(emptyPage);
    m_emptySubtitle->setObjectName(QStringLiteral("chatsEmptySubtitle"));
    m_emptySubtitle->setAlignment(Qt::AlignCenter);
    m_emptySubtitle->setWordWrap(true);
    QFont subtitleFont = font();
    subtitleFont.setPixelSize(13);
    m_emptySubtitle->setFont(subtitleFont);
    emptyLayout->addWidget(m_emptySubtitle);
    emptyLayout->addStretch();
    // Runs again on every theme change: the icon and the two texts take onSurface at 25%, 55% and
    // 40% opacity.
    keepThemed(emptyPage, [this, emptyIcon] {
        const QColor text = AppTheme::current().onSurface;
        emptyIcon->setPixmap(
            materialPixmap(QStringLiteral("chat_bubble_outline"), faded(text, 0.25), 64, devicePixelRatioF()));
        m_emptyTitle->setStyleSheet(QStringLiteral("color: %1;").arg(faded(text, 0.55).name(QColor::HexArgb)));
        m_emptySubtitle->setStyleSheet(QStringLiteral("color: %1;").arg(faded(text, 0.40).name(QColor::HexArgb)));
    });
    m_stack->insertWidget(EmptyPage, emptyPage);

    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("chatsListView"));
    m_list->setModel(m_model);
    m_delegate = new ChatItemDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    // Every row is sized like the first, so the view does not measure each chat.
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The view keeps no selection; the open chat is highlighted through the delegate's selected
    // key instead.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_stack->insertWidget(ListPage, m_list);

    m_results = new SearchResultsView(m_search, m_stack);
    m_stack->insertWidget(SearchPage, m_results);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
    // Activation (such as Enter on the current row) opens the same way as a click.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { openRow(index.row()); });
    installRowKeys(m_list);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        // Retry does nothing when the tab has no bloc.
        if (m_bloc)
            m_bloc->add(LoadChatsEvent {});
    });
    // Typed text reaches the controller through the bar's queryChanged; each change of the
    // controller re-renders the stack.
    connect(m_searchBar, &UniversalSearchBar::queryChanged, m_search, &UniversalSearchController::setQuery);
    connect(m_search, &UniversalSearchController::changed, this, &ChatsTab::renderSearch);
    if (m_bloc)
        connect(m_bloc, &BlocBase::stateChanged, this, &ChatsTab::renderBloc);
    // Each panel change re-checks the selected chat; updateSelection repaints only when the key
    // differs.
    connect(RightPanelController::instance(), &RightPanelController::changed, this, &ChatsTab::updateSelection);

    retranslate();
    // Renders once at construction so the stack matches both states before any signal arrives;
    // renderSearch runs last so results win.
    renderBloc();
    renderSearch();
}

void ChatsTab::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Rows are painted by the delegate, so the viewport is repainted for the new language.
        m_list->viewport()->update();
    }
    QWidget::changeEvent(event);
}

void ChatsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Re-syncs the highlight with the panel each time the tab is shown; nothing repaints if the
    // key is unchanged.
    updateSelection();
}

void ChatsTab::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_retry->setText(l10n.retry());
    m_emptyTitle->setText(l10n.noChatsYet());
    m_emptySubtitle->setText(l10n.noChatsYetSubtitle());
}

QString ChatsTab::shownPage() const
{
    static const char *names[] = { "spinner", "error", "empty", "list", "search" };
    // The stack's index always matches a Page value, so it picks the right name: index 3 gives
    // "list".
    return QString::fromLatin1(names[m_stack->currentIndex()]);
}

void ChatsTab::renderBloc()
{
    // While results are shown the search page stays up, but with a bloc the model below is still
    // refreshed.
    if (m_search->state().showsResults()) {
        m_stack->setCurrentIndex(SearchPage);
        if (!m_bloc)
            return;
    }
    // The spinner is the default: no bloc, or a state that is neither an error nor loaded.
    int page = SpinnerPage;
    if (m_bloc) {
        const ChatsListState &state = m_bloc->state();
        if (const auto *error = std::get_if<ChatsListError>(&state)) {
            m_errorText->setText(error->message);
            page = ErrorPage;
        } else if (const auto *loaded = std::get_if<ChatsListLoaded>(&state)) {
            // The current row stays on its chat when the chats move (a new message brings one to the top), so
            // the keys go on from the chat the user was on; moving it does not scroll the list.
            const QVariant current = m_list->currentIndex().data(ChatsListModel::KeyRole);
            m_model->setChats(loaded->chats);
            const bool scrolls = m_list->hasAutoScroll();
            // Auto-scroll is switched off only while the current row moves, then restored to what
            // it was.
            m_list->setAutoScroll(false);
            makeKeyedRowCurrent(m_list, current);
            m_list->setAutoScroll(scrolls);
            // A loaded but empty list shows the empty view rather than an empty list.
            page = loaded->chats.isEmpty() ? EmptyPage : ListPage;
        }
    }
    // The bloc's page is applied only while search shows no results, so bloc updates never hide
    // the results.
    if (!m_search->state().showsResults())
        m_stack->setCurrentIndex(page);
}

void ChatsTab::renderSearch()
{
    if (m_search->state().showsResults())
        m_stack->setCurrentIndex(SearchPage);
    else
        renderBloc();
}

void ChatsTab::updateSelection()
{
    const auto &selected = RightPanelController::instance()->chatId();
    // With no chat selected, the key becomes an empty QString.
    const QString key = selected.value_or(QString());
    if (key == m_delegate->selectedKey())
        return;
    m_delegate->setSelectedKey(key);
    m_list->viewport()->update();
}

void ChatsTab::openRow(int row)
{
    // Out-of-range rows, including -1 from an invalid index, are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const Chat &chat = m_model->chatAt(row);
    // Opens by the chat's id with its shown name; openChatById does nothing for id 0.
    openChatById(this, chat.id, chatShownName(chat));
}

} // namespace moxil
