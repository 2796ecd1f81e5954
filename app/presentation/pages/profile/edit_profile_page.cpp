/*
 * Edits the signed-in user's profile. Avatar emoji and colour, display name, language and bio are
 * collected locally and sent as one SaveProfileEvent to the ProfileBloc found on the first show.
 * The bloc's state then drives the save button, the one-time filling of the fields, and the
 * closing or error message. The username is read-only here: it changes through a modal dialog or
 * by restoring a history entry, each a direct API call. After either one the bloc reloads the
 * profile and the history is fetched again.
 */
#include "presentation/pages/profile/edit_profile_page.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/profile/accounts_navigation.h"
#include "presentation/pages/profile/page_parts.h"
#include "presentation/pages/profile/profile_editor_rules.h"
#include "presentation/widgets/avatar_circle.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/palette_color_picker.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

namespace {

// The label stays hidden until showFieldError gives it a message.
QLabel *errorLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: #E53935;"));
    label->setWordWrap(true);
    label->hide();
    return label;
}

// nullopt clears and hides the label; any value, even an empty one, shows it.
void showFieldError(QLabel *label, const std::optional<QString> &error)
{
    label->setText(error.value_or(QString()));
    label->setVisible(error.has_value());
}

} // namespace

EditProfilePage::EditProfilePage(QWidget *parent)
    : QWidget(parent)
    , m_selectedLanguage(LocaleService::currentLanguageCode())
{
    setObjectName(QStringLiteral("editProfilePage"));
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::editProfileTitle, QStringLiteral("editProfile"), this);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_avatar = new AvatarCircle(48, 70, 48, content);
    m_avatar->setObjectName(QStringLiteral("editProfileAvatar"));
    // The preview shows m_selectedColor's initial value until initializeFrom reads the user's
    // colour.
    m_avatar->setColor(m_selectedColor);
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);

    column->addWidget(sectionTitle(content, &AppLocalizations::chooseAvatar));
    m_emoji = new EmojiGridWidget(content);
    m_emoji->setObjectName(QStringLiteral("editProfileEmoji"));
    // Each pick updates three things: the stored value, the grid's highlight and the avatar
    // preview.
    connect(m_emoji, &EmojiGridWidget::emojiSelected, this, [this](const QString &emoji) {
        m_selectedEmoji = emoji;
        m_emoji->setSelectedEmoji(emoji);
        m_avatar->setEmoji(emoji);
    });
    column->addWidget(m_emoji);

    column->addWidget(sectionTitle(content, &AppLocalizations::userColorLabel));
    m_color = new PaletteColorPicker(content);
    m_color->setObjectName(QStringLiteral("editProfileColor"));
    m_color->setSelectedColor(m_selectedColor);
    connect(m_color, &PaletteColorPicker::colorPicked, this, [this](const QColor &color) {
        m_selectedColor = color;
        m_color->setSelectedColor(color);
        m_avatar->setColor(color);
    });
    column->addWidget(m_color);

    column->addWidget(sectionTitle(content, &AppLocalizations::displayName));
    m_name = new QLineEdit(content);
    m_name->setObjectName(QStringLiteral("editProfileName"));
    column->addWidget(m_name);
    m_nameError = errorLabel(content, QStringLiteral("editProfileNameError"));
    column->addWidget(m_nameError);

    column->addWidget(sectionTitle(content, &AppLocalizations::usernameLabel));
    auto *usernameRow = new QHBoxLayout;
    m_username = new QLineEdit(content);
    m_username->setObjectName(QStringLiteral("editProfileUsername"));
    // Read-only because the username only changes through the dialog or a restore, never through
    // save.
    m_username->setReadOnly(true);
    usernameRow->addWidget(new QLabel(QStringLiteral("@"), content));
    usernameRow->addWidget(m_username, 1);
    auto *change = new QPushButton(content);
    change->setObjectName(QStringLiteral("editProfileChangeUsername"));
    change->setProperty("variant", QStringLiteral("outlined"));
    connect(change, &QPushButton::clicked, this, &EditProfilePage::openUsernameDialog);
    usernameRow->addWidget(change);
    column->addLayout(usernameRow);
    auto *history = new QWidget(content);
    history->setObjectName(QStringLiteral("editProfileHistory"));
    m_historyLayout = new QVBoxLayout(history);
    m_historyLayout->setContentsMargins(0, 0, 0, 0);
    m_historyLayout->setSpacing(2);
    column->addWidget(history);

    column->addWidget(sectionTitle(content, &AppLocalizations::languageLabel));
    m_language = new QComboBox(content);
    m_language->setObjectName(QStringLiteral("editProfileLanguage"));
    for (const QString &code : profileLanguageCodes())
        m_language->addItem(languageName(code), code);
    // findData gives -1 for a code not in the list, and the max with 0 selects the first entry
    // instead.
    m_language->setCurrentIndex(std::max(0, m_language->findData(m_selectedLanguage)));
    // activated fires only on user choices, not on the setCurrentIndex calls made in code.
    connect(m_language, &QComboBox::activated, this,
        [this](int index) { m_selectedLanguage = m_language->itemData(index).toString(); });
    column->addWidget(m_language);

    column->addWidget(sectionTitle(content, &AppLocalizations::bioLabel));
    m_bio = new QPlainTextEdit(content);
    m_bio->setObjectName(QStringLiteral("editProfileBio"));
    // Four text lines plus 24 px for the frame and margins.
    m_bio->setFixedHeight(4 * m_bio->fontMetrics().lineSpacing() + 24);
    connect(m_bio, &QPlainTextEdit::textChanged, this, [this] {
        // The field takes no more than the limit, also from a paste.
        const QString text = m_bio->toPlainText();
        // Example: with the limit N and a paste that makes N + 10 characters with the cursor at
        // the end, the text is cut to N and the cursor is put at N.
        if (text.size() > kMaxBioLength) {
            // Without the blocker, setPlainText would re-enter this slot.
            const QSignalBlocker block(m_bio);
            QTextCursor cursor = m_bio->textCursor();
            const int position = std::min<int>(cursor.position(), kMaxBioLength);
            // setPlainText resets the cursor, so its position was taken beforehand and is restored
            // afterwards.
            m_bio->setPlainText(text.left(kMaxBioLength));
            cursor = m_bio->textCursor();
            cursor.setPosition(position);
            m_bio->setTextCursor(cursor);
        }
        // The counter reads the text after any cut, so it never shows more than the limit.
        m_bioCounter->setText(QStringLiteral("%1/%2").arg(m_bio->toPlainText().size()).arg(kMaxBioLength));
    });
    column->addWidget(m_bio);
    m_bioCounter = new QLabel(QStringLiteral("0/%1").arg(kMaxBioLength), content);
    m_bioCounter->setAlignment(Qt::AlignRight);
    m_bioCounter->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    column->addWidget(m_bioCounter);
    m_bioError = errorLabel(content, QStringLiteral("editProfileBioError"));
    column->addWidget(m_bioError);
    column->addStretch(1);

    m_save = new QPushButton(this);
    m_save->setObjectName(QStringLiteral("editProfileSave"));
    m_save->setFixedHeight(48);
    m_save->setEnabled(false);
    // The spinner lives in a layout inside the button so the ring can take the place of the
    // emptied text.
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    m_saveSpinner = new ProgressIndicator(m_save, 20, 2);
    m_saveSpinner->setObjectName(QStringLiteral("editProfileSaveSpinner"));
    m_saveSpinner->hide();
    saveLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &EditProfilePage::save);

    // Reruns on a language change: onState resets the save label, and renderHistory rebuilds rows
    // whose texts come from the catalogue.
    keepTranslated(this, [this, change] {
        const AppLocalizations t = currentTexts();
        m_name->setPlaceholderText(t.displayName());
        m_username->setPlaceholderText(t.pointUsernameHint());
        change->setText(t.pointUsernameChange());
        m_bio->setPlaceholderText(t.bioHint());
        onState();
        renderHistory();
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scrollingBody(this, content, QStringLiteral("editProfileScroll")), 1);
    auto *saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(16, 8, 16, 16);
    saveRow->addWidget(m_save);
    layout->addLayout(saveRow);
}

void EditProfilePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // If lookup finds no bloc, m_bloc stays null and the next show tries again; onState does
    // nothing without it.
    if (!m_bloc) {
        m_bloc = lookup<ProfileBloc>(this);
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &EditProfilePage::onState);
    }
    // Runs on every show, so the view reflects the current state even when no stateChanged came
    // while hidden.
    onState();
}

void EditProfilePage::onState()
{
    if (!m_bloc)
        return;
    const ProfileState &state = m_bloc->state();
    const AppLocalizations t = currentTexts();
    const bool saving = std::holds_alternative<ProfileSaving>(state);
    // Nothing to build a save from until the profile is loaded; while a save runs the ring stands for the text.
    m_save->setEnabled(std::holds_alternative<ProfileLoaded>(state));
    m_save->setText(saving ? QString() : t.save());
    // The button is disabled meanwhile: the ring takes the accent colour to stand out on its grey.
    m_saveSpinner->setColor(AppTheme::current().primary);
    m_saveSpinner->setVisible(saving);
    if (std::holds_alternative<ProfileLoaded>(state)) {
        // m_initialized keeps a later ProfileLoaded, such as the reload after a username change,
        // from overwriting the user's edits.
        if (!m_initialized)
            initializeFrom();
    } else if (std::holds_alternative<ProfileSaved>(state)) {
        showTransientBar(this, t.profileSavedSuccess(), { TransientBarKind::Success });
        close();
    } else if (const auto *failed = std::get_if<ProfileSaveError>(&state)) {
        // The message picks the reaction: a funds dialog, an e-mail-verification dialog, or
        // otherwise a red bar carrying the message.
        if (isInsufficientFundsError(failed->message))
            showInsufficientFundsDialog(this);
        else if (isEmailNotVerifiedError(failed->message))
            showEmailNotVerifiedDialog(this);
        else
            showTransientBar(this, t.profileSaveError(failed->message), { TransientBarKind::Error });
    }
}

