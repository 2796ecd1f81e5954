// The signed-in state holder against the fake backend and the real keyring: start-up, sign-in outcomes,
// sign-out order and failures, the renewal racing a sign-out, forced sign-outs.

#include "auth_fixture.h"

#include "core/utils/date_time.h"
#include "data/datasources/remote/auth_exceptions.h"
#include "platform/preferences.h"

#include "data/datasources/remote/unauthorized_notifier.h"
#include "ui/bloc/log_capture.h"

#include <QDateTime>
#include <QSignalSpy>

namespace moxil::test {
namespace {

using AuthBlocTest = AuthFixture;

// The known account's credentials as QStrings; only the password changes between sign-in cases,
// and a wrong one is what yields InvalidCredentials.
const QString aliceEmail = QString::fromLatin1(FakeBackend::knownEmail);
const QString alicePassword = QString::fromLatin1(FakeBackend::knownPassword);

// ---- Start-up

TEST_F(AuthBlocTest, StartsSignedOutWithoutStoredToken)
{
    // Before any event the holder is in its initial state; with no token stored, start-up goes
    // straight from Loading to NotAuthenticated and the request log shows neither a renewal nor a
    // user fetch was sent.
    EXPECT_TRUE(bloc->is<AuthInitial>());
    bloc->add(AppStarted{});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "NotAuthenticated"}));
    EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/auth/refresh")).isEmpty());
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/users/me")).isEmpty());
}

TEST_F(AuthBlocTest, StartsWithCachedUserThenRenewedUser)
{
    // storeSession issues a real token from the fake backend and caches the user under a changed
    // name, so the first Authenticated state can be told apart from the one the renewal brings.
    const QString oldToken = storeSession(QStringLiteral("Alice (cached)"));
    bloc->add(AppStarted{});
    // Three states: Loading, then Authenticated at once with the cached user, then Authenticated
    // again with the server's user once the renewal returns.
    ASSERT_TRUE(waitForStates(3));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated", "Authenticated"}));
    EXPECT_EQ(userOf(1).name, QStringLiteral("Alice (cached)"));
    EXPECT_EQ(userOf(2).name, QString::fromLatin1(FakeBackend::knownName));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/auth/refresh")).size(), 1);
    // The renewal replaces the stored token, so the keyring must now hold a token different from
    // the one issued above.
    const std::optional<QString> renewedToken = storedToken();
    ASSERT_TRUE(renewedToken);
    EXPECT_NE(*renewedToken, oldToken);
    EXPECT_TRUE(bloc->isSignedIn());
}

TEST_F(AuthBlocTest, RevokedTokenAtStartSignsOut)
{
    storeSession(QStringLiteral("Alice"));
    // With every issued token revoked, the renewal is refused; the cached user is still shown
    // first, so the sequence ends Loading, Authenticated, NotAuthenticated.
    backend->revokeAllTokens();
    bloc->add(AppStarted{});
    // Waited for by state rather than by count, because NotAuthenticated follows a network round
    // trip; settled() is then required before the keyring and cached user are checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<AuthNotAuthenticated>(); }, 10000));
    ASSERT_TRUE(settled());
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated", "NotAuthenticated"}));
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(storedPreference(QStringLiteral("cached_user")));
    EXPECT_FALSE(bloc->isSignedIn());
}

TEST_F(AuthBlocTest, FailedRenewalKeepsCachedUser)
{
    const QString token = storeSession(QStringLiteral("Alice (cached)"));
    // A 503 on renewal is a failure but not a refusal: the cached user and the stored token must
    // both survive it.
    backend->reply("POST", QStringLiteral("/auth/refresh"), 503, {{"error", "maintenance"}});
    bloc->add(AppStarted{});
    ASSERT_TRUE(waitForStates(2));
    // Waiting for two states alone would pass too early, since Authenticated is emitted before the
    // renewal; waiting for the refresh request and then settling lets any state it would cause
    // arrive first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend->requestsTo("POST", QStringLiteral("/auth/refresh")).isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated"}));
    EXPECT_EQ(userOf(1).name, QStringLiteral("Alice (cached)"));
    EXPECT_EQ(storedToken(), token);
    EXPECT_TRUE(bloc->isSignedIn());
}

