// The sign-in guard: what it shows in each state of the real AuthBloc, before and after a sign-in, when it
// sends the user to "/login", and that the protected page is built only once it may be seen.

#include "navigation_fixture.h"

#include "presentation/navigation/auth_guard.h"
#include "support/wait.h"

#include <functional>

namespace moxil::test {
namespace {

using Decision = AuthGuard::Decision;

// Turns a decision into a name so a failed comparison prints something readable; a value outside
// the three cases gives an empty string.
QString decisionName(Decision decision)
{
    switch (decision) {
    case Decision::ShowChild:
        return QStringLiteral("child");
    case Decision::ShowProgress:
        return QStringLiteral("progress");
    case Decision::Redirect:
        return QStringLiteral("redirect");
    }
    return {};
}

// Checks the static decide() on each auth state, first signed out and then signed in.
TEST(AuthGuardDecisionTest, EveryStateBeforeAndAfterSignIn)
{
    struct Case {
        const char *name;
        AuthState state;
        Decision signedOut;
        Decision signedIn;
    };
    // Loading always shows progress, Authenticated always shows the page, and initial and
    // not-authenticated always redirect. The error-like states redirect a signed-out user but keep
    // the page for one already signed in.
    const std::vector<Case> cases = {
        {"initial", AuthInitial{}, Decision::Redirect, Decision::Redirect},
        {"loading", AuthLoading{}, Decision::ShowProgress, Decision::ShowProgress},
        {"authenticated", Authenticated{User{}}, Decision::ShowChild, Decision::ShowChild},
        {"not authenticated", AuthNotAuthenticated{}, Decision::Redirect, Decision::Redirect},
        {"error", AuthError{QStringLiteral("boom")}, Decision::Redirect, Decision::ShowChild},
        {"invalid credentials", AuthInvalidCredentials{}, Decision::Redirect, Decision::ShowChild},
        {"account locked", AuthAccountLocked{DateTime::now()}, Decision::Redirect, Decision::ShowChild},
        {"password reset requested", PasswordResetRequested{}, Decision::Redirect, Decision::ShowChild},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decisionName(AuthGuard::decide(c.state, false)), decisionName(c.signedOut));
        EXPECT_EQ(decisionName(AuthGuard::decide(c.state, true)), decisionName(c.signedIn));
    }
}

class AuthGuardTest : public NavigationFixture {
protected:
    // Null when the top page has no guard, as on the open routes.
    AuthGuard *guard() const { return router->topPage()->findChild<AuthGuard *>(); }

    // What the guarded page at the top shows now: "child", "progress".
    QString shown() const
    {
        AuthGuard *g = guard();
        if (!g)
            return QStringLiteral("<no guard>");
        if (g->isShowingChild())
            return QStringLiteral("child");
        if (g->isShowingProgress())
            return QStringLiteral("progress");
        return QStringLiteral("<other>");
    }

