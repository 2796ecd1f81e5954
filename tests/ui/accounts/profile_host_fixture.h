#pragma once

// Account pages placed in a 600x900 window with the stand-in router and a new ProfileBloc provided above them.

#include "core/di/provider.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/test_router.h"

#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace moxil::test {

class ProfileHostTest : public AccountsTest {
protected:
    void TearDown() override
    {
        host.reset();
        router.reset();
        AccountsTest::TearDown();
    }

    // Shows `page` in a new window; the app-wide notification holder is provided too when the page reads it.
    template<typename Page> Page *place(Page *page, bool withNotifications = false)
    {
        router = makeStandInRouter();
        host = std::make_unique<QWidget>();
        provide<AppRouter>(host.get(), router.get());
        if (withNotifications)
            provide<NotificationBloc>(host.get(), notifications.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        bloc = provideProfileBloc(host.get());
        page->setParent(host.get());
        layout->addWidget(page);
        host->resize(600, 900);
        host->show();
        return page;
    }

    std::unique_ptr<AppRouter> router;
    std::unique_ptr<QWidget> host;
    ProfileBloc *bloc = nullptr;
};

} // namespace moxil::test