TEST_F(AuthBlocTest, MissingOrUnreadableCachedUserIsFetched)
{
    for (const bool unreadable : {false, true}) {
        SCOPED_TRACE(unreadable ? "unreadable cached user" : "no cached user");
        // Each pass resets the recorded states and requests and stores a fresh session with no
        // cached user, while the same holder is reused.
        states.clear();
        backend->clearRequests();
        storeSession(std::nullopt);
        // In the second pass cached_user holds text that is not JSON, which must be handled
        // exactly like having no cached user.
        if (unreadable)
            Preferences::setString(QStringLiteral("cached_user"), QStringLiteral("{not json"));
        bloc->add(AppStarted{});
        ASSERT_TRUE(waitForStates(2));
        EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated"}));
        EXPECT_EQ(userOf(1).email, aliceEmail);
        // Without a usable cached user, start-up fetches /users/me once instead of renewing, and
        // emits Authenticated only after that fetch.
        EXPECT_EQ(backend->requestsTo("GET", QStringLiteral("/users/me")).size(), 1);
        EXPECT_TRUE(backend->requestsTo("POST", QStringLiteral("/auth/refresh")).isEmpty());
        // Removed so the next pass starts with no cached user at all.
        Preferences::remove(QStringLiteral("cached_user"));
    }
}

TEST_F(AuthBlocTest, UnfetchableUserForgetsStoredSession)
{
    storeSession(std::nullopt);
    // With no cached user to show, a failed user fetch at start leaves nothing signed in, so the
    // stored token is dropped.
    backend->reply("GET", QStringLiteral("/users/me"), 500, {{"error", "down"}});
    bloc->add(AppStarted{});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "NotAuthenticated"}));
    EXPECT_FALSE(storedToken());
}

// ---- Sign-in, registration, reset

TEST_F(AuthBlocTest, SignInOutcomes)
{
    // Taken before any case runs; it is the lower bound for the default lock end in the "locked
    // without end" case.
    const DateTime before = DateTime::now();
    struct Case {
        const char *name;
        std::function<void()> arrange;
        QString password;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"success", [] {}, alicePassword, "Authenticated"},
        {"wrong password", [] {}, QStringLiteral("wrong password"), "InvalidCredentials"},
        {"locked with end",
         [&] {
             backend->reply("POST", QStringLiteral("/auth/login"), 429,
                            {{"error", "Too many attempts"}, {"locked_until", "2030-01-02T03:04:05Z"}});
         },
         alicePassword, "AccountLocked"},
        {"locked without end",
         [&] { backend->reply("POST", QStringLiteral("/auth/login"), 429, {{"error", "Too many attempts"}}); },
         alicePassword, "AccountLocked"},
        {"server error",
         [&] { backend->reply("POST", QStringLiteral("/auth/login"), 500, {{"error", "database down"}}); },
         alicePassword, "Error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        states.clear();
        // Canned replies from the previous case are cleared before this case's arrange step
        // installs its own, so each case sees only its own override.
        backend->clearReplies();
        c.arrange();
        // The holder keeps its state between cases; every sign-in starts again with Loading.
        bloc->add(LoginRequested{aliceEmail, c.password});
        ASSERT_TRUE(waitForStates(2));
        EXPECT_EQ(stateNames(), QStringList({"Loading", c.expected}));
        const AuthState &outcome = states.at(1);
        if (c.expected == QLatin1String("Authenticated")) {
            EXPECT_EQ(userOf(1).email, aliceEmail);
            EXPECT_TRUE(storedToken());
        }
        // A 429 that carries locked_until yields exactly that instant as unlockAt.
        if (std::string(c.name) == "locked with end") {
            EXPECT_EQ(std::get<AuthAccountLocked>(outcome).unlockAt, *DateTime::parseIso("2030-01-02T03:04:05Z"));
        }
        if (std::string(c.name) == "locked without end") {
            // Three hours in microseconds: 3 × 3600 × 1,000,000 = 10,800,000,000, which needs the
            // 64-bit literal.
            const std::int64_t threeHours = 3LL * 3600 * 1000000;
            const DateTime unlockAt = std::get<AuthAccountLocked>(outcome).unlockAt;
            // Without locked_until the lock end must be three hours after some moment between this
            // test's start and now; the two bounds bracket whatever clock reading the holder used.
            EXPECT_GE(unlockAt.micros(), before.micros() + threeHours);
            EXPECT_LE(unlockAt.micros(), DateTime::now().micros() + threeHours);
        }
        if (c.expected == QLatin1String("Error")) {
            EXPECT_FALSE(std::get<AuthError>(outcome).message.isEmpty());
        }
    }
    // A refused sign-in is no signed-in request: its 401 runs no clean-up.
    EXPECT_FALSE(steps.contains(QStringLiteral("wipe")));
}