    // ASSERT inside this void helper returns only from the helper, so a timeout fails the test
    // without stopping the calling loop.
    void waitForBloc(const std::function<bool()> &reached) { ASSERT_TRUE(QTest::qWaitFor(reached, 10000)); }
};

TEST_F(AuthGuardTest, StatesOfTheRealAuthBloc)
{
    const QString email = QString::fromLatin1(FakeBackend::knownEmail);
    const QString password = QString::fromLatin1(FakeBackend::knownPassword);
    struct Case {
        const char *name;
        bool signedInBefore;
        std::function<void()> act;            // moves the bloc into the state
        std::function<bool()> reached;         // the bloc is there
        QString shows;                         // "child" or "progress"
        bool redirects;                        // ends on "/login"
    };
    // Returns a closure that copies the address and the secret, so each case can start its own
    // login later.
    auto login = [this](const QString &address, const QString &secret) {
        return [this, address, secret] { bloc->add(LoginRequested{address, secret}); };
    };
    // Cases that redirect still show progress until the queued redirect runs, which each case
    // checks before draining the queue.
    const std::vector<Case> cases = {
        {"initial", false, [] {}, [this] { return bloc->is<AuthInitial>(); }, "progress", true},
        {"loading", false, login(email, password), [this] { return bloc->is<AuthLoading>(); }, "progress", false},
        {"authenticated", false, login(email, password), [this] { return bloc->is<Authenticated>(); }, "child",
         false},
        {"not authenticated at start", false, [this] { bloc->add(AppStarted{}); },
         [this] { return bloc->is<AuthNotAuthenticated>(); }, "progress", true},
        {"error before sign-in", false,
         [this, login, email, password] {
             // A 500 from the login endpoint turns the attempt into AuthError.
             backend->reply("POST", QStringLiteral("/auth/login"), 500, {{"error", "down"}});
             login(email, password)();
         },
         [this] { return bloc->is<AuthError>(); }, "progress", true},
        {"invalid credentials before sign-in", false, login(email, QStringLiteral("wrong")),
         [this] { return bloc->is<AuthInvalidCredentials>(); }, "progress", true},
        {"account locked before sign-in", false,
         [this, login, email, password] {
             // A 429 with locked_until turns the attempt into AuthAccountLocked.
             backend->reply("POST", QStringLiteral("/auth/login"), 429,
                            {{"error", "Too many attempts"}, {"locked_until", "2030-01-02T03:04:05Z"}});
             login(email, password)();
         },
         [this] { return bloc->is<AuthAccountLocked>(); }, "progress", true},
        {"password reset before sign-in", false, [this, email] { bloc->add(PasswordResetRequestedEvent{email}); },
         [this] { return bloc->is<PasswordResetRequested>(); }, "progress", true},
        // After a sign-in: the user is still signed in through a failed attempt.
        {"loading after sign-in", true, login(email, password), [this] { return bloc->is<AuthLoading>(); },
         "progress", false},
        {"error after sign-in", true,
         [this, login, email, password] {
             backend->reply("POST", QStringLiteral("/auth/login"), 500, {{"error", "down"}});
             login(email, password)();
         },
         [this] { return bloc->is<AuthError>(); }, "child", false},
        {"invalid credentials after sign-in", true, login(email, QStringLiteral("wrong")),
         [this] { return bloc->is<AuthInvalidCredentials>(); }, "child", false},
        {"account locked after sign-in", true,
         [this, login, email, password] {
             backend->reply("POST", QStringLiteral("/auth/login"), 429,
                            {{"error", "Too many attempts"}, {"locked_until", "2030-01-02T03:04:05Z"}});
             login(email, password)();
         },
         [this] { return bloc->is<AuthAccountLocked>(); }, "child", false},
        {"password reset after sign-in", true, [this, email] { bloc->add(PasswordResetRequestedEvent{email}); },
         [this] { return bloc->is<PasswordResetRequested>(); }, "child", false},
        {"sign-out", true, [this] { bloc->add(LogoutRequested{}); },
         [this] { return bloc->is<AuthNotAuthenticated>(); }, "progress", true},
    };

    place();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh signed-in state holder per case, so no case inherits a sign-in.
        bloc->close();
        bloc = std::make_unique<AuthBloc>(AuthUsecase(std::make_shared<AuthUserRepository>(api)), *socket);
        AuthCleanup cleanup;
        // No-op cleanup steps, so a sign-out in these cases does nothing to local data, the signal
        // store or the session.
        cleanup.clearLocalDatabase = []() -> QCoro::Task<void> { co_return; };
        cleanup.wipeSignalStore = []() -> QCoro::Task<void> { co_return; };
        cleanup.revokeSession = [](QString) -> QCoro::Task<void> { co_return; };
        bloc->setCleanup(std::move(cleanup));
        // The new bloc is provided at the root so the guards read it instead of the closed one.
        provide<AuthBloc>(root.get(), bloc.get());
        // Drops any error reply a previous case scripted, so a login here reaches the backend's
        // normal handling.
        backend->clearReplies();
        // With no stored token each case starts signed out, unless signedInBefore signs it in
        // again.
        wait(keyring->remove(QStringLiteral("jwt_token")));
        if (c.signedInBefore)
            signIn();

        router->go(QStringLiteral("/auth/forgot-password"));
        router->go(QStringLiteral("/chats/7"));
        // /chats/7 is a guarded route, so its page on top must hold a guard.
        ASSERT_TRUE(guard());
        c.act();
        waitForBloc(c.reached);
        EXPECT_EQ(shown(), c.shows);
        ASSERT_TRUE(drainQueued()); // a redirect is queued
        EXPECT_EQ(router->location(), c.redirects ? QStringLiteral("/login") : QStringLiteral("/chats/7"));
        // Let a login still in flight finish before the next case.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !bloc->is<AuthLoading>(); }, 10000));
    }
}

