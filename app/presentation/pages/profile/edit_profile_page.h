#pragma once

// The profile editor ("/profile/edit", or on the right-hand panel), over the ProfileBloc provided above it:
// avatar emoji and colour, display name, interface and profile language and bio, saved together; the
// username is changed or restored at once through its own requests. Save stays disabled until the profile
// has loaded. After a username change or restore the profile is loaded again, so a later save carries the
// new username instead of reverting it, also when the username dialog went away meanwhile; the dialog cannot
// be dismissed while its change runs, and the history's Restore buttons rest while a restore runs. A refusal
// keeps everything typed.
//
// Object names: "editProfilePage", "editProfileAvatar", "editProfileEmoji", "editProfileColor",
// "editProfileName", "editProfileNameError", "editProfileUsername", "editProfileChangeUsername",
// "editProfileHistory", "editProfileRestore:<username>", "editProfileLanguage", "editProfileBio",
// "editProfileBioError", "editProfileSave" with its busy ring "editProfileSaveSpinner"; the dialog "usernameDialog"
// with "usernameDialogField", "usernameDialogError", "usernameDialogCancel", "usernameDialogConfirm".

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace moxil {

class AvatarCircle;
class EmojiGridWidget;
class ModalOverlay;
class PaletteColorPicker;
class ProfileBloc;
class ProgressIndicator;

class EditProfilePage : public QWidget {
    Q_OBJECT

public:
    explicit EditProfilePage(QWidget *parent = nullptr);

    bool isInitialized() const { return m_initialized; }
    std::optional<QString> selectedEmoji() const { return m_selectedEmoji; }
    QColor selectedColor() const { return m_selectedColor; }
    QString selectedLanguage() const { return m_selectedLanguage; }
    // Runs the save as the button does; false when a field refused.
    bool save();
    void openUsernameDialog();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onState();
    void initializeFrom();
    void renderHistory();
    void close();
    QCoro::Task<void> _loadHistory();
    QCoro::Task<void> _changeUsername(QPointer<ModalOverlay> dialog, QString username);
    QCoro::Task<void> _restoreUsername(QString username);
    void usernameChanged(const QString &username);

    QPointer<ProfileBloc> m_bloc;
    bool m_initialized = false;
    std::optional<QString> m_selectedEmoji;
    QColor m_selectedColor { 0xE5, 0x39, 0x35 };
    QString m_selectedLanguage;
    nlohmann::json m_history = nlohmann::json::array();
    bool m_restoring = false; // a restore request runs

    AvatarCircle *m_avatar = nullptr;
    EmojiGridWidget *m_emoji = nullptr;
    PaletteColorPicker *m_color = nullptr;
    QLineEdit *m_name = nullptr;
    QLabel *m_nameError = nullptr;
    QLineEdit *m_username = nullptr;
    QVBoxLayout *m_historyLayout = nullptr;
    QComboBox *m_language = nullptr;
    QPlainTextEdit *m_bio = nullptr;
    QLabel *m_bioCounter = nullptr;
    QLabel *m_bioError = nullptr;
    QPushButton *m_save = nullptr;
    ProgressIndicator *m_saveSpinner = nullptr;
};

} // namespace moxil
