/*
 * Drives the sign-in state: each event added to the bloc runs as its own coroutine, which calls
 * the use case and emits AuthLoading and then a final state. A generation counter is bumped on
 * sign-in, sign-up, revocation and sign-out, so a renewal or refresh that finishes late can tell
 * it is stale and undo what it stored. m_signedIn marks an Authenticated state backed by a real
 * session, so only then does a 401 force a sign-out. Socket force_logout frames and the
 * unauthorized notifier both feed ForceLogoutReceived, and close() cuts both connections before
 * closing the base.
 */
#include "presentation/bloc/auth/auth_bloc.h"

#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "data/datasources/remote/unauthorized_notifier.h"
#include "data/datasources/socket/socket_data_source.h"
#include "services/analytics_service.h"

#include <QLoggingCategory>
#include <QPointer>

#include <nlohmann/json.hpp>

#include <exception>

namespace moxil {

namespace {

Q_LOGGING_CATEGORY(authLog, "moxil.auth", QtInfoMsg)

QString errorText(const std::exception &error)
{
    if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error))
        return moxilError->message();
    return QString::fromUtf8(error.what());
}

// Must be called inside a catch block: it rethrows the active exception to pick a message, using
// MoxilError's own text first.
QString currentErrorText()
{
    try {
        throw;
    } catch (const std::exception &error) {
        return errorText(error);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Runs one clean-up step; a failure is logged and does not stop the sign-out.
QCoro::Task<void> bestEffort(const char *what, std::function<QCoro::Task<void>()> step)
{
    // An empty step, such as a cleanup hook that was not set, is skipped; any exception is logged
    // and never rethrown.
    try {
        if (!step)
            co_return;
        co_await step();
    } catch (...) {
        qCWarning(authLog).noquote() << "Sign-out:" << what << "failed:" << currentErrorText();
    }
}

// The analytics hooks; none of them is waited for.
void setAnalyticsUserId(const std::optional<QString> &userId)
{
    startDetached(AnalyticsService::instance().setUserId(userId), QStringLiteral("Analytics user id failed"));
}

void logAnalyticsLogin()
{
    startDetached(AnalyticsService::instance().logLogin(), QStringLiteral("Analytics sign-in failed"));
}

void logAnalyticsSignUp()
{
    startDetached(AnalyticsService::instance().logSignUp(), QStringLiteral("Analytics sign-up failed"));
}

} // namespace

AuthBloc::AuthBloc(AuthUsecase usecase, SocketDataSource &socketDataSource, QObject *parent)
    : Bloc<AuthState>(AuthInitial{}, parent)
    , m_usecase(std::move(usecase))
{
    m_socketSubscription = connect(&socketDataSource, &SocketDataSource::events, this,
                                   [this](const nlohmann::json &frame) { onFrame(frame); });
    m_unauthorizedSubscription = connect(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized,
                                         this, [this] { onUnauthorized(); });
}

AuthBloc::~AuthBloc() = default;

void AuthBloc::add(AuthEvent event)
{
    // After close() every event is ignored, so no coroutine starts against a closed bloc.
    if (m_closed)
        return;
    std::visit(
        [this](auto &value) {
            using E = std::decay_t<decltype(value)>;
            // Each alternative is mapped to its handler at compile time; the final else sends any
            // other alternative to onRefreshUser.
            if constexpr (std::is_same_v<E, AppStarted>)
                run(onAppStarted());
            else if constexpr (std::is_same_v<E, LoginRequested>)
                run(onLoginRequested(std::move(value)));
            else if constexpr (std::is_same_v<E, RegisterRequested>)
                run(onRegisterRequested(std::move(value)));
            else if constexpr (std::is_same_v<E, PasswordResetRequestedEvent>)
                run(onPasswordResetRequested(std::move(value)));
            else if constexpr (std::is_same_v<E, LogoutRequested>)
                run(onLogoutRequested());
            else if constexpr (std::is_same_v<E, ForceLogoutReceived>)
                run(onForceLogoutReceived());
            else
                run(onRefreshUser());
        },
        event);
}

void AuthBloc::close()
{
    disconnect(m_socketSubscription);
    disconnect(m_unauthorizedSubscription);
    Bloc<AuthState>::close();
}

void AuthBloc::onFrame(const nlohmann::json &frame)
{
    // Only the type matters; the frame's "data" is not read.
    if (frame.is_object() && frame.value("type", nlohmann::json()) == "force_logout")
        add(ForceLogoutReceived{});
}

void AuthBloc::onUnauthorized()
{
    // The client has already deleted the refused token; a request of the signed-in user means the session
    // is over. Sign-in attempts and the start-up check (AuthLoading) are not signed in, so their 401s pass.
    if (m_signedIn && is<Authenticated>())
        add(ForceLogoutReceived{});
}

void AuthBloc::emitAuthenticated(const User &user)
{
    // m_signedIn is set together with the state, so onUnauthorized sees a real session only after
    // one of these two helpers has run.
    m_signedIn = true;
    emitState(Authenticated{user});
}

void AuthBloc::emitSignedOut()
{
    m_signedIn = false;
    emitState(AuthNotAuthenticated{});
}

QCoro::Task<void> AuthBloc::onAppStarted()
{
    // A QPointer and a copy of the use case are taken first because the bloc may be destroyed at
    // any co_await; after that, only the local copies may be touched.
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase; // keeps the repository alive across waits
    const std::uint64_t generation = m_generation;
    // Stale when the bloc is gone, or when a sign-in, sign-out or revocation bumped the generation
    // after this check started. Example: generation 3 is captured, the user then signs in and the
    // generation becomes 4, so stillCurrent returns false.
    const auto stillCurrent = [&alive, generation] { return alive && alive->m_generation == generation; };

    emitState(AuthLoading{});

    // The start-up check never reports an error: a failure reading the stores counts as no session.
    bool authenticated = false;
    std::optional<User> cachedUser;
    std::optional<QString> token;
    try {
        authenticated = co_await usecase.isAuthenticated();
        if (authenticated) {
            cachedUser = co_await usecase.getCachedUser();
            token = co_await usecase.getToken();
        }
    } catch (...) {
        qCWarning(authLog).noquote() << "Reading the stored session failed:" << currentErrorText();
        authenticated = false;
    }
    if (!stillCurrent())
        co_return;
    if (!authenticated) {
        emitSignedOut();
        co_return;
    }

    // A session flag without a cached user or a token falls back to the stored auth status, and no
    // renewal follows.
    if (!cachedUser || !token) {
        std::optional<AuthResult> stored;
        try {
            stored = co_await usecase.getStoredAuthStatus();
        } catch (...) {
            qCInfo(authLog).noquote() << "The stored session is not usable:" << currentErrorText();
        }
        if (!stillCurrent())
            co_return;
        if (stored)
            emitAuthenticated(stored->user);
        else
            emitSignedOut();
        co_return;
    }

    // The cached user is shown at once; the renewal below only replaces that user or revokes the
    // session.
    setAnalyticsUserId(QString::number(cachedUser->id));
    emitAuthenticated(*cachedUser);

    std::optional<AuthResult> renewed;
    bool revoked = false;
    try {
        renewed = co_await usecase.refresh();
    } catch (const TokenRevokedException &) {
        revoked = true;
    } catch (...) {
        // Offline or a server error: stay signed in with the cached user.
        qCInfo(authLog).noquote() << "Renewing the session failed:" << currentErrorText();
    }
    // Checked on its own first so that a bloc destroyed during the renewal never reaches
    // forgetLateSession.
    if (!alive)
        co_return;
    if (!stillCurrent()) {
        // A renewal that lands after a sign-out may have stored a fresh session; it is forgotten
        // unless a new sign-in now owns the stores.
        if (renewed)
            co_await forgetLateSession();
        co_return;
    }
    if (renewed) {
        emitAuthenticated(renewed->user);
    } else if (revoked) {
        // Bumped before the logout await, so that a refresh still in flight also counts as stale.
        ++m_generation;
        m_signedIn = false;
        try {
            co_await usecase.logout();
        } catch (...) {
            qCWarning(authLog).noquote() << "Forgetting the revoked session failed:" << currentErrorText();
        }
        // Only alive is checked here, because this branch bumped the generation itself.
        if (alive)
            emitSignedOut();
    }
}

QCoro::Task<void> AuthBloc::forgetLateSession()
{
    // Relies on m_signedIn being true only between emitAuthenticated and the next sign-out or
    // revocation.
    if (m_signedIn)
        co_return; // a new sign-in owns the stores now
    qCInfo(authLog) << "A session renewal completed after sign-out; forgetting the session it stored";
    AuthUsecase usecase = m_usecase;
    try {
        co_await usecase.logout();
    } catch (...) {
        qCWarning(authLog).noquote() << "Forgetting the late session failed:" << currentErrorText();
    }
}

QCoro::Task<void> AuthBloc::onLoginRequested(LoginRequested event)
{
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase;
    emitState(AuthLoading{});

    std::optional<AuthResult> result;
    std::optional<AuthState> refusal;
    try {
        // The known refusals become their own states, so the screen can tell wrong credentials and
        // a lock apart from other errors.
        result = co_await usecase.login(std::move(event.email), std::move(event.password));
    } catch (const InvalidCredentialsException &) {
        refusal = AuthInvalidCredentials{};
    } catch (const AccountLockedException &locked) {
        refusal = AuthAccountLocked{locked.lockedUntil()};
    } catch (...) {
        refusal = AuthError{currentErrorText()};
    }
    if (!alive)
        co_return;
    if (refusal) {
        emitState(std::move(*refusal));
        co_return;
    }
    // Bumped so that a start-up renewal still running treats its result as stale.
    ++m_generation;
    logAnalyticsLogin();
    setAnalyticsUserId(QString::number(result->user.id));
    emitAuthenticated(result->user);
}

QCoro::Task<void> AuthBloc::onRegisterRequested(RegisterRequested event)
{
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase;
    emitState(AuthLoading{});

    std::optional<AuthResult> result;
    QString failure;
    try {
        result = co_await usecase.registerUser(std::move(event.email), std::move(event.password),
                                               std::move(event.name), std::move(event.referralToken));
    } catch (...) {
        failure = currentErrorText();
    }
    if (!alive)
        co_return;
    // Any failure, typed or not, ends as AuthError carrying its text.
    if (!result) {
        emitState(AuthError{failure});
        co_return;
    }
    ++m_generation;
    logAnalyticsSignUp();
    setAnalyticsUserId(QString::number(result->user.id));
    emitAuthenticated(result->user);
}

QCoro::Task<void> AuthBloc::onPasswordResetRequested(PasswordResetRequestedEvent event)
{
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase;
    emitState(AuthLoading{});

    std::optional<QString> failure;
    try {
        co_await usecase.requestPasswordReset(std::move(event.email));
    } catch (...) {
        failure = currentErrorText();
    }
    if (!alive)
        co_return;
    if (failure)
        emitState(AuthError{*failure});
    else
        emitState(PasswordResetRequested{});
}

QCoro::Task<void> AuthBloc::onLogoutRequested()
{
    return signOut(true);
}

QCoro::Task<void> AuthBloc::onForceLogoutReceived()
{
    // The server ended the session itself: nothing to revoke.
    return signOut(false);
}

QCoro::Task<void> AuthBloc::signOut(bool revokeOnServer)
{
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase;
    // The cleanup hooks are copied because the bloc may be gone by the time a later step runs.
    const AuthCleanup cleanup = m_cleanup;
    // Taken at once, so a renewal or refresh in flight finds its generation gone.
    ++m_generation;
    // Cleared before any await, so a 401 arriving during the cleanup does not start a second
    // sign-out.
    m_signedIn = false;

    // Read before the token is deleted: the server-side revoke needs it.
    std::optional<QString> token;
    if (revokeOnServer) {
        try {
            token = co_await usecase.getToken();
        } catch (...) {
            qCWarning(authLog).noquote() << "Sign-out: reading the token failed:" << currentErrorText();
        }
    }

    // Every step runs, whatever happened to the one before; the holder may be gone meanwhile.
    // (Each step is named before its co_await: GCC 12 destroys a temporary in the operand twice.)
    std::function<QCoro::Task<void>()> forgetSession = [usecase]() mutable { return usecase.logout(); };
    co_await bestEffort("forgetting the session", std::move(forgetSession));
    co_await bestEffort("clearing the local cache", cleanup.clearLocalDatabase);
    co_await bestEffort("wiping the encryption store", cleanup.wipeSignalStore);
    // The signed-out state is emitted after the local steps and before the server revoke, so the
    // screen does not wait for the network.
    setAnalyticsUserId(std::nullopt);
    if (alive)
        emitSignedOut();

    // Skipped for a forced sign-out, when the token could not be read, or when no revoke hook is
    // set.
    if (token && cleanup.revokeSession) {
        std::function<QCoro::Task<void>()> revoke = [revokeSession = cleanup.revokeSession, sessionToken = *token] {
            return revokeSession(sessionToken);
        };
        co_await bestEffort("ending the session on the server", std::move(revoke));
    }
}

QCoro::Task<void> AuthBloc::onRefreshUser()
{
    QPointer<AuthBloc> alive(this);
    AuthUsecase usecase = m_usecase;
    // Captured before the refresh; no state is emitted beforehand, so the screen keeps its current
    // state while the refresh runs.
    const std::uint64_t generation = m_generation;

    std::optional<AuthResult> refreshed;
    try {
        refreshed = co_await usecase.refresh();
    } catch (...) {
        qCInfo(authLog).noquote() << "Refreshing the user failed:" << currentErrorText();
    }
    if (!alive)
        co_return;
    // A failure is reported through userRefreshed without changing the state, so a failed refresh
    // keeps the user signed in.
    if (!refreshed) {
        emit userRefreshed(false);
        co_return;
    }
    // A sign-out or a new sign-in in the meantime makes this result stale: it is reported as a
    // failure, and any session it may have stored is forgotten.
    if (m_generation != generation) {
        emit userRefreshed(false);
        co_await forgetLateSession();
        co_return;
    }
    emitAuthenticated(refreshed->user);
    emit userRefreshed(true);
}

} // namespace moxil
