/*
 * Shows the universal search's state as one of four pages in a stacked widget: spinner, error,
 * nothing found and results, in that order. The controller's `changed` signal and a language
 * change both call `render`, which reads the controller's current state and picks the page. The
 * indices that `render` and `shownPage` use depend on the order in which the constructor adds the
 * pages. `activateRow` looks at which variant a row holds and passes the hit to the matching
 * navigation helper.
 */
#include "presentation/pages/search/search_results_view.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chats/universal_search_controller.h"
#include "presentation/pages/chats/chats_navigation.h"
#include "presentation/pages/search/search_result_delegate.h"
#include "presentation/pages/search/search_results_model.h"
#include "presentation/pages/search/search_rows.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

SearchResultsView::SearchResultsView(UniversalSearchController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_stack(new QStackedWidget(this))
    , m_model(new SearchResultsModel(this))
{
    setObjectName(QStringLiteral("searchResultsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    auto *spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    m_spinner = new ProgressIndicator(spinnerPage);
    m_spinner->setObjectName(QStringLiteral("searchSpinner"));
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The spinner page is added first, so it is index 0; the error page, the nothing-found label
    // and the list must follow in this order to match the indices in `render` and `shownPage`.
    m_stack->addWidget(spinnerPage);

    m_errorPage = new QWidget(m_stack);
    m_errorPage->setObjectName(QStringLiteral("searchErrorView"));
    auto *errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->addStretch();
    auto *errorIcon = new QLabel(m_errorPage);
    errorIcon->setPixmap(
        materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 48, devicePixelRatioF()));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(errorIcon);
    m_errorText = new QLabel(m_errorPage);
    m_errorText->setObjectName(QStringLiteral("searchErrorText"));
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorText);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("searchRetryButton"));
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch();
    m_stack->addWidget(m_errorPage);

    m_nothing = new QLabel(m_stack);
    m_nothing->setObjectName(QStringLiteral("searchNothingFound"));
    m_nothing->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_nothing->setWordWrap(true);
    m_nothing->setContentsMargins(24, 24, 24, 24);
    m_stack->addWidget(m_nothing);

    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("searchResultsList"));
    m_list->setModel(m_model);
    // The delegate is parented to the list, so it is deleted with the list.
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Rows are never selected, but clicks still reach `clicked`, which is all the view needs.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // Headers, hits and message hits have different heights, so item sizes are not uniform.
    m_list->setUniformItemSizes(false);
    m_stack->addWidget(m_list);

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { activateRow(index.row()); });
    // `activated` also covers the keyboard's Enter, so a hit can be opened without the mouse.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) { activateRow(index.row()); });
    installRowKeys(m_list);
    connect(m_retry, &QPushButton::clicked, m_controller, &UniversalSearchController::retry);
    connect(m_controller, &UniversalSearchController::changed, this, &SearchResultsView::render);
    retranslate();
    // Renders once right away, so the page matches the controller's state before its first
    // `changed` signal.
    render();
}

bool SearchResultsView::event(QEvent *event)
{
    // The error and nothing-found texts come from the catalogue, so a new language sets the
    // button's text and renders the page again.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        render();
    }
    return QWidget::event(event);
}

void SearchResultsView::retranslate()
{
    m_retry->setText(AppLocalizations::of().retry());
}

QString SearchResultsView::shownPage() const
{
    switch (m_stack->currentIndex()) {
    case 0:
        return QStringLiteral("spinner");
    case 1:
        return QStringLiteral("error");
    case 2:
        return QStringLiteral("nothing");
    default:
        return QStringLiteral("results");
    }
}

void SearchResultsView::render()
{
    const UniversalSearchState &state = m_controller->state();
    const AppLocalizations l10n = AppLocalizations::of();
    // The checks run in priority order: a running search wins over an old error, and an error wins
    // over an empty answer.
    if (state.running) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (state.error) {
        m_errorText->setText(l10n.searchFailed(*state.error));
        m_stack->setCurrentIndex(1);
        return;
    }
    if (!state.hasHits()) {
        // The model is emptied, so the hidden list does not keep the previous search's rows.
        m_model->setRows({});
        m_nothing->setText(l10n.nothingFoundFor(state.query));
        m_stack->setCurrentIndex(2);
        return;
    }
    // A search may have cached message hits but no server result; an empty DTO then adds no
    // groups, and only the Messages group is shown.
    m_model->setRows(searchRows(state.result.value_or(SearchResultDto {}), state.messageHits));
    m_stack->setCurrentIndex(3);
}

void SearchResultsView::activateRow(int row)
{
    // `activateRow` is public and takes any integer, so out-of-range rows are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SearchRow hit = m_model->rowAt(row);
    // Header rows match none of the branches below, so clicking a header does nothing.
    if (const auto *chat = std::get_if<ChatHit>(&hit))
        openChatById(this, chat->id, chat->name);
    else if (const auto *user = std::get_if<UserHit>(&hit))
        openUserProfile(this, user->username, user->id);
    else if (const auto *point = std::get_if<PointHit>(&hit))
        openPointHit(this, point->id, point->lat, point->lon);
    else if (const auto *message = std::get_if<MessageSearchHit>(&hit))
        openChatById(this, message->chatId.toLongLong(), messageHitChatName(*message));
}

} // namespace moxil
