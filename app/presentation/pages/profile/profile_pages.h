#pragma once

// The pages the own profile opens, each made ready to show: with its own new ProfileBloc (loading at once)
// where the page reads the profile.

class QWidget;

namespace moxil {

QWidget *makeEditProfilePage(QWidget *parent = nullptr);
QWidget *makeReputationPage(QWidget *parent = nullptr);
QWidget *makePrivacySettingsPage(QWidget *parent = nullptr);
QWidget *makeNotificationsSettingsPage(QWidget *parent = nullptr);
QWidget *makeSecuritySettingsPage(QWidget *parent = nullptr);
QWidget *makeAccountSettingsPage(QWidget *parent = nullptr);
QWidget *makeBlockedContactsPage(QWidget *parent = nullptr);
QWidget *makeProfilePage(QWidget *parent = nullptr);

} // namespace moxil