void EditProfilePage::initializeFrom()
{
    // With no bloc or no loaded user the fields stay empty and m_initialized stays false, so a
    // later call can still fill them.
    const std::optional<User> user = m_bloc ? m_bloc->loadedUser() : std::nullopt;
    if (!user || m_initialized)
        return;
    m_initialized = true;
    m_name->setText(user->name.value_or(QString()));
    m_bio->setPlainText(user->bio.value_or(QString()));
    m_username->setText(user->username.value_or(QString()));
    // An empty emoji string counts as no emoji.
    m_selectedEmoji = user->avatarEmoji && !user->avatarEmoji->isEmpty() ? user->avatarEmoji : std::nullopt;
    if (m_selectedEmoji)
        m_emoji->setSelectedEmoji(*m_selectedEmoji);
    m_avatar->setEmoji(m_selectedEmoji);
    const QString current = LocaleService::currentLanguageCode();
    // Example: the app is on "en" and the profile says "de"; if "de" is supported, the app
    // switches to it and the combo box shows it. An app already on another language keeps its own
    // language whatever the profile says.
    if (current == QLatin1String("en") && user->language != QLatin1String("en")
        && LocaleService::supportedLanguageCodes().contains(user->language)) {
        LocaleService::setLocale(user->language);
        m_selectedLanguage = user->language;
    } else {
        m_selectedLanguage = current;
    }
    m_language->setCurrentIndex(std::max(0, m_language->findData(m_selectedLanguage)));
    if (user->avatarColor)
        m_selectedColor = hexToColorOr(*user->avatarColor, m_selectedColor);
    m_color->setSelectedColor(m_selectedColor);
    m_avatar->setColor(m_selectedColor);
    startDetached(_loadHistory(), QStringLiteral("Username history"));
}

bool EditProfilePage::save()
{
    const AppLocalizations t = currentTexts();
    // Both checks run before the early return so both errors show at once.
    const std::optional<QString> nameError = checkProfileName(m_name->text(), t);
    const std::optional<QString> bioError = checkProfileBio(m_bio->toPlainText(), t);
    showFieldError(m_nameError, nameError);
    showFieldError(m_bioError, bioError);
    if (nameError || bioError || !m_bloc)
        return false;
    // The locale switches before the event is sent, whatever the save's outcome.
    LocaleService::setLocale(m_selectedLanguage);
    SaveProfileEvent event;
    // Name and bio are sent trimmed; the colour goes out as a hex string through colorToHex.
    event.name = m_name->text().trimmed();
    event.bio = m_bio->toPlainText().trimmed();
    event.avatarEmoji = m_selectedEmoji;
    event.avatarColor = colorToHex(m_selectedColor);
    event.language = m_selectedLanguage;
    m_bloc->add(event);
    return true;
}

void EditProfilePage::close()
{
    closePage(this);
}

