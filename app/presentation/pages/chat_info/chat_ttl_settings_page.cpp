/*
 * Lets the user pick a chat's message lifetime from the fixed ttlOptions list and saves it through
 * the API. The page holds two numbers, the lifetime it opened with and the chosen one; refresh
 * redraws radios, error box, save button and spinner from them and from the saving flag. When no
 * lifetime is passed in, _loadCurrent reads the chat first and then calls showForm, which sets
 * both numbers and shows the form. save starts _save only when canSave allows it. A successful
 * _save notifies ChatInfoNotifier, emits saved and closes the page with the new lifetime as
 * result; a failure keeps the page and the choice.
 */
#include "presentation/pages/chat_info/chat_ttl_settings_page.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_changes.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "data/datasources/remote/api_data_source.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat_info/chat_info_navigation.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"

#include <QButtonGroup>
#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Uses a default-constructed AppLocalizations when maybeOf has none to give.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Builds a stylesheet from the scheme's onSurfaceVariant, e.g. "color: #rrggbb;", for
// keepThemedSheet to apply to secondary labels.
QString secondaryTextSheet(const ColorScheme &scheme)
{
    return QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name());
}

} // namespace

// With currentDays the form shows at once; without it the loading face shows while the chat is
// read.
ChatTtlSettingsPage::ChatTtlSettingsPage(std::int64_t chatId, std::optional<std::int64_t> currentDays, QWidget *parent)
    : QWidget(parent)
    , m_chatId(chatId)
{
    setObjectName(QStringLiteral("chatTtlPage"));
    setAutoFillBackground(true);

    m_bar = new PageAppBar(QString(), QStringLiteral("chatTtl"), this);
    m_save = new QToolButton(m_bar);
    m_save->setObjectName(QStringLiteral("chatTtlSave"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_bar->addAction(m_save);
    m_saveSpinner = new ProgressIndicator(m_bar, 16, 2);
    m_saveSpinner->setObjectName(QStringLiteral("chatTtlSaveSpinner"));
    m_saveSpinner->hide();
    m_bar->addAction(m_saveSpinner);
    connect(m_save, &QToolButton::clicked, this, &ChatTtlSettingsPage::save);

    m_stack = new QStackedWidget(this);
    m_loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *spinner = new ProgressIndicator(m_loading);
    spinner->setObjectName(QStringLiteral("chatTtlSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Made without a parent; setWidget on the scroll area below takes it over.
    m_form = new QWidget;
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 16);
    form->setSpacing(0);
    m_errorBox = new QLabel(m_form);
    m_errorBox->setObjectName(QStringLiteral("chatTtlError"));
    m_errorBox->setTextFormat(Qt::PlainText);
    m_errorBox->setWordWrap(true);
    // Fixed red text on a light red band, independent of the theme; shown only while there is an
    // error text.
    m_errorBox->setStyleSheet(QStringLiteral("QLabel { color: #D32F2F; background: rgba(244, 67, 54, 0.1);"
                                             " padding: 12px 16px; }"));
    m_errorBox->hide();
    form->addWidget(m_errorBox);
    m_subtitle = new QLabel(m_form);
    m_subtitle->setObjectName(QStringLiteral("chatTtlSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setContentsMargins(16, 16, 16, 8);
    keepThemedSheet(m_subtitle, secondaryTextSheet);
    form->addWidget(m_subtitle);

    // One radio per ttlOptions entry, appended to m_options in the same order, so index i of
    // m_options and of ttlOptions name the same choice.
    auto *group = new QButtonGroup(this);
    const QList<TtlOption> &options = ttlOptions();
    for (const TtlOption &option : options) {
        auto *row = new QWidget(m_form);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(16, 8, 16, 8);
        rowLayout->setSpacing(16);
        auto *icon = new QLabel(row);
        // A lifetime of 0 days gets the all_inclusive icon, any other the timer icon, in the
        // theme's secondary colour.
        keepThemed(icon, [icon, timed = option.days != 0] {
            icon->setPixmap(materialPixmap(timed ? QStringLiteral("timer") : QStringLiteral("all_inclusive"),
                AppTheme::current().onSurfaceVariant, 24, 2.0));
        });
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        auto *textColumn = new QVBoxLayout;
        textColumn->setSpacing(2);
        auto *radio = new QRadioButton(row);
        // Named after the days, e.g. chatTtlOption7 for the seven-day choice.
        radio->setObjectName(QStringLiteral("chatTtlOption%1").arg(option.days));
        radio->setCursor(Qt::PointingHandCursor);
        radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        group->addButton(radio);
        textColumn->addWidget(radio, 0, Qt::AlignLeading);
        auto *subtitle = new QLabel(row);
        subtitle->setWordWrap(true);
        subtitle->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        subtitle->setIndent(28); // under the radio's text, on the leading side in either direction
        // Only choices whose subtitle member pointer is set show a second line; retranslate fills
        // it under the same condition.
        subtitle->setVisible(option.subtitle != nullptr);
        keepThemedSheet(subtitle, secondaryTextSheet);
        textColumn->addWidget(subtitle);
        rowLayout->addLayout(textColumn, 1);
        form->addWidget(row);
        // The whole row answers a click, not only the radio's text.
        row->setProperty("ttlDays", QVariant::fromValue<qint64>(option.days));
        row->setCursor(Qt::PointingHandCursor);
        // Filtered by the page, whose eventFilter turns a mouse release on the row into select.
        row->installEventFilter(this);
        const std::int64_t days = option.days;
        // Clicking an already checked radio in a non-exclusive group unchecks it; select then
        // refresh checks it again from m_selected.
        connect(radio, &QRadioButton::clicked, this, [this, days] { select(days); });
        m_options.append(radio);
        m_optionSubtitles.append(subtitle);
    }
    // Exclusivity is kept by refresh instead, which checks only the radio whose days equal
    // m_selected.
    group->setExclusive(false); // a lifetime outside the five marks none
    form->addStretch(1);
    scroll->setWidget(m_form);
    m_stack->addWidget(scroll);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);

    retranslate();
    // A known lifetime skips the read; otherwise save is disabled while the loading face is up.
    if (currentDays) {
        showForm(*currentDays);
    } else {
        m_stack->setCurrentWidget(m_loading);
        m_save->setEnabled(false);
        startDetached(_loadCurrent(), QStringLiteral("Message lifetime: reading the chat"));
    }
}

// Initial and chosen start equal, so save stays disabled until the user picks another choice.
void ChatTtlSettingsPage::showForm(std::int64_t currentDays)
{
    m_initial = currentDays;
    m_selected = currentDays;
    // Index 1 is the scroll area with the form; index 0 is the loading face, added first.
    m_stack->setCurrentIndex(1);
    refresh();
}

// Reads the chat through GetChatInfoUsecase, using the numeric id as a string.
QCoro::Task<void> ChatTtlSettingsPage::_loadCurrent()
{
    QPointer<ChatTtlSettingsPage> alive(this);
    // Used only when the read fails: the form then opens on 1 day with the error box above it.
    std::int64_t days = 1;
    try {
        std::shared_ptr<GetChatInfoUsecase> usecase = sl.get<GetChatInfoUsecase>();
        const ChatWithActions info = co_await usecase->execute(QString::number(m_chatId));
        days = info.chat.messageTtlDays;
    } catch (const std::exception &error) {
        if (!alive)
            co_return;
        // The error is kept and the code falls through to showForm, so a failed read still shows
        // the form with the error visible.
        m_error = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    // Reached after success or failure, as long as the page is still alive.
    showForm(days);
}

bool ChatTtlSettingsPage::canSave() const
{
    // Needs no save running, the form face showing and a changed choice: opened with 7, picking 30
    // enables save; going back to 7 disables it again.
    return !m_saving && m_stack->currentIndex() == 1 && m_selected != m_initial;
}

void ChatTtlSettingsPage::select(std::int64_t days)
{
    // While saving, the choice is frozen; refresh puts the radios back to the choice being saved.
    if (m_saving) {
        refresh();
        return;
    }
    m_selected = days;
    refresh();
}

void ChatTtlSettingsPage::save()
{
    // Ignores clicks or calls made while saving, before the form shows, or with no change.
    if (canSave())
        startDetached(_save(), QStringLiteral("Saving the message lifetime"));
}

QCoro::Task<void> ChatTtlSettingsPage::_save()
{
    QPointer<ChatTtlSettingsPage> alive(this);
    // Taken before the await, so the request and the saved signal use the choice made when saving
    // began.
    const std::int64_t days = m_selected;
    // Set before the request: refresh then disables the radios, hides the save button and shows
    // the spinner.
    m_saving = true;
    m_error.clear();
    refresh();
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        co_await api->updateChatTTL(m_chatId, days);
    } catch (const std::exception &error) {
        // Touches no member if the page was destroyed during the request.
        if (!alive)
            co_return;
        m_error = displayedFailureText(error);
        // Clears the flag, so the user can retry; m_selected is untouched, so the failed choice
        // stays selected.
        m_saving = false;
        refresh();
        co_return;
    }
    // Sent through the notifier singleton before the alive check, so the chat's other screens hear
    // of the change even if this page is gone.
    emit ChatInfoNotifier::instance()->chatChanged(m_chatId);
    // Emitting or closing a destroyed page must not happen, so both wait for this check.
    if (!alive)
        co_return;
    // The new lifetime goes out both through the signal and as the closed page's result.
    emit saved(days);
    closePage(this, QVariant::fromValue<qint64>(days));
}

void ChatTtlSettingsPage::refresh()
{
    const QList<TtlOption> &options = ttlOptions();
    // Relies on m_options matching ttlOptions index for index, as the constructor built them.
    for (int i = 0; i < m_options.size(); ++i) {
        m_options[i]->setChecked(options[i].days == m_selected);
        m_options[i]->setEnabled(!m_saving);
    }
    // The text is set even when hidden; an empty error both hides the box and blanks it.
    m_errorBox->setVisible(!m_error.isEmpty());
    m_errorBox->setText(m_error);
    // During a save the spinner takes the save button's place in the bar.
    m_save->setVisible(!m_saving);
    m_save->setEnabled(canSave());
    m_saveSpinner->setVisible(m_saving);
}

bool ChatTtlSettingsPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // Only the option rows carry "ttlDays", so other watched objects fall through untouched.
        const QVariant days = watched->property("ttlDays");
        if (days.isValid())
            select(days.value<qint64>());
    }
    // The event is never consumed here, so the row's children still get their normal handling.
    return QWidget::eventFilter(watched, event);
}

void ChatTtlSettingsPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ChatTtlSettingsPage::retranslate()
{
    const AppLocalizations l10n = texts();
    m_bar->titleLabel()->setText(l10n.messageLifetime());
    m_save->setText(l10n.save());
    m_subtitle->setText(l10n.ttlSettingsSubtitle());
    const QList<TtlOption> &options = ttlOptions();
    for (int i = 0; i < m_options.size(); ++i) {
        // Each option names its label as a pointer to an AppLocalizations member function, called
        // on the current texts.
        m_options[i]->setText((l10n.*options[i].label)());
        // Options without a subtitle keep an empty, hidden label.
        if (options[i].subtitle)
            m_optionSubtitles[i]->setText((l10n.*options[i].subtitle)());
    }
}

void showChatTtlPicker(QWidget *context, std::int64_t chatId, std::int64_t currentDays)
{
    // Opens the lifetime route for the chat id, passing the current lifetime as the page's data.
    openPage(
        context, { QStringLiteral("/chats/%1/info/lifetime").arg(chatId), QVariant::fromValue<qint64>(currentDays) });
}

} // namespace moxil