TEST_F(AuthBlocTest, RegistrationAndResetOutcomes)
{
    // Registering a new address signs in at once, and the referral token travels in the request
    // body as referral_token.
    bloc->add(RegisterRequested{QStringLiteral("bob+news@example.org"), QStringLiteral("secret1"),
                                QStringLiteral("Bob"), QStringLiteral("ref-42")});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated"}));
    EXPECT_EQ(userOf(1).email, QStringLiteral("bob+news@example.org"));
    EXPECT_EQ(backend->lastRequest().body.value("referral_token", ""), "ref-42");

    states.clear();
    // Signing up with the known account's email and no referral is expected to fail with a
    // non-empty message.
    bloc->add(RegisterRequested{aliceEmail, QStringLiteral("secret1"), QStringLiteral("Al"), std::nullopt});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Error"}));
    EXPECT_FALSE(std::get<AuthError>(states.at(1)).message.isEmpty());

    states.clear();
    // A reset request for the known email ends in PasswordResetRequested; a 500 from
    // forgot-password then turns the same request into Error.
    bloc->add(PasswordResetRequestedEvent{aliceEmail});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "PasswordResetRequested"}));

    states.clear();
    backend->reply("POST", QStringLiteral("/auth/forgot-password"), 500, {{"error", "mailer down"}});
    bloc->add(PasswordResetRequestedEvent{aliceEmail});
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Error"}));
}

TEST_F(AuthBlocTest, RefreshUserEmitsFreshUserAndIgnoresFailure)
{
    bloc->add(RefreshUserEvent{});
    // Waits on the request log rather than a state count, because the expected outcome is that no
    // state arrives at all.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !backend->requestsTo("POST", QStringLiteral("/auth/refresh")).isEmpty(); }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(states.empty()); // no token: refused, nothing emitted

    // Once a session is stored, the same event emits a single Authenticated with no Loading before
    // it.
    storeSession(QStringLiteral("Alice"));
    bloc->add(RefreshUserEvent{});
    ASSERT_TRUE(waitForStates(1));
    EXPECT_EQ(stateNames(), QStringList({"Authenticated"}));
}

// ---- Sign-out

