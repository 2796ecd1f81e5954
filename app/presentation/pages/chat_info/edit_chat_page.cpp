/*
 * Shows and edits a chat's look, texts, username and settings, then sends them to the server. A
 * page built from a Chat builds its form at once. A page built from a key shows a spinner while
 * _loadChat fetches the chat, then shows either an error label or the form. The form is assembled
 * by the add-parts methods through EditChatFormColumn, and every translatable text is a closure in
 * m_texts that retranslate reruns. The chosen emoji, colour and background live in members, and
 * refreshLook pushes them into every picker and preview. The coroutines check a QPointer after
 * each await before touching the page.
 */
#include "presentation/pages/chat_info/edit_chat_page.h"
#include "core/utils/log_categories.h"

#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/theme_changes.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "domain/usecases/get_chat_by_username_usecase.h"
#include "domain/usecases/get_chat_info_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat_info/chat_appearance.h"
#include "presentation/pages/chat_info/chat_info_navigation.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/pages/chat_info/edit_chat_form_column.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/pages/chat_info/username_dialog.h"
#include "presentation/widgets/color_picker_widget.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QDebug>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Same fallback as in the form parts: default localizations when none are available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// "dd.MM.yyyy" in local time, or empty for a missing or unreadable moment.
QString historyDate(const nlohmann::json &entry)
{
    // A missing or non-string "expires_at" gives an empty date, and refreshHistory then omits the
    // "until" line.
    const auto found = entry.find("expires_at");
    if (found == entry.end() || !found->is_string())
        return {};
    const QString text = QString::fromStdString(found->get<std::string>());
    // Three formats are tried in order: ISO with milliseconds, plain ISO, then RFC 2822. The first
    // valid parse wins.
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::RFC2822Date);
    if (!moment.isValid())
        return {};
    return moment.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString historyUsername(const nlohmann::json &entry)
{
    const auto found = entry.find("username");
    // A missing or non-string username yields an empty string, so that row shows only "@".
    return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

EditChatPage::EditChatPage(Chat chat, QWidget *parent)
    : QWidget(parent)
    , m_chat(std::move(chat))
{
    // init must run first, because buildForm fills m_scroll and m_stack, which init creates.
    init();
    buildForm();
}

EditChatPage::EditChatPage(QString chatKey, QWidget *parent)
    : QWidget(parent)
{
    init();
    // The page shows the spinner from init until the detached load finishes.
    startDetached(_loadChat(std::move(chatKey)), QStringLiteral("Edit chat: loading the chat"));
}

void EditChatPage::init()
{
    setObjectName(QStringLiteral("editChatPage"));
    setAutoFillBackground(true);
    m_bar = new PageAppBar(QString(), QStringLiteral("editChat"), this);
    // The bar is created with an empty title. The title is filled by this setter when retranslate
    // runs at the end of init.
    m_texts.push_back([this] { m_bar->titleLabel()->setText(texts().editChatDialogTitle()); });

    // Three stack pages: spinner, load error and the scrolling form. Only setCurrentWidget selects
    // a page, so their order does not matter.
    m_stack = new QStackedWidget(this);
    m_loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *spinner = new ProgressIndicator(m_loading);
    spinner->setObjectName(QStringLiteral("editChatSpinner"));
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_loadError = new QLabel(m_stack);
    m_loadError->setObjectName(QStringLiteral("editChatLoadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_loadError);
    m_scroll = new QScrollArea(m_stack);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_stack->addWidget(m_scroll);

    // The save button stays hidden until buildForm shows it. Its spinner sits centred in the
    // button's own layout and replaces the label while a save runs.
    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("editChatSave"));
    m_save->setMinimumHeight(48);
    m_save->setCursor(Qt::PointingHandCursor);
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new ProgressIndicator(m_save, 20, 2);
    m_saveSpinner->setObjectName(QStringLiteral("editChatSaveSpinner"));
    m_saveSpinner->followParentText(); // the button's label colour, as the button shows it now
    m_saveSpinner->hide();
    saveLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    m_save->hide();
    connect(m_save, &QPushButton::clicked, this, &EditChatPage::save);
    // While saving, the label is kept empty, so a language switch does not put text over the
    // spinner.
    m_texts.push_back([this] {
        if (!m_saving)
            m_save->setText(texts().save());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_bar);
    layout->addWidget(m_stack, 1);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(16, 8, 16, 16);
    saveRow->addWidget(m_save);
    layout->addLayout(saveRow);
    m_stack->setCurrentWidget(m_loading);
    // Runs the setters registered so far. At this point that is only the title and the save label.
    retranslate();
}

QCoro::Task<void> EditChatPage::_loadChat(QString key)
{
    // Lets the coroutine detect that the page was deleted while it was waiting.
    QPointer<EditChatPage> alive(this);
    std::optional<Chat> chat;
    QString failure;
    try {
        // A key that parses as a number is looked up as a chat id, and any other key as a
        // username. For example, "12345" goes to GetChatInfoUsecase and "cafe" goes to
        // GetChatByUsernameUsecase.
        bool isNumber = false;
        key.toLongLong(&isNumber);
        ChatWithActions info;
        if (isNumber)
            info = co_await sl.get<GetChatInfoUsecase>()->execute(key);
        else
            info = co_await sl.get<GetChatByUsernameUsecase>()->execute(key);
        chat = std::move(info.chat);
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    // chat is empty only when a call threw, and then failure holds the text to show.
    if (!chat) {
        m_loadError->setText(failure);
        m_stack->setCurrentWidget(m_loadError);
        co_return;
    }
    m_chat = std::move(*chat);
    buildForm();
}

void EditChatPage::buildForm()
{
    // The selections are set before any part is built, so the pickers created by addLookParts
    // start from them.
    m_selectedEmoji = editStartEmoji(m_chat.icon);
    m_selectedColor = editStartColor(m_chat.color);
    m_selectedBackground = m_chat.background;

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("editChatForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    // Every part appends its text setters to m_texts through this column object.
    EditChatFormColumn parts(form, column, m_texts);
    addLookParts(parts);
    addTextParts(parts);
    addUsernameParts(parts);
    addSettingsParts(parts);
    addFeePart(parts);
    column->addStretch(1);

    m_scroll->setWidget(form);
    m_stack->setCurrentWidget(m_scroll);
    m_save->show();
    m_formBuilt = true;
    // Runs retranslate again so the setters just added fill the new labels. refreshLook then syncs
    // the pickers. History loading starts only now, because refreshHistory needs m_historyRows.
    retranslate();
    refreshLook();
    startDetached(_loadUsernameHistory(), QStringLiteral("Edit chat: username history"));
}

void EditChatPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void EditChatPage::retranslate()
{
    // Every setter runs on each call, including those added in init before the form existed.
    for (const std::function<void()> &apply : m_texts)
        apply();
    // Without a form there is no history box to rebuild.
    if (!m_formBuilt)
        return;
    refreshHistory();
}

void EditChatPage::refreshLook()
{
    // Selections made before the form exists stay in the members and are applied when buildForm
    // calls this.
    if (!m_formBuilt)
        return;
    m_avatar->setLook(m_selectedEmoji, m_selectedColor);
    m_emoji->setSelectedEmoji(m_selectedEmoji);
    m_colors->setSelectedColor(colorToHex(m_selectedColor));
    m_backgrounds->setSelection(m_selectedBackground, m_selectedColor);
    m_preview->setLook(m_selectedBackground, m_selectedColor);
}

void EditChatPage::selectEmoji(const QString &emoji)
{
    m_selectedEmoji = emoji;
    refreshLook();
}

void EditChatPage::selectColor(const QColor &color)
{
    // An invalid colour is ignored and the previous selection stays.
    if (!color.isValid())
        return;
    m_selectedColor = color;
    refreshLook();
}

void EditChatPage::selectBackground(std::int64_t background)
{
    m_selectedBackground = background;
    refreshLook();
}

void EditChatPage::showError(const QString &text)
{
    // The text is kept in m_error even when the error box does not exist yet.
    m_error = text;
    if (!m_errorBox)
        return;
    m_errorBox->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    // Finds the spacer stored as the "gap" property in addLookParts, so it shows and hides with
    // the box.
    if (auto *gap = qobject_cast<QWidget *>(m_errorBox->property("gap").value<QObject *>()))
        gap->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_scroll->ensureWidgetVisible(m_errorBox);
}

bool EditChatPage::validate()
{
    const AppLocalizations l10n = texts();
    bool ok = true;
    // A name of only spaces counts as empty: "   " fails.
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    m_nameError->setText(nameOk ? QString() : l10n.chatNameRequired());
    m_nameError->setVisible(!nameOk);
    ok = ok && nameOk;
    bool feeOk = false;
    // An empty field, or digits too large for a qlonglong, fail to parse, so feeOk is false and
    // the error is shown.
    const qlonglong fee = m_fee->text().trimmed().toLongLong(&feeOk);
    feeOk = feeOk && fee >= 0;
    m_feeError->setText(feeOk ? QString() : l10n.enterNumberGtZero());
    m_feeError->setVisible(!feeOk);
    ok = ok && feeOk;
    // Scrolls to the first failing field, checking the name before the fee.
    if (!nameOk)
        m_scroll->ensureWidgetVisible(m_name);
    else if (!feeOk)
        m_scroll->ensureWidgetVisible(m_fee);
    return ok;
}

void EditChatPage::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_saveSpinner->setVisible(saving);
    m_save->setText(saving ? QString() : texts().save());
}

void EditChatPage::save()
{
    // Ignored before the form exists, during a running save, or when a field fails, so a second
    // click cannot start a second save.
    if (!m_formBuilt || m_saving || !validate())
        return;
    startDetached(_save(), QStringLiteral("Saving a chat"));
}

QCoro::Task<void> EditChatPage::_save()
{
    QPointer<EditChatPage> alive(this);
    setSaving(true);
    showError(QString());
    bool feeOk = false;
    // validate has already accepted the fee, and 0 is only a fallback if it no longer parses.
    qint64 fee = m_fee->text().trimmed().toLongLong(&feeOk);
    if (!feeOk)
        fee = 0;
    const std::int64_t chatId = m_chat.id;
    std::optional<QString> failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        // Name and description are sent trimmed, and an empty emoji is sent as no value.
        co_await api->updateChatProfile(QString::number(chatId), m_name->text().trimmed(),
            m_description->toPlainText().trimmed(), colorToHex(m_selectedColor),
            m_selectedEmoji.isEmpty() ? std::nullopt : std::optional<QString>(m_selectedEmoji), m_selectedBackground,
            m_allowPoints->isChecked(), m_allowMessages->isChecked(), fee, m_autoban->isChecked());
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!failure) {
        // The change is announced even when the page has already been closed, so other views still
        // learn of the save.
        emit ChatInfoNotifier::instance()->chatChanged(chatId);
        if (!alive)
            co_return;
        emit saved();
        closePage(this, true);
        co_return;
    }
    if (!alive)
        co_return;
    // A refusal leaves every entry as typed.
    setSaving(false);
    // Missing funds and an unverified email get their own dialogs, and any other failure goes to
    // the error box.
    if (isInsufficientFundsError(*failure))
        showInsufficientFundsDialog(this);
    else if (isEmailNotVerifiedError(*failure))
        showEmailNotVerifiedDialog(this);
    else
        showError(*failure);
}

void EditChatPage::openUsernameDialog()
{
    QPointer<EditChatPage> alive(this);
    // The callback may run after the page is gone, so it checks alive first. It then shows the new
    // username and reloads the reserved list.
    ChangeUsernameDialog::open(this, m_chat.id, [alive](const Chat &chat) {
        if (!alive)
            return;
        alive->m_username->setText(chat.username.value_or(QString()));
        showTransientBar(alive, texts().pointUsernameChanged(), { TransientBarKind::Success });
        startDetached(alive->_loadUsernameHistory(), QStringLiteral("Edit chat: username history"));
    });
}

QCoro::Task<void> EditChatPage::_loadUsernameHistory()
{
    QPointer<EditChatPage> alive(this);
    // Each load takes a new generation number. For example, if load 1 finishes after load 2
    // started, 1 differs from 2 and its result is dropped.
    const std::uint64_t generation = ++m_historyGeneration;
    std::vector<nlohmann::json> history;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        const nlohmann::json reply = co_await api->getChatUsernameHistory(QString::number(m_chat.id));
        // A reply that is not an array gives an empty history, and entries that are not objects
        // are skipped.
        if (reply.is_array()) {
            for (const nlohmann::json &entry : reply) {
                if (entry.is_object())
                    history.push_back(entry);
            }
        }
    } catch (const std::exception &error) {
        // A failed load is only logged, and the rows already shown stay as they were.
        qCDebug(screenLog) << "EditChatPage: username history failed:" << error.what();
        co_return;
    }
    // Of overlapping loads the latest started wins.
    if (!alive || generation != m_historyGeneration)
        co_return;
    m_history = std::move(history);
    refreshHistory();
}

void EditChatPage::refreshHistory()
{
    if (!m_historyRows)
        return;
    // Removes and deletes all old rows. Rows are rebuilt on each call, and retranslate calls this,
    // so their labels and dates follow the language.
    while (QLayoutItem *item = m_historyRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppLocalizations l10n = texts();
    for (const nlohmann::json &entry : m_history) {
        const QString username = historyUsername(entry);
        auto *row = new QWidget(m_historyBox);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 2, 0, 2);
        auto *textColumn = new QVBoxLayout;
        textColumn->setSpacing(0);
        auto *name = new QLabel(QStringLiteral("@") + username, row);
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("font-size: 13px;"));
        textColumn->addWidget(name);
        const QString date = historyDate(entry);
        // The "until" line appears only when the date parsed.
        if (!date.isEmpty()) {
            auto *until = new QLabel(l10n.pointUsernameUntil(date), row);
            keepMuted(until, 11);
            textColumn->addWidget(until);
        }
        rowLayout->addLayout(textColumn, 1);
        auto *restore = new QPushButton(l10n.pointUsernameRestore(), row);
        restore->setObjectName(QStringLiteral("editChatRestore_") + username);
        restore->setProperty("variant", QStringLiteral("text"));
        restore->setStyleSheet(QStringLiteral("font-size: 12px;"));
        restore->setCursor(Qt::PointingHandCursor);
        // The username is captured by value, so each button restores its own entry.
        connect(restore, &QPushButton::clicked, this, [this, username] { restoreUsername(username); });
        rowLayout->addWidget(restore);
        m_historyRows->addWidget(row);
    }
    // The whole box is hidden when the history is empty.
    m_historyBox->setVisible(!m_history.empty());
}

void EditChatPage::restoreUsername(const QString &username)
{
    startDetached(_restoreUsername(username), QStringLiteral("Edit chat: restoring a username"));
}

QCoro::Task<void> EditChatPage::_restoreUsername(QString username)
{
    QPointer<EditChatPage> alive(this);
    std::optional<Chat> chat;
    QString failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        chat = co_await api->restoreChatUsername(QString::number(m_chat.id), username);
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!alive)
        co_return;
    // A failed restore is reported in a transient error bar, not in the error box, and the form is
    // left unchanged.
    if (!chat) {
        showTransientBar(this, failure, { TransientBarKind::Error });
        co_return;
    }
    m_username->setText(chat->username.value_or(QString()));
    showTransientBar(this, texts().pointUsernameRestored(), { TransientBarKind::Success });
    // Reloads the list, since the restored name has left the reserved usernames.
    startDetached(_loadUsernameHistory(), QStringLiteral("Edit chat: username history"));
}

} // namespace moxil