TEST_F(AuthGuardTest, ColdStartGoesToLoginThenTheSignInOpensThePage)
{
    place(); // the start location "/chats" while the bloc is still initial
    EXPECT_EQ(router->location(), QStringLiteral("/chats"));
    AuthGuard *chatsGuard = guard();
    ASSERT_TRUE(chatsGuard);
    EXPECT_TRUE(chatsGuard->isShowingProgress());
    EXPECT_EQ(chatsGuard->child(), nullptr); // the page (and its state holder) is not made yet
    ASSERT_TRUE(eventually([&] { return router->location() == QStringLiteral("/login"); }))
        << router->location().toStdString();
    // The redirect leaves nothing to go back to.
    EXPECT_FALSE(router->canPop());

    signIn();
    // After the sign-in the guarded route is opened again; this time the guard builds the page and
    // shows it.
    router->go(QStringLiteral("/chats"));
    ASSERT_TRUE(guard());
    EXPECT_TRUE(guard()->isShowingChild());
    ASSERT_TRUE(guard()->child());
    EXPECT_EQ(pageName(router->topPage()), QStringLiteral("ChatsListPage"));

    // A sign-out covers the page and leaves for the sign-in screen.
    bloc->add(LogoutRequested{});
    ASSERT_TRUE(eventually([&] { return router->location() == QStringLiteral("/login"); }))
        << router->location().toStdString();
    // Leaving for the sign-in screen after a sign-out leaves one page on the stack.
    EXPECT_EQ(router->pages().size(), 1);
}

TEST_F(AuthGuardTest, PageUnderAnotherIsBuiltWhenUncovered)
{
    signIn();
    // This route gives two pages, the chat below and its info page on top, both guarded.
    router->go(QStringLiteral("/chats/7/info"));
    place();
    const QList<QWidget *> pages = router->pages();
    ASSERT_EQ(pages.size(), 2);
    auto *below = pages.first()->findChild<AuthGuard *>();
    ASSERT_TRUE(below);
    // The covered page is not built while the page above hides it.
    EXPECT_EQ(below->child(), nullptr);
    EXPECT_TRUE(guard()->isShowingChild());
    // Popping uncovers it, and its guard builds and shows the chat screen.
    router->pop();
    EXPECT_TRUE(below->isShowingChild());
    EXPECT_EQ(pageName(router->topPage()), QStringLiteral("ChatScreen"));
}

TEST_F(AuthGuardTest, WithoutAuthBlocNobodyIsSignedIn)
{
    // With no AuthBloc provided, the guard treats the user as signed out: progress first, then the
    // redirect.
    provide<AuthBloc>(root.get(), nullptr);
    router->go(QStringLiteral("/wallet"));
    place();
    EXPECT_TRUE(guard()->isShowingProgress());
    ASSERT_TRUE(eventually([&] { return router->location() == QStringLiteral("/login"); }))
        << router->location().toStdString();
}

TEST_F(AuthGuardTest, OpenRoutesNeedNoSignIn)
{
    place();
    // None of these routes has a guard, and after draining the queue the location is unchanged, so
    // nothing redirects.
    for (const QString &location : {QStringLiteral("/login"), QStringLiteral("/auth/register"),
                                    QStringLiteral("/auth/forgot-password"), QStringLiteral("/users/alice")}) {
        SCOPED_TRACE(location.toStdString());
        router->go(location);
        EXPECT_EQ(guard(), nullptr);
        ASSERT_TRUE(drainQueued());
        EXPECT_EQ(router->location(), location);
    }
}

} // namespace
} // namespace moxil::test