TEST_F(AuthBlocTest, SignOutCleansUpInOrderThenRevokesSession)
{
    // Signed in through the real login path so the keyring holds a token the server knows; steps
    // is cleared so only the sign-out's own steps are compared.
    bloc->add(LoginRequested{aliceEmail, alicePassword});
    ASSERT_TRUE(waitForStates(2));
    const std::optional<QString> token = storedToken();
    ASSERT_TRUE(token);
    steps.clear();

    bloc->add(LogoutRequested{});
    // revoked is written only after the server call returned, so it is the last step to wait for.
    ASSERT_TRUE(waitForStep(QStringLiteral("revoked")));
    // The local clean-up and NotAuthenticated come before revoke, so the user is signed out while
    // the server call is still pending.
    EXPECT_EQ(steps, QStringList({"clear", "wipe", "state:NotAuthenticated", "revoke", "revoked"}));
    // The revoke step receives the token read before the clean-up erased it from the keyring.
    EXPECT_EQ(revokedWith, token);
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(storedPreference(QStringLiteral("cached_user")));
    // The session of that token is over on the server, and the DELETE carried it.
    const auto deletes = backend->requestsTo("DELETE", QStringLiteral("/auth/sessions/1"));
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes.first().bearerToken(), token);
    EXPECT_TRUE(backend->sessions().at(*token).revoked);
}

TEST_F(AuthBlocTest, EndingAnOldSessionLeavesTheCurrentOneAlone)
{
    // A sign-out ends its session with the token it read before the clean-up; by then another session may
    // be stored. A refusal of the old token must neither delete that one nor count as a refused session.
    bloc->add(LoginRequested{aliceEmail, alicePassword});
    ASSERT_TRUE(waitForStates(2));
    const std::optional<QString> current = storedToken();
    ASSERT_TRUE(current);
    steps.clear();
    QSignalSpy refused(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);

    // revokeCurrentSession is called directly with a token the server never issued; it must throw
    // HttpError, send exactly that token, and leave the stored token untouched.
    EXPECT_THROW(wait(AuthCleanup::revokeCurrentSession(QStringLiteral("stale.token.value"))), HttpError);
    EXPECT_EQ(backend->lastRequest().bearerToken(), QStringLiteral("stale.token.value"));
    EXPECT_EQ(storedToken(), current);
    // The spy counts unauthorized signals; zero means this 401 was not treated as the signed-in
    // session being refused.
    EXPECT_EQ(refused.size(), 0);
    ASSERT_TRUE(settled());
    // Any queued reaction has run by now, and none may record a clean-up step or leave
    // Authenticated.
    EXPECT_TRUE(steps.isEmpty());
    EXPECT_TRUE(bloc->is<Authenticated>());
}

TEST_F(AuthBlocTest, EveryCleanUpStepRunsWhenOneFails)
{
    // Each pass signs in again, since the previous pass signed out, and sets failing so one
    // recorded step throws.
    for (const char *step : {"clear", "wipe", "revoke"}) {
        SCOPED_TRACE(step);
        bloc->add(LoginRequested{aliceEmail, alicePassword});
        // Waited for by state, not count, because states still holds the previous pass's entries
        // until it is cleared below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<Authenticated>(); }, 10000));
        steps.clear();
        states.clear();
        failing = QString::fromLatin1(step);

        bloc->add(LogoutRequested{});
        ASSERT_TRUE(waitForStep(QStringLiteral("revoke")));
        ASSERT_TRUE(settled());
        // Only the first four steps are compared, because revoked appears only in passes where
        // revoke does not throw.
        EXPECT_EQ(steps.mid(0, 4), QStringList({"clear", "wipe", "state:NotAuthenticated", "revoke"}));
        // A throwing step still yields a single NotAuthenticated and an emptied keyring.
        EXPECT_EQ(stateNames(), QStringList({"NotAuthenticated"}));
        EXPECT_FALSE(storedToken());
    }
}

