// The sign-in, registration and password-reset screens: field checks, the form column's width rule, and
// what each screen shows or where it goes for the states of a real AuthBloc over the fake backend.

#include "auth_fixture.h"

#include "core/di/provider.h"
#include "core/theme/app_theme.h"
#include "presentation/navigation/app_router.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/auth/auth_validators.h"
#include "presentation/pages/auth/forgot_password_screen.h"
#include "presentation/pages/auth/login_screen.h"
#include "presentation/pages/auth/register_screen.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/support/manual_clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <ctime>

namespace moxil::test {
namespace {

// ---- Field checks

class AuthValidatorsTest : public ::testing::Test {
protected:
    // The validators return localized messages, so the English strings are loaded before each test
    // and compared through l10n.
    void SetUp() override { AppLocalizations::load(QStringLiteral("en")); }
};

TEST_F(AuthValidatorsTest, Email)
{
    const AppLocalizations l10n = AppLocalizations::of();
    const QString invalid = l10n.emailInvalid();
    // Each pair holds an input and the expected message, or nullopt when the input is accepted.
    const std::vector<std::pair<QString, std::optional<QString>>> cases = {
        {"", l10n.emailRequired()},
        {"a@b.co", std::nullopt},
        {"alice@example.com", std::nullopt},
        {"first.last@mail.example.org", std::nullopt},
        {"alice+news@example.com", std::nullopt},
        {"a_b-c@sub-domain.example.info", std::nullopt},
        {"someone@example.museum", std::nullopt},   // top-level domains longer than four letters
        {"someone@example.technology", std::nullopt},
        {"Alice@Example.COM", std::nullopt},
        {"a@b.c", invalid},                          // one-letter ending
        {"a@b.c0", invalid},                         // the ending is letters only
        {"a@localhost", invalid},                    // no dot after the at sign
        {"alice@example.com ", invalid},             // nothing is trimmed
        {" alice@example.com", invalid},
        {"alice@example.com\n", invalid},
        {"ali ce@example.com", invalid},
        {"alice@@example.com", invalid},
        {"alice@.com", invalid},
        {"alice@example..com", invalid},
        {"@example.com", invalid},
        {"alice", invalid},
        {"алиса@example.com", invalid},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(authvalidators::email(text), expected);
    }
}

TEST_F(AuthValidatorsTest, PasswordNameAndConfirmation)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // Six characters is the shortest accepted password: five is too short, and spaces count as
    // characters.
    EXPECT_EQ(authvalidators::password(""), l10n.passwordRequired());
    EXPECT_EQ(authvalidators::password("12345"), l10n.passwordTooShort());
    EXPECT_EQ(authvalidators::password("123456"), std::nullopt);
    EXPECT_EQ(authvalidators::password("      "), std::nullopt); // not trimmed
    // One code point outside the basic plane is two UTF-16 units.
    EXPECT_EQ(authvalidators::password(QStringLiteral("abcd\U0001F600")), std::nullopt);

    // A name needs two characters; "A " passes, so the trailing space counts and nothing is
    // trimmed.
    EXPECT_EQ(authvalidators::name(""), l10n.nameRequired());
    EXPECT_EQ(authvalidators::name("A"), l10n.nameTooShort());
    EXPECT_EQ(authvalidators::name("A "), std::nullopt);
    EXPECT_EQ(authvalidators::name("Al"), std::nullopt);

    // An empty confirmation reports "required" before any comparison; otherwise it must equal the
    // password exactly.
    EXPECT_EQ(authvalidators::confirmation("", "secret1"), l10n.confirmPasswordRequired());
    EXPECT_EQ(authvalidators::confirmation("secret2", "secret1"), l10n.passwordsNoMatch());
    EXPECT_EQ(authvalidators::confirmation("secret1", "secret1"), std::nullopt);
}

// ---- Screens over a real AuthBloc

class AuthScreensTest : public AuthFixture {
protected:
    void SetUp() override
    {
        AuthFixture::SetUp();
        window = std::make_unique<QWidget>();
        // The holder is registered on the window, the parent under which every screen below is
        // created.
        provide<AuthBloc>(window.get(), bloc.get());
        new QVBoxLayout(window.get());
        // Zero margins, so a field's position mapped to the window equals its screen's own
        // padding.
        window->layout()->setContentsMargins(0, 0, 0, 0);
    }

