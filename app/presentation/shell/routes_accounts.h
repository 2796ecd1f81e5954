#pragma once

// The page builders and state-holder hooks of the account, profile, reputation, wallet and notification
// routes, used by the route table.

#include "presentation/navigation/route.h"

namespace moxil {

QWidget *walletRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *notificationsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *profileRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *editProfileRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *reputationRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *privacySettingsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *notificationsSettingsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *securitySettingsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *accountSettingsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *blockedContactsRoutePage(const RouteMatch &match, QWidget *parent);
QWidget *userProfileRoutePage(const RouteMatch &match, QWidget *parent);

// Provides a new ProfileBloc on the page's host and loads the profile.
void provideProfileHolder(QWidget *host, const RouteMatch &match);

} // namespace moxil
