/*
 * Builds the auth state holder over the REST client and socket source that makeAuthServices
 * returns, and records each emitted state twice: in states, and as a "state:" entry in steps. The
 * holder's clean-up is swapped for steps that write their turn into that same list, so tests can
 * check the exact interleaving of clean-up and state changes. The step named in failing throws
 * after it is recorded. The revoke step keeps its token in revokedWith before calling the real
 * revokeCurrentSession. The helpers name states by variant index, wait on state counts or steps,
 * and store a session for the known account.
 */
#pragma once

// A signed-in state holder over the real REST client, the fake backend and the real keyring, with its
// clean-up steps recorded (and made to fail where a test asks).

#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/socket/socket_data_source.h"
#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "core/utils/errors.h"
#include "support/backend_test.h"
#include "ui/support/auth_services.h"

#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace moxil::test {

class AuthFixture : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        makeAuthServices(api, socket, bloc);
        // Every stateChanged appends the new state to states and a "state:" entry to steps, so
        // clean-up and state changes share one ordered log.
        QObject::connect(bloc.get(), &BlocBase::stateChanged, bloc.get(), [this] {
            states.push_back(bloc->state());
            steps << QStringLiteral("state:") + stateName(bloc->state());
        });
        // From here on, a sign-out calls these recording lambdas as its clean-up.
        bloc->setCleanup(recordingCleanup());
    }

    void TearDown() override
    {
        // Closing first stops new events; the detached-task check then requires handlers still in
        // flight to finish while the bloc, socket and backend all exist.
        bloc->close();
        // A handler still waiting finishes against the live backend before it goes.
        EXPECT_TRUE(moxil::test::detachedTasksEnded());
        // The bloc goes before the socket, and both go before the base class tears down the
        // backend.
        bloc.reset();
        socket.reset();
        BackendTest::TearDown();
    }

    // Steps that record their turn; `failing` names the one that throws ("clear", "wipe" or "revoke").
    AuthCleanup recordingCleanup()
    {
        AuthCleanup cleanup;
        cleanup.clearLocalDatabase = [this]() -> QCoro::Task<void> {
            // clear records whether the token and cached user were already gone when it ran; any
            // "(session left)" suffix breaks the tests' exact step lists, so those lists also
            // assert that both were erased before clear.
            const bool tokenGone = !(co_await keyring->read(QStringLiteral("jwt_token")));
            const bool userGone = !storedPreference(QStringLiteral("cached_user"));
            steps << QStringLiteral("clear") + (tokenGone && userGone ? QString() : QStringLiteral("(session left)"));
            // Throws after recording, so a failing step still appears in steps.
            if (failing == QLatin1String("clear"))
                throw StateError(QStringLiteral("the cache is locked"));
        };
        cleanup.wipeSignalStore = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("wipe");
            if (failing == QLatin1String("wipe"))
                throw StateError(QStringLiteral("the key store is locked"));
            // co_return makes this lambda a coroutine even though it awaits nothing.
            co_return;
        };
        cleanup.revokeSession = [this](QString token) -> QCoro::Task<void> {
            steps << QStringLiteral("revoke");
            // Set before any failure, so revokedWith holds the handed token even in the pass where
            // revoke throws.
            revokedWith = token;
            if (failing == QLatin1String("revoke"))
                throw StateError(QStringLiteral("offline"));
            co_await AuthCleanup::revokeCurrentSession(token);
            // Written only after the server call completed without throwing.
            steps << QStringLiteral("revoked");
        };
        return cleanup;
    }

    static QString stateName(const AuthState &state)
    {
        // The entry is picked by the variant's index(), so this list must follow the order of
        // AuthState's alternatives.
        static const char *names[] = {"Initial",       "Loading",           "Authenticated", "NotAuthenticated",
                                      "Error",         "InvalidCredentials", "AccountLocked", "PasswordResetRequested"};
        return QString::fromLatin1(names[state.index()]);
    }

    QStringList stateNames() const
    {
        QStringList names;
        for (const AuthState &state : states)
            names << stateName(state);
        return names;
    }

    bool waitForStates(int count, int timeoutMs = 10000)
    {
        // Compares with >=, so states arriving past the count still satisfy the wait; qWaitFor
        // keeps the event loop running while it polls.
        return QTest::qWaitFor([&] { return int(states.size()) >= count; }, timeoutMs);
    }

    bool waitForStep(const QString &step, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return steps.contains(step); }, timeoutMs);
    }

    // A stored session for the known account: its token, and a cached copy of its user under `cachedName`.
    QString storeSession(std::optional<QString> cachedName)
    {
        FakeBackend::Account *alice = backend->accountByEmail(QString::fromLatin1(FakeBackend::knownEmail));
        const QString token = backend->issueToken(alice->id);
        storeToken(token);
        // With nullopt no cached user is written, and cached_user keeps whatever it already holds.
        if (cachedName) {
            User user = User::fromJson(alice->user);
            user.name = *cachedName;
            // The cached copy is the server's user with only its name changed, so tests tell a
            // cached user from a fetched one by name.
            ApiDataSource::_setCachedUser(user);
        }
        return token;
    }

    // std::get throws bad_variant_access if that state is not Authenticated, and at() throws
    // out_of_range past the end.
    const User &userOf(std::size_t index) const { return std::get<Authenticated>(states.at(index)).user; }

    std::shared_ptr<ApiDataSource> api;
    std::unique_ptr<SocketDataSource> socket;
    std::unique_ptr<AuthBloc> bloc;
    std::vector<AuthState> states;
    QStringList steps;
    // Empty means no step fails; otherwise it holds "clear", "wipe" or "revoke".
    QString failing;
    // Set by the revoke step to the token it received, and empty until a sign-out reaches revoke.
    std::optional<QString> revokedWith;
};

} // namespace moxil::test