    void TearDown() override
    {
        // The window and its screens are destroyed before the bloc they were given.
        window.reset();
        AuthFixture::TearDown();
    }

    template<typename Screen, typename... Args>
    Screen *open(int width, int height, Args &&...args)
    {
        // The screen gets the window as its last constructor argument and joins the window's
        // layout; processEvents lets the resize and show take effect before anything is measured.
        auto *screen = new Screen(std::forward<Args>(args)..., window.get());
        window->layout()->addWidget(screen);
        window->resize(width, height);
        window->show();
        QCoreApplication::processEvents();
        return screen;
    }

    template<typename T = QWidget>
    T *find(const char *name) const
    {
        T *found = window->findChild<T *>(QString::fromLatin1(name));
        // A missing child fails the current test with its name, but null is still returned to the
        // caller.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    void type(const char *field, const QString &text)
    {
        QLineEdit *edit = find<QLineEdit>(field);
        // Cleared first so typing replaces the text; keyClicks sends real key events, so the
        // screen's edit handlers run as they would for a user.
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    void click(const char *button) { QTest::mouseClick(find<QPushButton>(button), Qt::LeftButton); }

    QString errorOf(const char *field) const
    {
        // Each field's error label is named after the field plus "Error"; a hidden or missing
        // label reads as no error.
        const QLabel *label = window->findChild<QLabel *>(QString::fromLatin1(field) + QStringLiteral("Error"));
        return label && !label->isHidden() ? label->text() : QString();
    }

    QString barText() const
    {
        // Returns the first non-empty label text in the current transient bar, or empty when no
        // bar is shown.
        QWidget *bar = currentTransientBar(window.get());
        if (!bar)
            return {};
        for (const QLabel *label : bar->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                return label->text();
        }
        return {};
    }

    bool waitForBar(const QString &text) { return QTest::qWaitFor([&] { return barText() == text; }, 10000); }

    std::unique_ptr<QWidget> window;
};

TEST_F(AuthScreensTest, FormColumnWidthRule)
{
    // Window width paired with expected side padding: 1000 gives 260 and 601 gives 60, while 600
    // and 360 both give 24.
    for (const auto &[width, padding] : std::vector<std::pair<int, int>>{{1000, 260}, {601, 60}, {600, 24}, {360, 24}}) {
        SCOPED_TRACE(width);
        // A new window per width, set up as in SetUp, so each LoginScreen is laid out afresh;
        // assigning it destroys the previous window.
        window = std::make_unique<QWidget>();
        provide<AuthBloc>(window.get(), bloc.get());
        new QVBoxLayout(window.get());
        window->layout()->setContentsMargins(0, 0, 0, 0);
        LoginScreen *screen = open<LoginScreen>(width, 1200);
        EXPECT_EQ(screen->formLayout()->sidePadding(), padding);
        QLineEdit *email = find<QLineEdit>("emailField");
        const QRect field(email->mapTo(window.get(), QPoint(0, 0)), email->size());
        EXPECT_EQ(field.left(), padding);
        // The email field spans the window less the padding on both sides, e.g. 1000 − 2 × 260 =
        // 480.
        EXPECT_EQ(field.width(), width - 2 * padding);
        // At every width the logo's top sits at the fixed vertical padding from the window's top.
        EXPECT_EQ(find("moxilLogo")->mapTo(window.get(), QPoint(0, 0)).y(), AuthFormLayout::verticalPadding);
    }
}

TEST_F(AuthScreensTest, SignInValidatesOnlyOnPressAndSendsTextsAsTyped)
{
    const AppLocalizations l10n = AppLocalizations::of();
    open<LoginScreen>(800, 900);
    EXPECT_EQ(find<QLineEdit>("passwordField")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QLabel>("versionFooter")->text(), LoginScreen::footerText());
    EXPECT_TRUE(LoginScreen::footerText().startsWith(QStringLiteral("moxil.app · v")));

    // Invalid texts raise no error while typing; errors appear only when the button is pressed.
    type("emailField", "not an address");
    type("passwordField", "12345");
    EXPECT_EQ(errorOf("emailField"), QString());
    click("signInButton");
    EXPECT_EQ(errorOf("emailField"), l10n.emailInvalid());
    EXPECT_EQ(errorOf("passwordField"), l10n.passwordTooShort());
    // An invalid form must produce no state and no request, even after pending work has run.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(states.empty());
    EXPECT_TRUE(backend->requests().isEmpty());

    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    type("passwordField", QStringLiteral("wrong password"));
    click("signInButton");
    EXPECT_EQ(errorOf("emailField"), QString());
    ASSERT_TRUE(waitForBar(l10n.invalidCredentials()));
    EXPECT_EQ(stateNames(), QStringList({"Loading", "InvalidCredentials"}));
    // The password is sent exactly as typed, space included.
    EXPECT_EQ(backend->lastRequest().body.value("password", ""), "wrong password");
    // The form is back, with its texts.
    EXPECT_FALSE(find<LoginScreen>("loginScreen")->showsProgress());
    EXPECT_EQ(find<QLineEdit>("passwordField")->text(), QStringLiteral("wrong password"));
}

TEST_F(AuthScreensTest, SignInShowsProgressThenGoesToChats)
{
    open<LoginScreen>(800, 900);
    // The router starts on /login, so the move after sign-in appears as a location change.
    appRouter().go(QStringLiteral("/login"));
    QSignalSpy locations(&appRouter(), &AppRouter::locationChanged);
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    type("passwordField", QString::fromLatin1(FakeBackend::knownPassword));
    click("signInButton");
    // Progress shows right after the press, before the reply arrives.
    EXPECT_TRUE(find<LoginScreen>("loginScreen")->showsProgress());
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<Authenticated>(); }, 10000));
    ASSERT_GE(locations.size(), 1);
    EXPECT_EQ(locations.first().first().toString(), QStringLiteral("/chats"));
}