QCoro::Task<void> EditProfilePage::_loadHistory()
{
    QPointer<EditProfilePage> alive(this);
    try {
        const nlohmann::json history = co_await sl.get<ApiDataSource>()->getMyUsernameHistory();
        if (!alive)
            co_return;
        // A reply that is not an array counts as an empty history, and renderHistory then shows
        // nothing.
        m_history = history.is_array() ? history : nlohmann::json::array();
        renderHistory();
    } catch (const std::exception &) {
        // The list stays as it was.
    }
}

void EditProfilePage::renderHistory()
{
    // Taking item 0 until none is left empties the layout; deleting each widget also removes its
    // row's child layouts and buttons.
    while (QLayoutItem *item = m_historyLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // With no history, not even the heading is shown.
    if (m_history.empty())
        return;
    const AppLocalizations t = currentTexts();
    auto *note = new QLabel(t.pointUsernameHistory());
    note->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    setFontPx(note, 12);
    m_historyLayout->addWidget(note);
    for (const nlohmann::json &entry : m_history) {
        if (!entry.is_object())
            continue;
        // A missing or non-string username gives an empty name, shown as a bare "@".
        const QString username = entry.value("username", nlohmann::json()).is_string()
            ? QString::fromStdString(entry["username"].get<std::string>())
            : QString();
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto *title = new QLabel(QStringLiteral("@") + username, row);
        title->setTextFormat(Qt::PlainText);
        setFontPx(title, 13);
        // Held at the start of the row by the layout: a Latin name would otherwise sit at the left of a
        // right-to-left page, away from its date.
        texts->addWidget(title, 0, Qt::AlignLeft);
        // A date appears only when expires_at is a string that parses as ISO with milliseconds; it
        // is shown in local time as dd.MM.yyyy.
        if (entry.value("expires_at", nlohmann::json()).is_string()) {
            const QDateTime until = QDateTime::fromString(
                QString::fromStdString(entry["expires_at"].get<std::string>()), Qt::ISODateWithMs);
            if (until.isValid()) {
                auto *subtitle
                    = new QLabel(t.pointUsernameUntil(until.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"))), row);
                setFontPx(subtitle, 11);
                subtitle->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
                texts->addWidget(subtitle, 0, Qt::AlignLeft);
            }
        }
        line->addLayout(texts, 1);
        auto *restore = new QPushButton(t.pointUsernameRestore(), row);
        restore->setObjectName(QStringLiteral("editProfileRestore:") + username);
        restore->setProperty("variant", QStringLiteral("text"));
        // Rows rebuilt while a restore runs start disabled.
        restore->setEnabled(!m_restoring);
        connect(restore, &QPushButton::clicked, this, [this, username] {
            // One restore at a time: a quick second press would pay twice.
            if (m_restoring)
                return;
            startDetached(_restoreUsername(username), QStringLiteral("Username restore"));
        });
        line->addWidget(restore);
        m_historyLayout->addWidget(row);
    }
}

void EditProfilePage::usernameChanged(const QString &username)
{
    m_username->setText(username);
    // The holder's user must carry the new username, or the next save would send the old one back.
    if (m_bloc)
        m_bloc->add(LoadProfileEvent {});
    startDetached(_loadHistory(), QStringLiteral("Username history"));
}

void EditProfilePage::openUsernameDialog()
{
    const AppLocalizations t = currentTexts();
    // The overlay is parented to the page, and _changeUsername finds the dialog's controls again
    // by these object names.
    auto *overlay = new ModalOverlay(this, ModalOverlay::Placement::Centered);
    overlay->setMaxWidth(420);
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("usernameDialog"));
    card->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    auto *title = new QLabel(t.pointUsernameChange(), card);
    setFontPx(title, 20, QFont::Medium);
    column->addWidget(title);
    auto *field = new QLineEdit(card);
    field->setObjectName(QStringLiteral("usernameDialogField"));
    field->setPlaceholderText(t.pointUsernameHint());
    // textEdited fires only on user edits, so the setText here does not loop; filterUsername
    // decides which characters stay.
    connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString kept = filterUsername(text);
        if (kept != text)
            field->setText(kept);
    });
    column->addWidget(field);
    auto *error = errorLabel(card, QStringLiteral("usernameDialogError"));
    column->addWidget(error);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(t.cancel(), card);
    cancel->setObjectName(QStringLiteral("usernameDialogCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *confirm = new QPushButton(t.confirm(), card);
    confirm->setObjectName(QStringLiteral("usernameDialogConfirm"));
    confirm->setDefault(true); // Enter
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    column->addLayout(buttons);
    overlay->setContent(card);
    QPointer<ModalOverlay> guard(overlay);
    connect(cancel, &QPushButton::clicked, overlay, &ModalOverlay::dismiss);
    connect(confirm, &QPushButton::clicked, this, [this, guard, field, confirm] {
        const QString username = field->text().trimmed();
        // An empty trimmed name is ignored, and a disabled confirm button marks a request already
        // running.
        if (username.isEmpty() || !confirm->isEnabled())
            return;
        startDetached(_changeUsername(guard, username), QStringLiteral("Username change"));
    });
    overlay->open();
    field->setFocus();
}

QCoro::Task<void> EditProfilePage::_changeUsername(QPointer<ModalOverlay> dialog, QString username)
{
    QPointer<EditProfilePage> alive(this);
    // The coroutine only holds the overlay, so it looks its controls up by name; one not found
    // stays null and is skipped.
    auto *error = dialog ? dialog->findChild<QLabel *>(QStringLiteral("usernameDialogError")) : nullptr;
    auto *confirm = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("usernameDialogConfirm")) : nullptr;
    auto *cancel = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("usernameDialogCancel")) : nullptr;
    // The change costs Tolvens and its answer updates the editor: the dialog stays until the answer came.
    const auto setBusy = [&](bool busy) {
        for (QPushButton *b : { confirm, cancel })
            if (b)
                b->setEnabled(!busy);
        if (dialog)
            dialog->setDismissible(!busy);
    };
    if (error)
        error->hide();
    setBusy(true);
    try {
        const User user = co_await sl.get<ApiDataSource>()->updateMyUsername(username);
        if (dialog)
            dialog->dismiss();
        // Whatever became of the dialog (its page may have gone with it), the editor takes the new name, or
        // the next save would put the old one back.
        if (alive) {
            usernameChanged(user.username.value_or(QString()));
            showTransientBar(this, currentTexts().pointUsernameChanged(), { TransientBarKind::Success });
        }
    } catch (const std::exception &e) {
        // Once the dialog is gone every failure is dropped, the funds and e-mail cases included.
        if (!dialog)
            co_return;
        // withoutExceptionPrefix strips the prefix before the message is matched.
        const QString failure = withoutExceptionPrefix(QString::fromUtf8(e.what()));
        // These two failures close the dialog and open their own dialog; any other refusal stays
        // in the dialog as usernameRefusalMessage's text, with the buttons enabled again.
        if (isInsufficientFundsError(failure) || isEmailNotVerifiedError(failure)) {
            dialog->dismiss();
            if (alive) {
                if (isInsufficientFundsError(failure))
                    showInsufficientFundsDialog(this);
                else
                    showEmailNotVerifiedDialog(this);
            }
            co_return;
        }
        setBusy(false);
        if (error) {
            error->setText(usernameRefusalMessage(failure, currentTexts()));
            error->show();
        }
    }
}

QCoro::Task<void> EditProfilePage::_restoreUsername(QString username)
{
    QPointer<EditProfilePage> alive(this);
    // Toggles every button under the history widget, which holds only the restore buttons,
    // together with the flag new rows read.
    const auto setRestoring = [this](bool restoring) {
        m_restoring = restoring;
        for (QPushButton *button : m_historyLayout->parentWidget()->findChildren<QPushButton *>())
            button->setEnabled(!restoring);
    };
    setRestoring(true);
    try {
        const User user = co_await sl.get<ApiDataSource>()->restoreMyUsername(username);
        // If the page is gone there is nothing to update, m_restoring included.
        if (!alive)
            co_return;
        // Cleared before usernameChanged so the rows rebuilt by the new history come out enabled.
        setRestoring(false);
        usernameChanged(user.username.value_or(QString()));
        showTransientBar(this, currentTexts().pointUsernameRestored(), { TransientBarKind::Success });
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        setRestoring(false);
        // The failure reaches the user as the raw message without its prefix, in a red bar.
        showTransientBar(this, withoutExceptionPrefix(QString::fromUtf8(e.what())), { TransientBarKind::Error });
    }
}

} // namespace moxil
