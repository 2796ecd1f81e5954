/*
 * Builds the pages of the account, profile, reputation, wallet and notification routes, plus the
 * profile state-holder hook. Each builder takes the route match and a parent and returns a new
 * page parented to that widget. Only userProfileRoutePage reads the match; every other builder
 * here ignores it.
 */
#include "presentation/shell/routes_accounts.h"

#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/navigation/route_inputs.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/pages/profile/account_settings_page.h"
#include "presentation/pages/profile/blocked_contacts_page.h"
#include "presentation/pages/profile/coming_soon_page.h"
#include "presentation/pages/profile/edit_profile_page.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/pages/profile/reputation_page.h"
#include "presentation/pages/profile/security_settings_page.h"
#include "presentation/pages/user_profile/user_profile_page.h"
#include "presentation/pages/wallet/wallet_screen.h"

namespace moxil {

// The route table points "/wallet" and its "buy", "ad-rewards" and "referrals" children at this
// one builder, so each of them shows the same wallet screen.
QWidget *walletRoutePage(const RouteMatch &, QWidget *parent)
{
    return new WalletScreen(parent);
}

QWidget *notificationsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new NotificationsPage(parent);
}

// Shared by the "/profile", "/profile/edit" and "/profile/reputation" rows; the match is ignored
// and the work is left to provideProfileBloc on the given host.
void provideProfileHolder(QWidget *host, const RouteMatch &)
{
    provideProfileBloc(host);
}

QWidget *profileRoutePage(const RouteMatch &, QWidget *parent)
{
    return new ProfilePage(parent);
}

QWidget *editProfileRoutePage(const RouteMatch &, QWidget *parent)
{
    return new EditProfilePage(parent);
}

QWidget *reputationRoutePage(const RouteMatch &, QWidget *parent)
{
    return new ReputationPage(parent);
}

QWidget *privacySettingsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new PrivacySettingsPage(parent);
}

QWidget *notificationsSettingsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new NotificationsSettingsPage(parent);
}

QWidget *securitySettingsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new SecuritySettingsPage(parent);
}

QWidget *accountSettingsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new AccountSettingsPage(parent);
}

QWidget *blockedContactsRoutePage(const RouteMatch &, QWidget *parent)
{
    return new BlockedContactsPage(parent);
}

// UserProfileInputs gathers the page's inputs from the match; the route is marked open, so this
// page is built without signing in.
QWidget *userProfileRoutePage(const RouteMatch &match, QWidget *parent)
{
    return new UserProfilePage(UserProfileInputs::from(match), parent);
}

} // namespace moxil
