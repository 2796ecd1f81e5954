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
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kNameLimit = 30;
constexpr int kDescriptionLimit = 500;

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

QString mutedStyle(int pixels = 12)
{
    return QStringLiteral("color: %1; font-size: %2px;").arg(AppTheme::current().onSurfaceVariant.name()).arg(pixels);
}

// A muted text in the theme's secondary colour, following a theme switch.
void keepMuted(QWidget *widget, int pixels = 12)
{
    keepThemedSheet(widget, [pixels](const ColorScheme &) { return mutedStyle(pixels); });
}

QStringList paletteTexts()
{
    QStringList colors;
    for (const QColor &color : chatColorPalette())
        colors.append(colorToHex(color));
    return colors;
}

// "dd.MM.yyyy" in local time, or empty for a missing or unreadable moment.
QString historyDate(const nlohmann::json &entry)
{
    const auto found = entry.find("expires_at");
    if (found == entry.end() || !found->is_string())
        return {};
    const QString text = QString::fromStdString(found->get<std::string>());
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
    return found != entry.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}

} // namespace

EditChatPage::EditChatPage(Chat chat, QWidget *parent)
    : QWidget(parent)
    , m_chat(std::move(chat))
{
    init();
    buildForm();
}

EditChatPage::EditChatPage(QString chatKey, QWidget *parent)
    : QWidget(parent)
{
    init();
    startDetached(_loadChat(std::move(chatKey)), QStringLiteral("Edit chat: loading the chat"));
}

void EditChatPage::init()
{
    setObjectName(QStringLiteral("editChatPage"));
    setAutoFillBackground(true);
    m_bar = new PageAppBar(QString(), QStringLiteral("editChat"), this);
    m_texts.push_back([this] { m_bar->titleLabel()->setText(texts().editChatDialogTitle()); });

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
    retranslate();
}