TEST_F(AuthScreensTest, SignInLockAndErrorMessages)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // Shown in the local zone: UTC+5 here (POSIX zone names count westwards).
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Etc/GMT-5");
    // tzset() makes the C library reread TZ now; with the zone at UTC+5, the lock end 10:07 UTC
    // below must read 15:07.
    tzset();
    open<LoginScreen>(800, 900);
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    type("passwordField", QString::fromLatin1(FakeBackend::knownPassword));

    backend->reply("POST", QStringLiteral("/auth/login"), 429,
                   {{"error", "Too many attempts"}, {"locked_until", "2030-01-02T10:07:00Z"}});
    click("signInButton");
    // The wait result is kept and checked only after TZ is restored, so a failed wait cannot leave
    // the zone changed for later tests.
    const bool locked = waitForBar(l10n.accountLockedUntil(QStringLiteral("15:07")));
    if (oldZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
    EXPECT_TRUE(locked) << barText().toStdString();

    // Same form again: a 500 makes the bar show the holder's own error message.
    backend->reply("POST", QStringLiteral("/auth/login"), 500, {{"error", "database down"}});
    click("signInButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<AuthError>(); }, 10000));
    const QString message = std::get<AuthError>(bloc->state()).message;
    EXPECT_FALSE(message.isEmpty());
    EXPECT_TRUE(waitForBar(message)) << barText().toStdString();
}

TEST_F(AuthScreensTest, SignInLinksPushSiblingScreens)
{
    open<LoginScreen>(800, 900);
    // Each link pushes its page over /login, and pop returns to /login.
    appRouter().go(QStringLiteral("/login"));
    click("forgotPasswordButton");
    EXPECT_EQ(appRouter().location(), QStringLiteral("/auth/forgot-password"));
    appRouter().pop();
    click("noAccountButton");
    EXPECT_EQ(appRouter().location(), QStringLiteral("/auth/register"));
    appRouter().pop();
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

TEST_F(AuthScreensTest, SignInFromRegistrationReachesTheSignInScreenWithOrWithoutAPageBelow)
{
    struct Case {
        const char *name;
        bool fromSignIn; // opened from the sign-in screen, or by a referral link as the only page
    };
    for (const Case c : {Case{"pushed over sign-in", true}, Case{"referral link", false}}) {
        SCOPED_TRACE(c.name);
        if (c.fromSignIn) {
            appRouter().go(QStringLiteral("/login"));
            appRouter().push(QStringLiteral("/auth/register"));
        } else {
            appRouter().go(QStringLiteral("/auth/register?referralToken=ref-7"));
        }
        // Only the page pushed over sign-in has a page below it to pop back to.
        ASSERT_EQ(appRouter().canPop(), c.fromSignIn);
        QWidget *page = appRouter().topPage();
        ASSERT_NE(page, nullptr);
        auto *signIn = page->findChild<QPushButton *>(QStringLiteral("alreadyHaveAccountButton"));
        ASSERT_NE(signIn, nullptr);
        // Either way the button leaves exactly one page, the sign-in screen, at /login.
        signIn->click();
        EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
        EXPECT_EQ(appRouter().pages().size(), 1);
        EXPECT_NE(appRouter().topPage()->findChild<QPushButton *>(QStringLiteral("signInButton")), nullptr);
    }
}

TEST_F(AuthScreensTest, RegistrationValidatesAndSendsReferral)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // Opened with a referral token, which the sign-up request must carry.
    open<RegisterScreen>(800, 1200, std::optional<QString>(QStringLiteral("ref-7")));
    EXPECT_EQ(find<QLineEdit>("confirmPasswordField")->echoMode(), QLineEdit::Password);

    click("signUpButton");
    EXPECT_EQ(errorOf("nameField"), l10n.nameRequired());
    EXPECT_EQ(errorOf("emailField"), l10n.emailRequired());
    EXPECT_EQ(errorOf("passwordField"), l10n.passwordRequired());
    EXPECT_EQ(errorOf("confirmPasswordField"), l10n.confirmPasswordRequired());

    // The name "B " passes the two-character rule because the space counts.
    type("nameField", "B ");
    type("emailField", "bob+moxil@example.net");
    type("passwordField", "secret1");
    type("confirmPasswordField", "secret1");
    // The confirmation is compared with the password as it reads on the next press.
    type("passwordField", "secret2");
    // Still the error from the first press: editing the password does not re-run the confirmation
    // check.
    EXPECT_EQ(errorOf("confirmPasswordField"), l10n.confirmPasswordRequired());
    click("signUpButton");
    EXPECT_EQ(errorOf("nameField"), QString());
    EXPECT_EQ(errorOf("confirmPasswordField"), l10n.passwordsNoMatch());
    ASSERT_TRUE(settled());
    // A mismatch blocks the request, so the backend log stays empty.
    EXPECT_TRUE(backend->requests().isEmpty());

    type("confirmPasswordField", "secret2");
    click("signUpButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<Authenticated>(); }, 10000));
    const RecordedRequest request = backend->lastRequest();
    EXPECT_EQ(request.path, QStringLiteral("/auth/register"));
    // Texts are sent untrimmed: the name keeps its trailing space.
    EXPECT_EQ(request.body.value("name", ""), "B ");
    EXPECT_EQ(request.body.value("email", ""), "bob+moxil@example.net");
    EXPECT_EQ(request.body.value("referral_token", ""), "ref-7");
}

TEST_F(AuthScreensTest, RegistrationErrorMessage)
{
    // Signing up with the known account's email is expected to fail, which reaches the error path.
    open<RegisterScreen>(800, 1200, std::optional<QString>());
    type("nameField", "Alice");
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    type("passwordField", "secret1");
    type("confirmPasswordField", "secret1");
    click("signUpButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<AuthError>(); }, 10000));
    EXPECT_TRUE(waitForBar(std::get<AuthError>(bloc->state()).message)) << barText().toStdString();
    // The form keeps the typed values after an error.
    EXPECT_EQ(find<QLineEdit>("nameField")->text(), QStringLiteral("Alice"));
}

TEST_F(AuthScreensTest, ResetConfirmsThenReturnsAfterTwoSeconds)
{
    const AppLocalizations l10n = AppLocalizations::of();
    // A page below the reset screen gives the delayed return somewhere to pop to.
    appRouter().go(QStringLiteral("/login"));
    appRouter().push(QStringLiteral("/auth/forgot-password"));
    ForgotPasswordScreen *screen = open<ForgotPasswordScreen>(800, 900);
    // The manual clock stands in for the screen's timers, so the two-second delay can be stepped
    // exactly.
    const auto clock = std::make_shared<ManualClock>();
    screen->setClock(clock);

    click("sendResetLinkButton");
    EXPECT_EQ(errorOf("emailField"), l10n.emailRequired());
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    click("sendResetLinkButton");
    ASSERT_TRUE(waitForBar(l10n.resetLinkSent()));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/auth/forgot-password"));
    // Exactly one pending timer: the delayed return scheduled once the link was sent.
    ASSERT_EQ(clock->pendingCount(), 1);

    // Still there a moment before two seconds, gone at two seconds.
    clock->advance(1999);
    // At 1999 ms queued work is drained, so a pop that were already due would show before the
    // location check.
    ASSERT_TRUE(drainQueued());
    EXPECT_EQ(appRouter().location(), QStringLiteral("/auth/forgot-password"));
    // One more millisecond reaches 2000, the moment the return is due.
    clock->advance(1);
    EXPECT_TRUE(eventually([] { return appRouter().location() == QLatin1String("/login"); }))
        << appRouter().location().toStdString();
}

TEST_F(AuthScreensTest, ResetLeftEarlyDoesNotPopAgain)
{
    const AppLocalizations l10n = AppLocalizations::of();
    appRouter().go(QStringLiteral("/login"));
    appRouter().push(QStringLiteral("/auth/forgot-password"));
    ForgotPasswordScreen *screen = open<ForgotPasswordScreen>(800, 900);
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    click("sendResetLinkButton");
    ASSERT_TRUE(waitForBar(l10n.resetLinkSent()));

    // The user goes back at once; the page below must stay.
    click("rememberPasswordButton");
    // The back button has already popped to /login.
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
    screen->hide(); // still alive, no longer shown
    QSignalSpy locations(&appRouter(), &AppRouter::locationChanged);
    // Real timers run past popDelayMs, and no location change may follow, since the screen was
    // already left.
    ASSERT_TRUE(passTimers(ForgotPasswordScreen::popDelayMs)) << "past the moment the page would pop";
    EXPECT_EQ(locations.size(), 0);
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
}

TEST_F(AuthScreensTest, ResetErrorMessage)
{
    open<ForgotPasswordScreen>(800, 900);
    backend->reply("POST", QStringLiteral("/auth/forgot-password"), 500, {{"error", "mailer down"}});
    type("emailField", QString::fromLatin1(FakeBackend::knownEmail));
    click("sendResetLinkButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<AuthError>(); }, 10000));
    EXPECT_TRUE(waitForBar(std::get<AuthError>(bloc->state()).message)) << barText().toStdString();
}

TEST_F(AuthScreensTest, LogoFollowsThemeDarkness)
{
    // AppTheme::apply needs the QApplication itself, not just the core instance.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    open<LoginScreen>(800, 900);
    auto *logo = find<MoxilLogo>("moxilLogo");
    for (const bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*app, dark);
        QCoreApplication::processEvents();
        // The logo that is already open switches variant when the theme changes.
        EXPECT_EQ(logo->showsDarkVariant(), dark);
        // A screen made under the theme starts with its variant.
        RegisterScreen fresh(std::nullopt);
        EXPECT_EQ(fresh.findChild<MoxilLogo *>(QStringLiteral("moxilLogo"))->showsDarkVariant(), dark);
        // grab() must still yield a pixmap in either theme.
        EXPECT_FALSE(logo->grab().isNull());
    }
}

} // namespace
} // namespace moxil::test