TEST_F(AuthBlocTest, SignOutDuringStartUpRenewalIsNotUndone)
{
    storeSession(QStringLiteral("Alice (cached)"));
    // The renewal's reply is held until the user has signed out; then it carries a fresh session.
    backend->route("POST", QStringLiteral("/auth/refresh"), [&](const RecordedRequest &, const auto &) {
        bloc->add(LogoutRequested{});
        EXPECT_TRUE(QTest::qWaitFor([&] { return bloc->is<AuthNotAuthenticated>(); }, 10000));
        FakeBackend::Account *alice = backend->accountByEmail(aliceEmail);
        return Reply::json(200, {{"data", {{"token", backend->issueToken(alice->id).toStdString()}, {"user", alice->user}}}});
    });
    // Constructed before start-up so that LogCapture::waitFor below can see the line the holder
    // writes during it.
    const LogCapture log;
    bloc->add(AppStarted{});
    // revoke is the sign-out step that follows NotAuthenticated, so reaching it means the sign-out
    // went through.
    ASSERT_TRUE(waitForStep(QStringLiteral("revoke")));
    // The late renewal stores a session; the holder forgets it again. Waited for by the note the holder writes
    // then: before it, the keyring may simply not hold the late token yet.
    ASSERT_TRUE(LogCapture::waitFor(QStringLiteral("forgetting the session it stored")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !storedToken(); }, 10000));
    ASSERT_TRUE(settled());
    // No second Authenticated may follow the sign-out, even though the renewal succeeded.
    EXPECT_EQ(stateNames(), QStringList({"Loading", "Authenticated", "NotAuthenticated"}));
    EXPECT_FALSE(storedToken());
    EXPECT_FALSE(bloc->isSignedIn());
}

TEST_F(AuthBlocTest, ForceLogoutFrameSignsOutWithoutRevoking)
{
    bloc->add(LoginRequested{aliceEmail, alicePassword});
    ASSERT_TRUE(waitForStates(2));
    steps.clear();
    states.clear();

    // A frame of another type must trigger nothing; only force_logout does, here with null data.
    emit socket->events({{"type", "new_message"}, {"data", {{"id", 1}}}});
    emit socket->events({{"type", "force_logout"}, {"data", nullptr}});
    ASSERT_TRUE(waitForStates(1));
    ASSERT_TRUE(settled());
    // A forced sign-out runs clear and wipe and emits NotAuthenticated, but never reaches revoke.
    EXPECT_EQ(steps, QStringList({"clear", "wipe", "state:NotAuthenticated"}));
    EXPECT_FALSE(storedToken());

    // Signed out already: the clean-up runs again.
    emit socket->events({{"type", "force_logout"}});
    // A force_logout frame with no data field is still acted on, adding a second NotAuthenticated.
    ASSERT_TRUE(waitForStates(2));
    EXPECT_EQ(stateNames(), QStringList({"NotAuthenticated", "NotAuthenticated"}));

    // After close() the holder handles no more events: the frame is emitted, yet the state count
    // stays at two.
    bloc->close();
    emit socket->events({{"type", "force_logout"}});
    ASSERT_TRUE(settled());
    EXPECT_EQ(states.size(), 2u);
}

TEST_F(AuthBlocTest, UnauthorizedReplyWhileSignedInForcesSignOut)
{
    bloc->add(LoginRequested{aliceEmail, alicePassword});
    ASSERT_TRUE(waitForStates(2));
    steps.clear();
    states.clear();

    // With every token revoked, the next signed-in request gets a 401; the REST client throws
    // HttpError and the holder reacts with a forced sign-out that skips revoke.
    backend->revokeAllTokens();
    EXPECT_THROW(wait(api->getCurrentUser()), HttpError);
    ASSERT_TRUE(waitForStates(1));
    ASSERT_TRUE(settled());
    EXPECT_EQ(steps, QStringList({"clear", "wipe", "state:NotAuthenticated"}));
    EXPECT_FALSE(storedPreference(QStringLiteral("cached_user")));

    // Signed out now: a further 401 runs nothing.
    steps.clear();
    // With no session left, the same 401 runs no clean-up step.
    EXPECT_THROW(wait(api->getCurrentUser()), HttpError);
    ASSERT_TRUE(settled());
    EXPECT_TRUE(steps.isEmpty());
}

} // namespace
} // namespace moxil::test
