/*
 * Builds the stacked body's four pages in the order of BodyPage, so each enum value is its page's
 * index, and picks among them from the loading flag, the error text and the rows the page
 * supplies. beginLoad and endLoad bracket each load with a rising ticket, so only the newest load
 * may clear the loading flag or set the error. A successful end leaves the refresh to the caller.
 * Language changes and theme switches call rebuild, which refreshes while keeping focus and
 * restores the scroll position once layout has run.
 */
#include "presentation/pages/profile/list_state_body.h"

#include "core/theme/theme_changes.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/progress_indicator.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace moxil {

namespace {
// Each value must match the order of the addWidget calls in the constructor; inserting a page
// elsewhere shifts every later index.
enum BodyPage { LoadingPage, ErrorPage, EmptyPage, ListPage };
}

ListStateBody::ListStateBody(const QString &prefix, QWidget *empty, Rows rows, CatalogueText retryText,
    std::function<void()> onRetry, QWidget *parent)
    : QStackedWidget(parent)
    , m_prefix(prefix)
    , m_rows(std::move(rows))
    , m_retryText(retryText)
    , m_onRetry(std::move(onRetry))
{
    auto *spinner = new ProgressIndicator;
    spinner->setObjectName(prefix + QStringLiteral("Spinner"));
    addWidget(centredColumn(this, prefix + QStringLiteral("Loading"), spinner));
    auto *errorPage = new QWidget;
    m_errorHost = new QVBoxLayout(errorPage);
    m_errorHost->setContentsMargins(0, 0, 0, 0);
    addWidget(errorPage);
    addWidget(empty);
    auto *list = new QWidget;
    m_listLayout = new QVBoxLayout(list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(0);
    m_scroll = scrollingBody(this, list, prefix + QStringLiteral("Scroll"));
    addWidget(m_scroll);
    // m_loading starts true, so the spinner shows until a first load ends with a failure or the
    // caller refreshes after success.
    setCurrentIndex(LoadingPage);
    connect(ThemeChanges::notifier(), &ThemeChanges::applied, this, &ListStateBody::rebuild);
}

void ListStateBody::changeEvent(QEvent *event)
{
    QStackedWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        rebuild();
}

void ListStateBody::rebuild()
{
    const int position = m_scroll->verticalScrollBar()->value();
    keepFocusAcross(this, [this] { refresh(); }); // the focused row's control goes with its row
    // The new rows' height reaches the scroll bar once the layout has run.
    QTimer::singleShot(0, this, [this, position] { m_scroll->verticalScrollBar()->setValue(position); });
}

void ListStateBody::setListMargins(int left, int top, int right, int bottom)
{
    m_listLayout->setContentsMargins(left, top, right, bottom);
}

std::uint64_t ListStateBody::beginLoad()
{
    m_loading = true;
    m_error.clear();
    refresh();
    // Pre-increment: the first load gets ticket 1, and each later beginLoad makes every earlier
    // ticket stale, so endLoad refuses it.
    return ++m_ticket;
}

bool ListStateBody::endLoad(std::uint64_t ticket, const QString &failure)
{
    if (ticket != m_ticket)
        return false;
    m_loading = false;
    m_error = failure;
    // A success does not refresh here; load() hands the value back and the caller stores it and
    // calls refresh(), which then leaves the spinner.
    if (!failure.isEmpty())
        refresh();
    return failure.isEmpty();
}

void ListStateBody::refresh()
{
    if (m_loading) {
        setCurrentIndex(LoadingPage);
        return;
    }
    if (!m_error.isEmpty()) {
        // Later: the retry button of the old box may be the one whose click led here.
        if (m_errorBox) {
            // Clearing the names means lookups such as "<prefix>Retry" find only the new box, not
            // the one still waiting for deletion.
            m_errorBox->setObjectName(QString());
            for (QObject *child : m_errorBox->findChildren<QObject *>())
                child->setObjectName(QString());
            m_errorBox->hide();
            m_errorBox->deleteLater();
        }
        // With the prefix "sessions" the box is "sessionsError", its text "sessionsErrorMessage"
        // and its button "sessionsRetry".
        m_errorBox = errorColumn(nullptr, m_prefix + QStringLiteral("Error"), 64,
            m_formatError ? m_formatError(m_error) : m_error, m_retryText, m_prefix + QStringLiteral("Retry"),
            m_onRetry);
        m_errorHost->addWidget(m_errorBox);
        setCurrentIndex(ErrorPage);
        contentReady(this); // the focus may land in what came
        return;
    }
    const QList<QWidget *> rows = m_rows ? m_rows() : QList<QWidget *>();
    if (rows.isEmpty()) {
        setCurrentIndex(EmptyPage);
        contentReady(this); // the focus may land in what came
        return;
    }
    // Deletes the old rows, dividers and stretch; the stretch item has no widget, so deleting its
    // null widget does nothing.
    while (QLayoutItem *item = m_listLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Three rows give row, divider, row, divider, row, and the stretch after them keeps the rows
    // at the top.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            m_listLayout->addWidget(horizontalDivider(nullptr));
        m_listLayout->addWidget(rows.at(i));
    }
    m_listLayout->addStretch(1);
    setCurrentIndex(ListPage);
    contentReady(this); // the focus may land in what came
}

} // namespace moxil
