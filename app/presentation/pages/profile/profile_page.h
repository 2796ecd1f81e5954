#pragma once

// The profile tab ("/profile"): the own avatar, name, username and bio from the ProfileBloc provided above
// it, and the hub to the editor, the settings pages, the reputation page, the wallet and the blocked users,
// and the sign-out. The targets open through openPage: on the right-hand panel while it is on screen beside
// the profile, else as routes. The profile reloads when the editor closes, in both layouts.
//
// Object names: "profilePage", "profileSpinner", "profileError", "profileRetry", "profileContent",
// "profileAvatar", "profileName", "profileUsername", "profileBio", "profileRow<Target>" (EditProfile,
// Privacy, Notifications, Security, Account, Reputation, Wallet, Blocked), "profileLogout".

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class QLabel;
class QStackedWidget;

namespace moxil {

class AvatarCircle;
class ProfileBloc;

class ProfilePage : public QWidget {
    Q_OBJECT

public:
    explicit ProfilePage(QWidget *parent = nullptr);

    ProfileBloc *bloc() const { return m_bloc; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void addRow(QWidget *content, const QString &name, const QString &icon, std::function<QString()> title,
        std::function<void()> open);
    void openEditor();
    void confirmLogout();

    QPointer<ProfileBloc> m_bloc;
    bool m_editorOpen = false;
    QMetaObject::Connection m_editorWatch; // the router's location, while the editor's route is open
    QStackedWidget *m_body = nullptr;
    QWidget *m_errorBox = nullptr;
    AvatarCircle *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_username = nullptr;
    QLabel *m_bio = nullptr;
    QList<std::pair<QLabel *, std::function<QString()>>> m_rowTitles;
};

} // namespace moxil
