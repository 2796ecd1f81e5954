/*
 * Shows one chat's leaderboard inside a stacked widget with four faces: a spinner, an error with
 * retry, an empty note and the list. The constructor builds all faces, then calls retranslate,
 * render and load in turn. load runs _load as a detached coroutine that fetches the entries, then
 * records either an error text or the new entries. render picks the face from that state alone.
 * Clicks or the open key on a row go to openProfile, which reads the model's raw entry to build
 * the profile route and its extra data.
 */
#include "presentation/pages/chat_info/chat_leaderboard_page.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat_info/chat_info_navigation.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/pages/chat_info/chat_leaderboard_model.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/row_keys.h"

#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Uses a default-constructed AppLocalizations when maybeOf has none to give.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

ChatLeaderboardPage::ChatLeaderboardPage(QString chatId, QWidget *parent)
    : QWidget(parent)
    , m_chatId(std::move(chatId))
{
    setObjectName(QStringLiteral("chatLeaderboardPage"));
    setAutoFillBackground(true);
    // The bar's title is set later by retranslate, so it follows language changes.
    m_bar = new PageAppBar(QString(), QStringLiteral("chatLeaderboard"), this);

    m_stack = new QStackedWidget(this);
    m_spinnerPage = new QWidget(m_stack);
    auto *spinnerLayout = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new ProgressIndicator(m_spinnerPage);
    spinner->setObjectName(QStringLiteral("chatLeaderboardSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_spinnerPage);

    m_errorPage = new QWidget(m_stack);
    m_errorPage->setObjectName(QStringLiteral("chatLeaderboardError"));
    auto *errorLayout = new QVBoxLayout(m_errorPage);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->addStretch(1);
    auto *icon = new QLabel(m_errorPage);
    icon->setPixmap(materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), 48, 2.0));
    errorLayout->addWidget(icon, 0, Qt::AlignHCenter);
    m_errorMessage = new QLabel(m_errorPage);
    m_errorMessage->setObjectName(QStringLiteral("chatLeaderboardErrorMessage"));
    m_errorMessage->setTextFormat(Qt::PlainText);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setAlignment(Qt::AlignCenter);
    errorLayout->addWidget(m_errorMessage);
    m_retry = new QPushButton(m_errorPage);
    m_retry->setObjectName(QStringLiteral("chatLeaderboardRetry"));
    m_retry->setProperty("variant", QStringLiteral("text"));
    m_retry->setCursor(Qt::PointingHandCursor);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    // Retry goes straight to load; the error face stays up until the new answer arrives, since
    // render only switches after _load finishes.
    connect(m_retry, &QPushButton::clicked, this, &ChatLeaderboardPage::load);
    m_stack->addWidget(m_errorPage);

    m_empty = new QLabel(m_stack);
    m_empty->setObjectName(QStringLiteral("chatLeaderboardEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setContentsMargins(24, 24, 24, 24);
    m_stack->addWidget(m_empty);

    // The model is parented to the page, not the list, and its entries are what openProfile reads.
    m_model = new ChatLeaderboardModel(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("chatLeaderboardList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new ChatLeaderboardDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Possible because the delegate gives every row the same size hint.
    m_list->setUniformItemSizes(true);
    // Needed so hover states reach the delegate, which tints linked rows under the mouse.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click on a row without a username is ignored, since openProfile returns false for it.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { openProfile(index.row()); });
    // Keyboard activation of a row takes the same path as a click.
    installRowKeys(m_list, { .open = [this](const QModelIndex &index) { openProfile(index.row()); } });
    m_stack->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    // The order matters: the labels get text first, then render shows the spinner (no entries yet
    // and no error), then the first load starts.
    retranslate();
    render();
    load();
}

void ChatLeaderboardPage::load()
{
    // The coroutine runs on its own; the string labels the background task.
    startDetached(_load(), QStringLiteral("Loading a chat leaderboard"));
}

QCoro::Task<void> ChatLeaderboardPage::_load()
{
    // The page may be destroyed while the request is pending; this pointer turns null then and is
    // checked before any member is touched.
    QPointer<ChatLeaderboardPage> alive(this);
    std::vector<nlohmann::json> entries;
    std::optional<QString> failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        const nlohmann::json reply = co_await api->getChatLeaderboard(m_chatId);
        // A reply that is not an array leaves the entries empty, which shows the empty note
        // instead of an error.
        if (reply.is_array())
            entries.assign(reply.begin(), reply.end());
    } catch (const std::exception &error) {
        // Only std::exception failures are caught here; the text shown comes from
        // displayedFailureText.
        failure = displayedFailureText(error);
    }
    // Nothing after this point may run on a deleted page.
    if (!alive)
        co_return;
    // A failure keeps the model's earlier entries but shows the error face over them, since render
    // checks the error first.
    if (failure) {
        m_error = *failure;
    } else {
        m_error.clear();
        // Set once, after the first success; from then on the spinner face is never chosen again.
        m_hasEntries = true;
        m_model->setEntries(std::move(entries));
    }
    render();
}

bool ChatLeaderboardPage::openProfile(int row)
{
    // Rejects rows outside the current entries, such as an index from before a reset.
    if (row < 0 || row >= int(m_model->entries().size()))
        return false;
    const nlohmann::json &entry = m_model->entries()[size_t(row)];
    const QString username = leaderboard::username(entry);
    // Entries without a username have no profile to open.
    if (username.isEmpty())
        return false;
    QVariantMap extra;
    // Reads a string field of the entry; a missing or non-string field becomes an invalid
    // QVariant, which is still inserted under its key.
    auto text = [&entry](const char *key) -> QVariant {
        const auto found = entry.find(key);
        return found != entry.end() && found->is_string() ? QVariant(QString::fromStdString(found->get<std::string>()))
                                                          : QVariant();
    };
    extra.insert(QStringLiteral("name"), text("name"));
    extra.insert(QStringLiteral("avatarEmoji"), text("avatar_emoji"));
    extra.insert(QStringLiteral("avatarColor"), text("avatar_color"));
    const auto userId = entry.find("user_id");
    // JSON numbers are read as double and truncated to qint64, e.g. 42 stays 42; a missing or
    // non-numeric id adds no "userId" key.
    if (userId != entry.end() && userId->is_number())
        extra.insert(QStringLiteral("userId"), qint64(userId->get<double>()));
    // Opens the named "user-profile" route with the username, passing the entry's fields as extra
    // data.
    openPage(this,
        { routerFor(this).namedLocation(QStringLiteral("user-profile"), { { QStringLiteral("username"), username } }),
            extra });
    return true;
}

void ChatLeaderboardPage::render()
{
    // Order of precedence: error, then the spinner before any successful load, then the empty
    // note, then the list.
    if (!m_error.isEmpty()) {
        m_errorMessage->setText(m_error);
        m_stack->setCurrentWidget(m_errorPage);
    } else if (!m_hasEntries) {
        m_stack->setCurrentWidget(m_spinnerPage);
    } else if (m_model->rowCount() == 0) {
        m_stack->setCurrentWidget(m_empty);
    } else {
        m_stack->setCurrentWidget(m_list);
    }
}

void ChatLeaderboardPage::changeEvent(QEvent *event)
{
    // Relabels on a language change, then lets QWidget handle the event as usual.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatLeaderboardPage::retranslate()
{
    // The title, the retry label and the empty note are the only texts that depend on the
    // language.
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.leaderboard());
    m_retry->setText(l10n.retry());
    m_empty->setText(l10n.leaderboardEmpty());
}

} // namespace moxil
