/*
 * Builds the reputation part of another user's profile. The constructor draws a spinner through
 * render() and starts _load() detached, which asks for the overall reputation and, when a chat id
 * was given, the reputation in that chat, reads the score and the history from the reply, stores
 * them and calls render() again. render() tears the layout down and rebuilds one of three shapes:
 * the spinner, the overall content alone, or a tab bar over a stacked widget with the chat content
 * at index 0 and the overall content at index 1. m_loading stays true until _load() ends, and
 * changeEvent() re-renders only after that.
 */
#include "presentation/pages/user_profile/user_reputation_section.h"
#include "core/utils/log_categories.h"

#include "core/di/service_locator.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/reputation/reputation_chart.h"
#include "presentation/widgets/reputation/reputation_meter.h"

#include <QDebug>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

namespace {

// A section heading: a 13 px medium-weight grey label that wraps, so a long chat name in the title
// breaks onto further lines instead of widening the section.
QLabel *heading(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    setFontPx(label, 13, QFont::Medium);
    label->setStyleSheet(QStringLiteral("color: #757575;"));
    label->setWordWrap(true);
    return label;
}

} // namespace

UserReputationSection::UserReputationSection(
    std::int64_t userId, std::optional<QString> chatId, std::optional<QString> chatName, QWidget *parent)
    : QWidget(parent)
    , m_userId(userId)
    , m_chatId(std::move(chatId))
    , m_chatName(std::move(chatName))
{
    setObjectName(QStringLiteral("userReputationSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 8, 16, 8);
    m_layout->setSpacing(16);
    // m_loading starts true, so this first render() shows only the spinner; startDetached() runs
    // the load without the constructor waiting for it.
    render();
    startDetached(_load(), QStringLiteral("User reputation"));
}

QString UserReputationSection::shortChatName(const std::optional<QString> &chatName, const QString &fallback)
{
    // The fallback is used only when no name was given at all; a given empty name stays empty. A
    // 20-character name gives its first 12 characters plus "…", 13 in all, while a 14-character
    // name stays whole.
    const QString name = chatName.value_or(fallback);
    return name.size() > 14 ? name.left(12) + QStringLiteral("…") : name;
}

QCoro::Task<void> UserReputationSection::_load()
{
    // The section can be destroyed while the requests are awaited; the guard is checked before any
    // member is written after the awaits.
    QPointer<UserReputationSection> alive(this);
    std::optional<int> global;
    std::optional<int> chat;
    QList<ReputationDataPoint> history;
    bool ok = false;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        // The chat request is created, when there is a chat id, before the overall one is awaited.
        // The user id is sent as its decimal text.
        auto globalTask = api->getUserReputation(QString::number(m_userId));
        std::optional<QCoro::Task<qint64>> chatTask;
        if (m_chatId)
            chatTask.emplace(api->getChatReputation(*m_chatId, QString::number(m_userId)));
        const nlohmann::json data = co_await std::move(globalTask);
        if (chatTask)
            chat = int(co_await std::move(*chatTask));
        // 100 is the value kept when the reply is not an object or has no numeric "global_score".
        // std::trunc cuts toward zero, so 87.9 gives 87 and -3.5 gives -3.
        global = 100;
        if (data.is_object()) {
            const auto score = data.find("global_score");
            if (score != data.end() && score->is_number())
                global = int(std::trunc(score->get<double>()));
            const auto list = data.find("history");
            if (list != data.end() && list->is_array()) {
                for (const nlohmann::json &entry : *list) {
                    // Entries that are not objects or have no string "date" are skipped one by
                    // one, leaving the rest of the history intact.
                    if (!entry.is_object() || !entry.contains("date") || !entry["date"].is_string())
                        continue;
                    const QDateTime date = QDateTime::fromString(
                        QString::fromStdString(entry["date"].get<std::string>()), Qt::ISODateWithMs);
                    // An entry whose date cannot be read is left out rather than failing the whole history.
                    if (!date.isValid())
                        continue;
                    const auto value = entry.find("score");
                    const int entryScore
                        = value != entry.end() && value->is_number() ? int(std::trunc(value->get<double>())) : 100;
                    history.append({ date.toLocalTime(), entryScore });
                }
            }
        }
        // Reached only when neither request threw. On an exception from either await, the stored
        // scores and history are left untouched, so the gauges fall back to 100 through value_or
        // and the chart is left out.
        ok = true;
    } catch (const std::exception &e) {
        qCDebug(screenLog).noquote() << "UserReputationSection: loading the reputation failed:" << e.what();
    }
    if (!alive)
        co_return;
    if (ok) {
        m_globalScore = global;
        m_chatScore = chat;
        m_history = history;
    }
    // Loading ends whether the requests succeeded or failed, so the spinner never stays on after a
    // failure.
    m_loading = false;
    render();
}

void UserReputationSection::changeEvent(QEvent *event)
{
    // While loading, the spinner has no text to translate, so re-rendering is skipped; afterwards
    // render() keeps the chosen tab.
    if (event->type() == QEvent::LanguageChange && !m_loading)
        render();
    QWidget::changeEvent(event);
}

QWidget *UserReputationSection::overallContent()
{
    const AppLocalizations t = currentTexts();
    // Created without a parent; render() puts it into the layout or the stacked widget, which
    // takes it over.
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("userReputationOverall"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(heading(box, t.overallReputation()));
    column->addWidget(new ReputationMeter(m_globalScore.value_or(100), 160, box), 0, Qt::AlignHCenter);
    // The history heading and chart are added only when at least one history entry was read.
    if (!m_history.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(heading(box, t.reputationHistory4Months()));
        column->addWidget(new ReputationChart(m_history, 100, box));
    }
    return box;
}

QWidget *UserReputationSection::chatContent()
{
    const AppLocalizations t = currentTexts();
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("userReputationChat"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The heading uses the chat's full name, or the "unknown chat" text when none was given; only
    // the tab title is shortened.
    column->addWidget(heading(box, t.repInChatTitle(m_chatName.value_or(t.unknownChat()))));
    column->addWidget(new ReputationMeter(m_chatScore.value_or(100), 160, box), 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

void UserReputationSection::render()
{
    // The current tab is read before the tab bar is deleted, so a re-render after a language
    // change keeps the reader on the same tab; the first time it is 0, the chat tab.
    const int selected = m_tabs ? m_tabs->currentIndex() : 0;
    // Every widget of the layout is deleted, including the old tab bar and stack, which is why
    // both pointers are reset right after.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_tabs = nullptr;
    m_contents = nullptr;
    if (m_loading) {
        auto *box = new QWidget(this);
        box->setFixedHeight(160);
        auto *inner = new QVBoxLayout(box);
        auto *spinner = new ProgressIndicator(box);
        spinner->setObjectName(QStringLiteral("userReputationSpinner"));
        inner->addWidget(spinner, 0, Qt::AlignCenter);
        m_layout->addWidget(box);
        return;
    }
    // Without a chat there is nothing to switch between, so the overall content is shown without
    // tabs.
    if (!m_chatId) {
        m_layout->addWidget(overallContent());
        return;
    }
    const AppLocalizations t = currentTexts();
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("userReputationTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setElideMode(Qt::ElideRight);
    // Tab order matches the stack's page order (0 chat, 1 overall), which lets currentChanged pass
    // its index straight to setCurrentIndex below.
    m_tabs->addTab(shortChatName(m_chatName, t.thisChat()));
    m_tabs->addTab(t.overallReputation());
    m_contents = new QStackedWidget(this);
    m_contents->addWidget(chatContent());
    m_contents->addWidget(overallContent());
    m_tabs->setCurrentIndex(selected);
    m_contents->setCurrentIndex(selected);
    connect(m_tabs, &QTabBar::currentChanged, m_contents, &QStackedWidget::setCurrentIndex);
    m_layout->addWidget(m_tabs);
    m_layout->addWidget(m_contents);
}

} // namespace moxil
