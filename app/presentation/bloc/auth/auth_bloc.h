#pragma once

// The signed-in state of the whole application: one instance, created by the root, which adds AppStarted at
// once and provides it to every screen.
//
// Sign-out (LogoutRequested, ForceLogoutReceived, a "force_logout" frame, a 401 while signed in) always ends
// signed out: every clean-up step runs even when an earlier one fails (failures are logged), and the state
// becomes AuthNotAuthenticated. A sign-out started by the user then ends its session on the server, best
// effort, with the token it read before the clean-up.
//
// Every sign-out or sign-in starts a new session generation. A handler that waited across such a change (the
// start-up renewal, a user refresh) discards its result, so a renewal that completes after a sign-out never
// signs the user back in.

#include "domain/usecases/auth_usecase.h"
#include "presentation/bloc/auth/auth_cleanup.h"
#include "presentation/bloc/auth/auth_state.h"
#include "presentation/bloc/bloc.h"

#include <QMetaObject>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace moxil {

class SocketDataSource;

class AuthBloc : public Bloc<AuthState> {
    Q_OBJECT

public:
    using Event = AuthEvent;

    AuthBloc(AuthUsecase usecase, SocketDataSource &socketDataSource, QObject *parent = nullptr);
    ~AuthBloc() override;

    void add(AuthEvent event);
    // Stops following the socket and refused tokens, then closes the holder.
    void close() override;

    // Replaces the clean-up steps (tests).
    void setCleanup(AuthCleanup cleanup) { m_cleanup = std::move(cleanup); }

    // True from an Authenticated state until the next sign-out starts.
    bool isSignedIn() const { return m_signedIn; }

signals:
    // A RefreshUserEvent ended: `ok` once its Authenticated state was emitted, false when the refresh failed
    // (the state then stays as it was) or a sign-out overtook it.
    void userRefreshed(bool ok);

private:
    QCoro::Task<void> onAppStarted();
    QCoro::Task<void> onLoginRequested(LoginRequested event);
    QCoro::Task<void> onRegisterRequested(RegisterRequested event);
    QCoro::Task<void> onPasswordResetRequested(PasswordResetRequestedEvent event);
    QCoro::Task<void> onLogoutRequested();
    QCoro::Task<void> onForceLogoutReceived();
    QCoro::Task<void> onRefreshUser();

    // The clean-up both sign-outs share; `revokeOnServer` for the one the user asked for.
    QCoro::Task<void> signOut(bool revokeOnServer);
    // A renewal that completed after a sign-out stored a session again: forget it unless someone signed in
    // meanwhile.
    QCoro::Task<void> forgetLateSession();

    void emitAuthenticated(const User &user);
    void emitSignedOut();
    void onFrame(const nlohmann::json &frame);
    void onUnauthorized();

    AuthUsecase m_usecase;
    AuthCleanup m_cleanup = AuthCleanup::defaults();
    QMetaObject::Connection m_socketSubscription;
    QMetaObject::Connection m_unauthorizedSubscription;
    std::uint64_t m_generation = 0;
    bool m_signedIn = false;
};

} // namespace moxil
