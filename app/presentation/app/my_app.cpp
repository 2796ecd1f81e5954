#include "presentation/app/my_app.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "core/theme/app_theme.h"
#include "core/theme/emoji_font_loader.h"
#include "core/theme/system_theme_follower.h"
#include "core/utils/background_task.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/sync/sync_service.h"
#include "domain/usecases/auth_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "l10n/app_localization_delegate.h"
#include "platform/deep_links.h"
#include "presentation/app/back_navigation.h"
#include "presentation/app/locale_resolution.h"
#include "presentation/app/qt_translations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/deep_link_handler.h"
#include "presentation/widgets/transient_bar.h"
#include "presentation/widgets/wheel_focus_guard.h"
#include "services/app_update_service.h"

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QTimer>
#include <QVBoxLayout>

namespace moxil {

MyApp::MyApp(std::optional<QString> initialLink, QWidget *parent)
    : QWidget(parent)
    , m_initialLink(std::move(initialLink))
{
    setObjectName(QStringLiteral("myApp"));
    setWindowTitle(QStringLiteral("Moxil"));

    // The two app-wide holders belong to the registry; the root only hands them on.
    m_notificationBloc = sl.get<NotificationBloc>();
    m_walletBloc = sl.get<WalletBloc>();
    provide(this, m_notificationBloc.get());
    provide(this, m_walletBloc.get());

    m_authBloc = std::make_unique<AuthBloc>(*sl.get<AuthUsecase>(), *sl.get<SocketDataSource>());
    provide(this, m_authBloc.get());
    connect(m_authBloc.get(), &BlocBase::stateChanged, this, &MyApp::onAuthStateChanged);

    applyTheme();
    installWheelFocusGuard(*qApp);
    // The system may switch between light and dark while the program runs.
    new SystemThemeFollower(this);
    applyLanguage(LocaleService::currentLanguageCode());
    connect(LocaleService::localeNotifier(), &LocaleService::localeChanged, this, &MyApp::applyLanguage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(appRouter().rootNavigator());
    // Escape, Alt+Left and the mouse's back button go back wherever a back step exists.
    new BackNavigation(this, &appRouter());

    m_deepLinks = std::make_unique<DeepLinkHandler>();
    connect(DeepLinks::instance(), &DeepLinks::linkReceived, this,
            [this](const QString &link) { startDetached(m_deepLinks->handle(link), QStringLiteral("Deep link")); });

    // Queued behind the first paint of the window: start link, update check, emoji font, in that order.
    QTimer::singleShot(0, this, &MyApp::afterFirstFrame);

    m_authBloc->add(AppStarted{});
}

MyApp::~MyApp()
{
    // The pages go first, while the state holders this widget gave them still exist; the process-wide router
    // starts over with a new navigator at the next start. Kept, the pages would hold their state holders and
    // with them the services (the REST client, its network threads) past the stop of the application.
    if (QWidget *navigator = appRouter().existingRootNavigator(); navigator && navigator->parent() == this)
        delete navigator;
    if (m_authBloc)
        m_authBloc->close();
}

void MyApp::onAuthStateChanged()
{
    const AuthState &state = m_authBloc->state();
    if (const auto *signedIn = std::get_if<Authenticated>(&state)) {
        if (m_signedInUserId && *m_signedInUserId != signedIn->user.id) {
            m_notificationBloc->add(ResetNotificationsEvent{});
            m_walletBloc->add(ResetWalletEvent{});
        }
        m_signedInUserId = signedIn->user.id;
        auto sync = sl.get<SyncService>();
        startDetached(sync->initialize(signedIn->user.id), QStringLiteral("[SyncService] initialize"));
        m_notificationBloc->add(RefreshUnreadCountEvent{});
        m_walletBloc->add(LoadWalletEvent{});
    } else if (std::holds_alternative<AuthNotAuthenticated>(state)) {
        m_signedInUserId.reset();
        m_notificationBloc->add(ResetNotificationsEvent{});
        m_walletBloc->add(ResetWalletEvent{});
        auto sync = sl.get<SyncService>();
        startDetached(sync->reset(), QStringLiteral("[SyncService] reset"));
    }
}

void MyApp::afterFirstFrame()
{
    if (m_initialLink)
        startDetached(m_deepLinks->handle(*m_initialLink), QStringLiteral("Deep link"));
    if (QWidget *navigator = appRouter().existingRootNavigator()) {
        AppUpdateService *update = AppUpdateService::instance();
        connect(update, &AppUpdateService::downloadStarted, this,
            [](QWidget *context, const QString &text) { showTransientBar(context, text); });
        startDetached(update->checkForUpdate(navigator), QStringLiteral("Update check"));
    }
    EmojiFontLoader::scheduleLoad();
}

void MyApp::applyLanguage(const QString &languageCode)
{
    const QString resolved = resolveLocale(languageCode, LocaleService::supportedLanguageCodes());
    AppLocalizationDelegate::load(resolved);
    // Dates and numbers that Qt formats itself (QLocale() in the pages, the standard controls) follow too.
    QLocale::setDefault(QLocale(resolved));
    setLayoutDirection(LocaleService::layoutDirection(resolved));
    // Pages change their words in place on QEvent::LanguageChange (see keep_translated.h): nothing is rebuilt,
    // so typed text and state stay, in the routes and in the right-hand panel alike.
    if (!useQtTranslations(resolved)) {
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(qApp, &change);
    }
}

void MyApp::applyTheme()
{
    AppTheme::apply(*qApp, AppTheme::systemPrefersDark());
}

} // namespace moxil