QCoro::Task<void> EditChatPage::_loadChat(QString key)
{
    QPointer<EditChatPage> alive(this);
    std::optional<Chat> chat;
    QString failure;
    try {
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
    m_selectedEmoji = editStartEmoji(m_chat.icon);
    m_selectedColor = editStartColor(m_chat.color);
    m_selectedBackground = m_chat.background;

    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("editChatForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto section = [this, form, column](CatalogueText text, int below) {
        auto *label = new QLabel(form);
        keepThemedSheet(label, [](const ColorScheme &scheme) {
            return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(scheme.onSurfaceVariant.name());
        });
        m_texts.push_back([label, text] { label->setText(translated(text)); });
        column->addWidget(label);
        column->addSpacing(below);
        return label;
    };
    auto note = [this, form, column](CatalogueText text, int below) {
        auto *label = new QLabel(form);
        label->setWordWrap(true);
        keepMuted(label);
        m_texts.push_back([label, text] { label->setText(translated(text)); });
        column->addWidget(label);
        column->addSpacing(below);
        return label;
    };

    // 1. Avatar.
    m_avatar = new EditChatAvatar(form);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    // 2. Error box.
    m_errorBox = new QLabel(form);
    m_errorBox->setObjectName(QStringLiteral("editChatErrorBox"));
    m_errorBox->setTextFormat(Qt::PlainText);
    m_errorBox->setWordWrap(true);
    m_errorBox->setStyleSheet(
        QStringLiteral("QLabel { background: #FFEBEE; color: #C62828; border-radius: 8px; padding: 12px; }"));
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    auto *errorGap = new QWidget(form);
    errorGap->setFixedHeight(16);
    errorGap->hide();
    m_errorBox->setProperty("gap", QVariant::fromValue<QObject *>(errorGap));
    column->addWidget(errorGap);

    // 3. Emoji.
    section(&AppLocalizations::selectAvatar, 8);
    m_emoji = new EmojiGridWidget(form);
    m_emoji->setSelectedEmoji(m_selectedEmoji);
    connect(m_emoji, &EmojiGridWidget::emojiSelected, this, &EditChatPage::selectEmoji);
    column->addWidget(m_emoji);
    column->addSpacing(24);

    // 4. Colour.
    section(&AppLocalizations::chatColorLabel, 8);
    m_colors = new ColorPickerWidget(
        paletteTexts(), colorToHex(m_selectedColor),
        [this](const QString &color) { selectColor(hexToColorOr(color, m_selectedColor)); }, form);
    m_colors->setObjectName(QStringLiteral("colorPicker"));
    column->addWidget(m_colors);
    column->addSpacing(24);

    // 5. Background and preview.
    section(&AppLocalizations::chatBackground, 4);
    note(&AppLocalizations::backgroundVisibleToAll, 12);
    m_backgrounds = new BackgroundPicker;
    auto *backgroundScroll = new QScrollArea(form);
    backgroundScroll->setObjectName(QStringLiteral("backgroundPickerScroll"));
    backgroundScroll->setFrameShape(QFrame::NoFrame);
    backgroundScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    backgroundScroll->setWidget(m_backgrounds);
    backgroundScroll->setFixedHeight(m_backgrounds->sizeHint().height() + 14);
    connect(m_backgrounds, &BackgroundPicker::backgroundChosen, this, &EditChatPage::selectBackground);
    column->addWidget(backgroundScroll);
    column->addSpacing(16);
    m_preview = new ChatPreview(form);
    column->addWidget(m_preview);
    column->addSpacing(24);

    // 6. Name.
    section(&AppLocalizations::chatName, 8);
    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("editChatName"));
    m_name->setMaxLength(kNameLimit);
    m_name->setText(m_chat.name.left(kNameLimit));
    m_texts.push_back([this] { m_name->setPlaceholderText(texts().chatName()); });
    column->addWidget(m_name);
    auto *nameBelow = new QHBoxLayout;
    m_nameError = new QLabel(form);
    m_nameError->setObjectName(QStringLiteral("editChatNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_nameError->hide();
    nameBelow->addWidget(m_nameError, 1);
    m_nameCounter = new QLabel(form);
    m_nameCounter->setObjectName(QStringLiteral("editChatNameCounter"));
    keepMuted(m_nameCounter);
    nameBelow->addStretch(0);
    nameBelow->addWidget(m_nameCounter);
    column->addLayout(nameBelow);
    auto updateNameCounter
        = [this] { m_nameCounter->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(kNameLimit)); };
    connect(m_name, &QLineEdit::textChanged, this, updateNameCounter);
    updateNameCounter();
    column->addSpacing(16);

    // 7. Description.
    section(&AppLocalizations::descriptionLabel, 8);
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("editChatDescription"));
    m_description->setPlainText(m_chat.description.value_or(QString()).left(kDescriptionLimit));
    m_description->setTabChangesFocus(true);
    m_description->setFixedHeight(QFontMetrics(m_description->font()).lineSpacing() * 3 + 20);
    m_texts.push_back([this] { m_description->setPlaceholderText(texts().descriptionLabel()); });
    column->addWidget(m_description);
    m_descriptionCounter = new QLabel(form);
    m_descriptionCounter->setObjectName(QStringLiteral("editChatDescriptionCounter"));
    keepMuted(m_descriptionCounter);
    column->addWidget(m_descriptionCounter, 0, Qt::AlignRight);
    auto limitDescription = [this] {
        const QString text = m_description->toPlainText();
        if (text.size() > kDescriptionLimit) {
            // Input stops at the limit: drop what went beyond it, keeping the cursor where it was.
            QTextCursor cursor = m_description->textCursor();
            const int position = qMin(cursor.position(), kDescriptionLimit);
            const QSignalBlocker block(m_description);
            m_description->setPlainText(text.left(kDescriptionLimit));
            cursor = m_description->textCursor();
            cursor.setPosition(position);
            m_description->setTextCursor(cursor);
        }
        m_descriptionCounter->setText(
            QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(kDescriptionLimit));
    };
    connect(m_description, &QPlainTextEdit::textChanged, this, limitDescription);
    limitDescription();
    column->addSpacing(16);

    // 8. Username.
    section(&AppLocalizations::usernameLabel, 8);
    auto *usernameRow = new QHBoxLayout;
    usernameRow->setSpacing(8);
    auto *at = new QLabel(QStringLiteral("@"), form);
    usernameRow->addWidget(at);
    m_username = new QLineEdit(form);
    m_username->setObjectName(QStringLiteral("editChatUsername"));
    m_username->setReadOnly(true);
    m_username->setText(m_chat.username.value_or(QString()));
    m_texts.push_back([this] { m_username->setPlaceholderText(texts().pointUsernameHint()); });
    usernameRow->addWidget(m_username, 1);
    m_changeUsername = new QPushButton(form);
    m_changeUsername->setObjectName(QStringLiteral("editChatChangeUsername"));
    m_changeUsername->setProperty("variant", QStringLiteral("outlined"));
    m_changeUsername->setCursor(Qt::PointingHandCursor);
    m_texts.push_back([this] { m_changeUsername->setText(texts().pointUsernameChange()); });
    connect(m_changeUsername, &QPushButton::clicked, this, &EditChatPage::openUsernameDialog);
    usernameRow->addWidget(m_changeUsername);
    column->addLayout(usernameRow);

    // 9. Reserved usernames.
    m_historyBox = new QWidget(form);
    m_historyBox->setObjectName(QStringLiteral("editChatHistory"));
    auto *historyLayout = new QVBoxLayout(m_historyBox);
    historyLayout->setContentsMargins(0, 8, 0, 0);
    historyLayout->setSpacing(4);
    m_historyTitle = new QLabel(m_historyBox);
    keepMuted(m_historyTitle);
    m_texts.push_back([this] { m_historyTitle->setText(texts().pointUsernameHistory()); });
    historyLayout->addWidget(m_historyTitle);
    m_historyRows = new QVBoxLayout;
    m_historyRows->setSpacing(0);
    historyLayout->addLayout(m_historyRows);
    m_historyBox->hide();
    column->addWidget(m_historyBox);
    column->addSpacing(24);

    // 10. Global settings.
    section(&AppLocalizations::globalSettings, 4);
    note(&AppLocalizations::globalSettingsHint, 12);
    auto settingsTile = [this, form, column](const QString &objectName, const QString &icon, CatalogueText title,
                            CatalogueText subtitle, bool on) {
        auto *row = new QWidget(form);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        rowLayout->setSpacing(12);
        auto *iconLabel = new QLabel(row);
        iconLabel->setPixmap(materialPixmap(icon, QColor(0x75, 0x75, 0x75), 22, 2.0));
        rowLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);
        auto *textColumn = new QVBoxLayout;
        textColumn->setSpacing(2);
        auto *titleLabel = new QLabel(row);
        titleLabel->setWordWrap(true);
        titleLabel->setStyleSheet(QStringLiteral("font-size: 15px;"));
        auto *subtitleLabel = new QLabel(row);
        subtitleLabel->setWordWrap(true);
        keepMuted(subtitleLabel);
        textColumn->addWidget(titleLabel);
        textColumn->addWidget(subtitleLabel);
        rowLayout->addLayout(textColumn, 1);
        auto *toggle = new ToggleSwitch(row);
        toggle->setObjectName(objectName);
        toggle->setChecked(on);
        rowLayout->addWidget(toggle, 0, Qt::AlignVCenter);
        m_texts.push_back([titleLabel, subtitleLabel, title, subtitle] {
            titleLabel->setText(translated(title));
            subtitleLabel->setText(translated(subtitle));
        });
        column->addWidget(row);
        return toggle;
    };
    auto divider = [form, column] {
        auto *line = new QFrame(form);
        line->setFrameShape(QFrame::NoFrame);
        line->setFixedHeight(1);
        keepThemedSheet(line, [](const ColorScheme &scheme) {
            return QStringLiteral("background: %1;").arg(scheme.outlineVariant.name());
        });
        column->addWidget(line);
    };
    m_allowMessages = settingsTile(QStringLiteral("editChatAllowMessages"), QStringLiteral("message"),
        &AppLocalizations::allowMessages, &AppLocalizations::allowMessagesHint, m_chat.allowMessages);
    divider();
    m_allowPoints = settingsTile(QStringLiteral("editChatAllowPoints"), QStringLiteral("location_on"),
        &AppLocalizations::allowPointsInChat, &AppLocalizations::allowPointsOnTerritory, m_chat.allowPoints);
    divider();
    m_autoban = settingsTile(QStringLiteral("editChatAutoban"), QStringLiteral("smart_toy"),
        &AppLocalizations::autobanEnabled, &AppLocalizations::autobanEnabledHint, m_chat.autobanEnabled);
    column->addSpacing(16);

    // 11. Point creation fee.
    section(&AppLocalizations::pointCreationFeeLabel, 8);
    auto *feeRow = new QHBoxLayout;
    feeRow->setSpacing(8);
    m_fee = new QLineEdit(form);
    m_fee->setObjectName(QStringLiteral("editChatFee"));
    m_fee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_fee));
    m_fee->setInputMethodHints(Qt::ImhDigitsOnly);
    m_fee->setText(QString::number(m_chat.pointCreationFee));
    feeRow->addWidget(m_fee, 1);
    auto *suffix = new QLabel(form);
    keepMuted(suffix, 14);
    m_texts.push_back([suffix] { suffix->setText(texts().tolvensLabel()); });
    feeRow->addWidget(suffix);
    column->addLayout(feeRow);
    m_feeError = new QLabel(form);
    m_feeError->setObjectName(QStringLiteral("editChatFeeError"));
    m_feeError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_feeError->hide();
    column->addWidget(m_feeError);
    column->addSpacing(4);
    note(&AppLocalizations::pointCreationFeeHint, 16);
    column->addStretch(1);

    m_scroll->setWidget(form);
    m_stack->setCurrentWidget(m_scroll);
    m_save->show();
    m_formBuilt = true;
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
    for (const std::function<void()> &apply : m_texts)
        apply();
    if (!m_formBuilt)
        return;
    refreshHistory();
}

