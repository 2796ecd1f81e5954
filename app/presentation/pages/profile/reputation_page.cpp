/*
 * Builds the own-reputation page: an app bar above a stack that switches between a spinner, an
 * error column and one list view. The list's row 0 carries m_header (gauge, average text, optional
 * trend chart, history title) as an index widget, so header and events scroll together. The first
 * show finds the ProfileBloc, re-renders the score on each of its state changes and starts _load
 * once. A failed load puts up an error column whose retry runs _load again.
 */
#include "presentation/pages/profile/reputation_page.h"

#include "core/di/provider.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/pages/profile/reputation_events_model.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/reputation/reputation_chart.h"
#include "presentation/widgets/reputation/reputation_meter.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {
// Indexes into m_body, in the order its pages are added below: spinner 0, error 1, list 2.
enum BodyPage { LoadingPage, ErrorPage, ContentPage };
}

ReputationPage::ReputationPage(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reputationPage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::reputationTitle, QStringLiteral("reputation"), this);

    m_body = new QStackedWidget(this);
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(QStringLiteral("reputationSpinner"));
    m_body->addWidget(centredColumn(m_body, QStringLiteral("reputationLoading"), spinner));
    auto *errorPage = new QWidget;
    // The error page starts empty; _load adds a fresh error column to this layout on each failure.
    m_errorHost = new QVBoxLayout(errorPage);
    m_errorHost->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(errorPage);

    m_model = new ReputationEventsModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("reputationList"));
    m_list->setModel(m_model);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_body->addWidget(m_list);

    // Created without a parent; _load sets it as row 0's index widget once the model has its rows.
    m_header = new QWidget;
    m_header->setObjectName(QStringLiteral("reputationHeader"));
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(16, 24, 16, 8);
    headerColumn->setSpacing(8);
    m_meter = new ReputationMeter(100, 180, m_header);
    headerColumn->addWidget(m_meter, 0, Qt::AlignHCenter);
    m_average = new QLabel(m_header);
    m_average->setObjectName(QStringLiteral("reputationAverage"));
    m_average->setAlignment(Qt::AlignCenter);
    setFontPx(m_average, 14);
    m_average->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    headerColumn->addWidget(m_average);
    headerColumn->addSpacing(24);
    auto *chart = new QWidget(m_header);
    m_chartHost = new QVBoxLayout(chart);
    m_chartHost->setContentsMargins(0, 0, 0, 0);
    headerColumn->addWidget(chart);
    auto *history = new QLabel(m_header);
    setFontPx(history, 15, QFont::DemiBold);
    keepTranslated(history, [history] { history->setText(currentTexts().reputationChangesTitle()); });
    headerColumn->addWidget(history);
    // The delegate gets the model and the header so that row 0's height can follow the header
    // widget.
    m_list->setItemDelegate(new ReputationEventDelegate(m_model, m_header, m_list));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_body, 1);
    keepTranslated(this, [this] { renderScore(); });
}

// The loaded user's reputationScore, cut to an int; 100 while no bloc is found or its user is not
// loaded.
int ReputationPage::shownScore() const
{
    const auto user = m_bloc ? m_bloc->loadedUser() : std::nullopt;
    return user ? int(user->reputationScore) : 100;
}

void ReputationPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The bloc is looked up on a show, not in the constructor, and only while none has been found,
    // so the stateChanged connection is made once per bloc.
    if (!m_bloc) {
        m_bloc = lookup<ProfileBloc>(this);
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &ReputationPage::renderScore);
    }
    renderScore();
    // The events load once per page; later shows only refresh the gauge and the average from the
    // bloc.
    if (!m_started) {
        m_started = true;
        startDetached(_load(), QStringLiteral("Reputation events"));
    }
}

void ReputationPage::renderScore()
{
    const int score = shownScore();
    m_meter->setScore(score);
    m_average->setText(currentTexts().reputationAverage(score));
}

QCoro::Task<void> ReputationPage::_load()
{
    // The page may be destroyed while the request is awaited; every member access after the await
    // sits behind this check.
    QPointer<ReputationPage> alive(this);
    m_body->setCurrentIndex(LoadingPage);
    // The page's own client: every instance adds the bearer token and drops it on a 401 itself.
    auto api = std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the reputation page")));
    QString failure;
    nlohmann::json events;
    try {
        events = co_await api->getMyReputationEvents();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = currentTexts().somethingWentWrong();
    }
    if (!alive)
        co_return;
    if (!failure.isEmpty()) {
        // The previous error column is deleted first so that retries do not stack columns; on the
        // first failure this deletes a null pointer, which does nothing.
        delete m_errorBox;
        m_errorBox = errorColumn(nullptr, QStringLiteral("reputationError"), 48, failure, &AppLocalizations::retry,
            QStringLiteral("reputationRetry"), [this] { startDetached(_load(), QStringLiteral("Reputation events")); });
        m_errorHost->addWidget(m_errorBox);
        m_body->setCurrentIndex(ErrorPage);
        co_return;
    }
    // m_events is set before buildHeader, which reads it for the chart; the header is then placed
    // on row 0 of the newly set rows.
    m_events = std::move(events);
    buildHeader();
    m_model->setEvents(reputationEventRows(m_events));
    m_list->setIndexWidget(m_model->index(0), m_header);
    m_body->setCurrentIndex(ContentPage);
}

void ReputationPage::buildHeader()
{
    // Deletes the previous chart box and its layout item, so a reload never shows two charts.
    while (QLayoutItem *item = m_chartHost->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<ReputationDataPoint> points = dailyReputation(m_events);
    // With no daily points the chart area stays empty and the history title follows the average
    // directly.
    if (points.isEmpty())
        return;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 16);
    column->setSpacing(8);
    auto *title = new QLabel(box);
    title->setObjectName(QStringLiteral("reputationTrend"));
    setFontPx(title, 15, QFont::DemiBold);
    keepTranslated(title, [title] { title->setText(currentTexts().reputationTrendTitle()); });
    column->addWidget(title);
    column->addWidget(new ReputationChart(points, 120, box));
    m_chartHost->addWidget(box);
}

} // namespace moxil
