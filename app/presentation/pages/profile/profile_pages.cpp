/*
 * Factory functions that build each page the profile opens. Pages that read the profile go through
 * withProfileBloc, which puts them in a margin-free host that provides a new ProfileBloc before
 * the page is created, so lookups from the page find that bloc; the privacy, notifications,
 * security, account and blocked-contacts pages are returned bare with the given parent.
 */
#include "presentation/pages/profile/profile_pages.h"

#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/profile/account_settings_page.h"
#include "presentation/pages/profile/blocked_contacts_page.h"
#include "presentation/pages/profile/coming_soon_page.h"
#include "presentation/pages/profile/edit_profile_page.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/pages/profile/reputation_page.h"
#include "presentation/pages/profile/security_settings_page.h"

#include <QVBoxLayout>

namespace moxil {

namespace {

// A page that holds its own ProfileBloc: the holder is provided on a thin host around the page.
QWidget *withProfileBloc(QWidget *parent, QWidget *(*build)(QWidget *))
{
    auto *host = new QWidget(parent);
    auto *layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    // Must run before build so that the page, created as the host's child, finds this bloc when it
    // looks one up through its parents.
    provideProfileBloc(host);
    QWidget *page = build(host);
    layout->addWidget(page);
    // Named after the page once it exists, e.g. "profilePage" gives "profilePageHost".
    host->setObjectName(page->objectName() + QStringLiteral("Host"));
    return host;
}

} // namespace

QWidget *makeEditProfilePage(QWidget *parent)
{
    return withProfileBloc(parent, [](QWidget *host) -> QWidget * { return new EditProfilePage(host); });
}

QWidget *makeReputationPage(QWidget *parent)
{
    return withProfileBloc(parent, [](QWidget *host) -> QWidget * { return new ReputationPage(host); });
}

QWidget *makePrivacySettingsPage(QWidget *parent)
{
    return new PrivacySettingsPage(parent);
}

QWidget *makeNotificationsSettingsPage(QWidget *parent)
{
    return new NotificationsSettingsPage(parent);
}

QWidget *makeSecuritySettingsPage(QWidget *parent)
{
    return new SecuritySettingsPage(parent);
}

QWidget *makeAccountSettingsPage(QWidget *parent)
{
    return new AccountSettingsPage(parent);
}

QWidget *makeBlockedContactsPage(QWidget *parent)
{
    return new BlockedContactsPage(parent);
}

QWidget *makeProfilePage(QWidget *parent)
{
    return withProfileBloc(parent, [](QWidget *host) -> QWidget * { return new ProfilePage(host); });
}

} // namespace moxil
