#pragma once

// The owner's page for a chat's look and settings (route "chat-edit" with the Chat as extra, or pushed on the
// right-hand panel): emoji, colour, background with a live preview, name, description, username (changed or
// restored at once, apart from save), who may write, points by members, the automatic moderator and the
// point creation fee. Save sends everything but the username in one request; on success the change is
// announced (ChatInfoNotifier) and the page closes with true.
//
// A failed save keeps every entry as typed: a refusal for lack of money or an unconfirmed e-mail opens the
// shared dialog, any other failure shows its text in the red box at the top. Without a chat (the route
// reached by a link) the page first loads the chat by key.
//
// Object names: "editChatPage", "editChatSpinner", "editChatLoadError", "editChatErrorBox", "emojiGrid",
// "colorPicker", "backgroundPicker", "chatPreview", "editChatAvatar", "editChatName", "editChatNameError",
// "editChatNameCounter", "editChatDescription", "editChatDescriptionCounter", "editChatUsername",
// "editChatChangeUsername", "editChatHistory", "editChatRestore_<username>", "editChatAllowMessages",
// "editChatAllowPoints", "editChatAutoban", "editChatFee", "editChatFeeError", "editChatSave",
// "editChatSaveSpinner".

#include "domain/entities/chat.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

namespace moxil {

class BackgroundPicker;
class ChatPreview;
class ColorPickerWidget;
class EditChatAvatar;
class EditChatFormColumn;
class EmojiGridWidget;
class PageAppBar;
class ProgressIndicator;
class ToggleSwitch;

class EditChatPage : public QWidget {
    Q_OBJECT

public:
    explicit EditChatPage(Chat chat, QWidget *parent = nullptr);
    // Loads the chat by key first.
    explicit EditChatPage(QString chatKey, QWidget *parent = nullptr);

    const Chat &chat() const { return m_chat; }
    QString selectedEmoji() const { return m_selectedEmoji; }
    QColor selectedColor() const { return m_selectedColor; }
    std::int64_t selectedBackground() const { return m_selectedBackground; }
    bool isSaving() const { return m_saving; }
    QString errorText() const { return m_error; }
    const std::vector<nlohmann::json> &usernameHistory() const { return m_history; }

    void selectEmoji(const QString &emoji);
    void selectColor(const QColor &color);
    void selectBackground(std::int64_t background);
    // Runs the validators, then sends the form.
    void save();
    void restoreUsername(const QString &username);

signals:
    // The backend took the form.
    void saved();

protected:
    void changeEvent(QEvent *event) override;

private:
    void init();
    void buildForm();
    // The form's parts, top to bottom (edit_chat_form_parts.cpp).
    void addLookParts(EditChatFormColumn &parts);
    void addTextParts(EditChatFormColumn &parts);
    void addUsernameParts(EditChatFormColumn &parts);
    void addSettingsParts(EditChatFormColumn &parts);
    void addFeePart(EditChatFormColumn &parts);
    void retranslate();
    void refreshLook();
    void refreshHistory();
    void setSaving(bool saving);
    void showError(const QString &text);
    bool validate();
    void openUsernameDialog();
    QCoro::Task<void> _loadChat(QString key);
    QCoro::Task<void> _save();
    QCoro::Task<void> _loadUsernameHistory();
    QCoro::Task<void> _restoreUsername(QString username);

    Chat m_chat;
    bool m_formBuilt = false;
    QString m_selectedEmoji;
    QColor m_selectedColor;
    std::int64_t m_selectedBackground = 0;
    bool m_saving = false;
    QString m_error;
    std::vector<nlohmann::json> m_history;
    std::uint64_t m_historyGeneration = 0;

    PageAppBar *m_bar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_loading = nullptr;
    QLabel *m_loadError = nullptr;
    QScrollArea *m_scroll = nullptr;

    EditChatAvatar *m_avatar = nullptr;
    QLabel *m_errorBox = nullptr;
    EmojiGridWidget *m_emoji = nullptr;
    ColorPickerWidget *m_colors = nullptr;
    BackgroundPicker *m_backgrounds = nullptr;
    ChatPreview *m_preview = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QLabel *m_nameCounter = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_descriptionCounter = nullptr;
    QLineEdit *m_username = nullptr;
    QPushButton *m_changeUsername = nullptr;
    QWidget *m_historyBox = nullptr;
    QLabel *m_historyTitle = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
    ToggleSwitch *m_allowMessages = nullptr;
    ToggleSwitch *m_allowPoints = nullptr;
    ToggleSwitch *m_autoban = nullptr;
    QLineEdit *m_fee = nullptr;
    QLabel *m_feeError = nullptr;
    QPushButton *m_save = nullptr;
    ProgressIndicator *m_saveSpinner = nullptr;

    // Setters of the fixed texts, run by retranslate().
    std::vector<std::function<void()>> m_texts;
};

} // namespace moxil