void EditChatPage::refreshLook()
{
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
    m_error = text;
    if (!m_errorBox)
        return;
    m_errorBox->setText(text);
    m_errorBox->setVisible(!text.isEmpty());
    if (auto *gap = qobject_cast<QWidget *>(m_errorBox->property("gap").value<QObject *>()))
        gap->setVisible(!text.isEmpty());
    if (!text.isEmpty())
        m_scroll->ensureWidgetVisible(m_errorBox);
}

bool EditChatPage::validate()
{
    const AppLocalizations l10n = texts();
    bool ok = true;
    const bool nameOk = !m_name->text().trimmed().isEmpty();
    m_nameError->setText(nameOk ? QString() : l10n.chatNameRequired());
    m_nameError->setVisible(!nameOk);
    ok = ok && nameOk;
    bool feeOk = false;
    const qlonglong fee = m_fee->text().trimmed().toLongLong(&feeOk);
    feeOk = feeOk && fee >= 0;
    m_feeError->setText(feeOk ? QString() : l10n.enterNumberGtZero());
    m_feeError->setVisible(!feeOk);
    ok = ok && feeOk;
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
    qint64 fee = m_fee->text().trimmed().toLongLong(&feeOk);
    if (!feeOk)
        fee = 0;
    const std::int64_t chatId = m_chat.id;
    std::optional<QString> failure;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        co_await api->updateChatProfile(QString::number(chatId), m_name->text().trimmed(),
            m_description->toPlainText().trimmed(), colorToHex(m_selectedColor),
            m_selectedEmoji.isEmpty() ? std::nullopt : std::optional<QString>(m_selectedEmoji), m_selectedBackground,
            m_allowPoints->isChecked(), m_allowMessages->isChecked(), fee, m_autoban->isChecked());
    } catch (const std::exception &error) {
        failure = displayedFailureText(error);
    }
    if (!failure) {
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
    const std::uint64_t generation = ++m_historyGeneration;
    std::vector<nlohmann::json> history;
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        const nlohmann::json reply = co_await api->getChatUsernameHistory(QString::number(m_chat.id));
        if (reply.is_array()) {
            for (const nlohmann::json &entry : reply) {
                if (entry.is_object())
                    history.push_back(entry);
            }
        }
    } catch (const std::exception &error) {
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
        connect(restore, &QPushButton::clicked, this, [this, username] { restoreUsername(username); });
        rowLayout->addWidget(restore);
        m_historyRows->addWidget(row);
    }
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
    if (!chat) {
        showTransientBar(this, failure, { TransientBarKind::Error });
        co_return;
    }
    m_username->setText(chat->username.value_or(QString()));
    showTransientBar(this, texts().pointUsernameRestored(), { TransientBarKind::Success });
    startDetached(_loadUsernameHistory(), QStringLiteral("Edit chat: username history"));
}

} // namespace moxil
