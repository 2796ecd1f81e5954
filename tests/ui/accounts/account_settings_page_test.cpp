// The account settings page against the fake backend and a real signed-in state holder: the e-mail card and
// its check, the confirmation e-mail and its refusals, the e-mail and password changes with their field
// checks, refusals (the typed texts stay) and unreadable replies, and a page closed while a change runs.

#include "core/di/provider.h"
#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/pages/auth/auth_form.h"
#include "presentation/pages/profile/account_settings_page.h"
#include "ui/accounts/accounts_fixture.h"
#include "ui/accounts/settings_page_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil::test {
namespace {

// The fake backend's known credentials as QStrings: SetUp signs in with them, and the refusal
// tests compare the fake account's stored e-mail and password against them to show that a refused
// change left the account as it was.
const QString kKnownEmail = QString::fromLatin1(FakeBackend::knownEmail);
const QString kKnownPassword = QString::fromLatin1(FakeBackend::knownPassword);

// Every test starts with a holder already Authenticated against the fake backend and a page open
// under it. Widgets are looked up by object name, so a renamed widget in the page makes these
// lookups fail.
class AccountSettingsPageTest : public AccountsTest {
protected:
    void SetUp() override
    {
        AccountsTest::SetUp();
        // The bloc is built over the fixture's api and socket, so it must be created after the
        // base SetUp and freed before the base TearDown.
        auth = std::make_unique<AuthBloc>(AuthUsecase(std::make_shared<AuthUserRepository>(api)), *socket);
        auth->add(LoginRequested { kKnownEmail, kKnownPassword });
        // Sign-in completes asynchronously, so eventually polls for Authenticated; a fatal failure
        // in SetUp means the test body does not run against a signed-out holder.
        ASSERT_TRUE(eventually([&] { return auth->is<Authenticated>(); }));
        // The page is opened only once the holder is Authenticated, so it starts with the
        // signed-in user's card.
        openPage();
    }

    void TearDown() override
    {
        // The window, and the page parented to it, go first, so the page never outlives the bloc
        // that openPage handed to it.
        host.reset();
        auth->close();
        auth.reset();
        // The base fixture's teardown comes last because the bloc was built over its api and
        // socket.
        AccountsTest::TearDown();
    }

    // A new window with a new page under the signed-in holder.
    void openPage()
    {
        // Assigning a new window destroys the previous one together with its page, so each call
        // gives a fresh page built after the test has set the account's fields. The page itself is
        // owned by the window, not by the fixture.
        host = std::make_unique<QWidget>();
        // The holder is registered on the window before the page is created as a child of that
        // window.
        provide<AuthBloc>(host.get(), auth.get());
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        page = new AccountSettingsPage(host.get());
        layout->addWidget(page);
        host->resize(600, 1100);
        host->show();
    }

    // EXPECT rather than ASSERT because a fatal assertion cannot be used in a function that
    // returns a value; a missing widget is reported by name and null is returned.
    template<typename T> T *find(const char *name) const
    {
        auto *widget = page->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit *field(const char *name) const { return find<QLineEdit>(name); }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QString fieldError(const char *name) const
    {
        // A field's error text is read from the AuthTextField around it, found by the field's name
        // plus "Box", e.g. "accountNewEmail" gives "accountNewEmailBox".
        return page->findChild<AuthTextField *>(QString::fromLatin1(name) + QStringLiteral("Box"))->errorText();
    }
    QString status() const { return find<QLabel>("accountEmailStatus")->text(); }
    QString signedInEmail() const
    {
        // get_if yields null unless the holder's state is Authenticated, so this returns an empty
        // string in any other state.
        const auto *user = std::get_if<Authenticated>(&auth->state());
        return user ? user->user.email : QString();
    }
    // Clicks `name` and waits for the operation it started (busy flag `busy`) to end.
    void run(const char *name, bool (AccountSettingsPage::*busy)() const)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        // Checked straight after the click, before any reply can be handled, so the page must
        // raise its busy flag and disable the button within the click itself.
        EXPECT_TRUE((page->*busy)()) << name << " is busy while its request runs";
        EXPECT_FALSE(button(name)->isEnabled()) << name << " is disabled while its request runs";
        // The operation ends when the flag falls; the button must then be enabled again.
        ASSERT_TRUE(eventually([&] { return !(page->*busy)(); }));
        EXPECT_TRUE(button(name)->isEnabled());
    }

    std::unique_ptr<AuthBloc> auth;
    std::unique_ptr<QWidget> host;
    AccountSettingsPage *page = nullptr;
};

TEST_F(AccountSettingsPageTest, TheCheckAsksForTheUserAgain)
{
    const AppLocalizations t = AppLocalizations::of();
    // Both passes start from an unconfirmed account on a reopened page; only the server's answer
    // to the check differs between them.
    for (const bool confirmedMeanwhile : { false, true }) {
        SCOPED_TRACE(confirmedMeanwhile ? "confirmed by e-mail meanwhile" : "still unconfirmed");
        account->user["email_verified"] = false;
        openPage();
        EXPECT_EQ(find<QLabel>("accountEmail")->text(), kKnownEmail);
        EXPECT_EQ(status(), t.emailNotVerified());
        EXPECT_TRUE(button("accountCheck")->isVisibleTo(page));
        EXPECT_TRUE(button("accountResend")->isVisibleTo(page));
        // Counted before the click because sign-in and the earlier pass may already have
        // refreshed; the check must add exactly one.
        const auto refreshes = backend->requestsTo("POST", "/auth/refresh").size();

        // The server flag changes only after the page shows the unconfirmed card, so only the
        // refresh that the check sends can bring the new state.
        account->user["email_verified"] = confirmedMeanwhile;
        run("accountCheck", &AccountSettingsPage::isChecking);
        EXPECT_EQ(backend->requestsTo("POST", "/auth/refresh").size(), refreshes + 1);
        if (confirmedMeanwhile) {
            EXPECT_EQ(status(), t.emailVerifiedLabel());
            EXPECT_FALSE(button("accountCheck")->isVisibleTo(page));
            EXPECT_FALSE(button("accountResend")->isVisibleTo(page));
            EXPECT_EQ(barText(page), t.emailVerifiedLabel());
            EXPECT_EQ(barColour(page), BarColour::Green);
        } else {
            EXPECT_EQ(status(), t.emailNotVerified());
            EXPECT_TRUE(button("accountCheck")->isVisibleTo(page));
            // A check that finds the address still unconfirmed leaves no transient bar at all.
            EXPECT_EQ(currentTransientBar(page), nullptr) << "an unconfirmed address shows nothing";
        }
    }
}

TEST_F(AccountSettingsPageTest, AFailedCheckStopsAtOnce)
{
    account->user["email_verified"] = false;
    openPage();
    // Every refresh from here on is answered with 503.
    backend->reply("POST", "/auth/refresh", 503, { { "error", "Service unavailable" } });
    const auto refreshes = backend->requestsTo("POST", "/auth/refresh").size();
    QTest::mouseClick(button("accountCheck"), Qt::LeftButton);
    ASSERT_TRUE(page->isChecking());
    // The refresh must actually be sent before the test looks at how the check ends.
    ASSERT_TRUE(eventually([&] { return backend->requestsTo("POST", "/auth/refresh").size() == refreshes + 1; }));
    // The refused refresh ends the check; the page does not sit out its wait for a state that never comes.
    const int bound = int(AccountSettingsPage::kRefreshTimeout.count() / 4);
    // The bound is a quarter of the page's refresh timeout, so a check that ends only when that
    // timeout runs out fails here.
    EXPECT_TRUE(eventually([&] { return !page->isChecking(); }, bound));
    EXPECT_TRUE(button("accountCheck")->isEnabled());
    EXPECT_EQ(status(), AppLocalizations::of().emailNotVerified());
    // A refused refresh does not sign the user out.
    EXPECT_TRUE(auth->is<Authenticated>()) << "a failed refresh keeps the user signed in";
}

TEST_F(AccountSettingsPageTest, ResendingTheConfirmation)
{
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        const char *name;
        // With no reply set, the fake backend's own resend route answers; with one, the canned
        // reply does.
        std::optional<Reply> reply; // none: the backend's own route
        bool confirmedOnServer;
        // An empty text means no fixed message is expected: the bar must instead mention the
        // status code, see the 500 case.
        QString text; // empty: the failure's own message
        BarColour colour;
    };
    const Case cases[] = {
        { "sent", std::nullopt, false, t.resendVerificationSuccess(), BarColour::Green },
        { "rate limited", Reply::json(429, { { "error", "rate_limited" } }), false, t.resendVerificationRateLimit(),
            BarColour::Red },
        { "another refusal", Reply::json(500, { { "error", "mail server down" } }), false, QString(), BarColour::Red },
        // Last: it leaves the signed-in user confirmed.
        { "already confirmed", Reply::json(400, { { "error", "email_already_verified" } }), true,
            t.emailAlreadyVerified(), BarColour::Green },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the replies keeps a previous case's canned answer from answering this one.
        backend->clearReplies();
        if (c.reply)
            backend->reply("POST", "/auth/resend-verification", *c.reply);
        // The server's flag is set before the page is opened, so the already-confirmed case starts
        // with a server that has confirmed the address.
        account->user["email_verified"] = c.confirmedOnServer;
        openPage();
        const auto sent = backend->requestsTo("POST", "/auth/resend-verification").size();
        run("accountResend", &AccountSettingsPage::isResending);
        EXPECT_EQ(backend->requestsTo("POST", "/auth/resend-verification").size(), sent + 1);
        if (c.text.isEmpty()) {
            // For the 500 refusal the bar shows the failure's own message, which must at least
            // contain the status code.
            EXPECT_TRUE(barText(page).contains(QStringLiteral("500"))) << barText(page).toStdString();
        } else {
            EXPECT_EQ(barText(page), c.text);
        }
        EXPECT_EQ(barColour(page), c.colour);
        // A running or finished resend leaves the check button usable.
        EXPECT_TRUE(button("accountCheck")->isEnabled());
        if (c.confirmedOnServer) {
            // The holder is asked for the user again, and the card follows it.
            ASSERT_TRUE(eventually([&] { return status() == t.emailVerifiedLabel(); }));
            EXPECT_FALSE(button("accountResend")->isVisibleTo(page));
        } else {
            EXPECT_EQ(status(), t.emailNotVerified());
        }
    }
}

TEST_F(AccountSettingsPageTest, TheEmailFormChecksItsFieldsBeforeSending)
{
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        // An empty error string means that field must show no error.
        QString email, password, emailError, passwordError;
    };
    // "a@" with an empty password gives only a password error, which shows that "a@" passes this
    // page's address check.
    const Case cases[] = {
        { "", "", t.emailRequired(), t.passwordRequired() },
        { "alice.example.com", "secret", t.emailInvalid(), {} },
        { "a@", "", {}, t.passwordRequired() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.email.toStdString());
        field("accountNewEmail")->setText(c.email);
        field("accountEmailPassword")->setText(c.password);
        QTest::mouseClick(button("accountSaveEmail"), Qt::LeftButton);
        // A click refused by the field checks never sets the busy flag.
        EXPECT_FALSE(page->isChangingEmail());
        EXPECT_EQ(fieldError("accountNewEmail"), c.emailError);
        EXPECT_EQ(fieldError("accountEmailPassword"), c.passwordError);
    }
    // Once the page has settled, none of the three refused clicks may have sent a change-email
    // request.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("PUT", "/auth/change-email").isEmpty());

    // One letter and an at sign pass this page's check; the backend decides.
    field("accountNewEmail")->setText(QStringLiteral("a@"));
    field("accountEmailPassword")->setText(kKnownPassword);
    run("accountSaveEmail", &AccountSettingsPage::isChangingEmail);
    ASSERT_EQ(backend->requestsTo("PUT", "/auth/change-email").size(), 1);
    // The address reaches the backend exactly as typed, with no check of its own added.
    EXPECT_EQ(backend->requestsTo("PUT", "/auth/change-email").constFirst().body["new_email"], "a@");
}

TEST_F(AccountSettingsPageTest, ARefusedEmailChangeKeepsWhatWasTypedAndASuccessClearsIt)
{
    const AppLocalizations t = AppLocalizations::of();
    // The address is sent without its blanks, the password exactly as typed: here with a leading blank,
    // which the backend refuses.
    field("accountNewEmail")->setText(QStringLiteral("  new@example.com "));
    // The leading blank in the password makes the backend refuse the change.
    field("accountEmailPassword")->setText(QStringLiteral(" ") + kKnownPassword);
    run("accountSaveEmail", &AccountSettingsPage::isChangingEmail);
    ASSERT_EQ(backend->requestsTo("PUT", "/auth/change-email").size(), 1);
    const auto refused = backend->requestsTo("PUT", "/auth/change-email").constFirst().body;
    EXPECT_EQ(refused["new_email"], "new@example.com");
    // The password keeps its leading blank in the request, while the address lost its blanks.
    EXPECT_EQ(refused["current_password"], (QStringLiteral(" ") + kKnownPassword).toStdString());
    EXPECT_EQ(barText(page), QStringLiteral("Invalid current password")) << "the backend's own text";
    EXPECT_EQ(barColour(page), BarColour::Red);
    // A refusal leaves both fields exactly as typed, blanks included, so the user can correct
    // them.
    EXPECT_EQ(field("accountNewEmail")->text(), QStringLiteral("  new@example.com "));
    EXPECT_EQ(field("accountEmailPassword")->text(), QStringLiteral(" ") + kKnownPassword);
    // The refused change left the fake account's address unchanged.
    EXPECT_EQ(account->user["email"], FakeBackend::knownEmail);

    // Only the password is corrected; the address field still holds the padded text, so the
    // success path also sends the trimmed address.
    field("accountEmailPassword")->setText(kKnownPassword);
    run("accountSaveEmail", &AccountSettingsPage::isChangingEmail);
    EXPECT_EQ(account->user["email"], "new@example.com");
    EXPECT_EQ(barText(page), t.changeEmailSuccess());
    EXPECT_EQ(barColour(page), BarColour::Green);
    // A success clears both fields.
    EXPECT_TRUE(field("accountNewEmail")->text().isEmpty());
    EXPECT_TRUE(field("accountEmailPassword")->text().isEmpty());
    // The holder is asked for the user again; the card shows the new, unconfirmed address.
    ASSERT_TRUE(eventually([&] { return signedInEmail() == QStringLiteral("new@example.com"); }));
    EXPECT_EQ(find<QLabel>("accountEmail")->text(), QStringLiteral("new@example.com"));
    // The new address starts unconfirmed.
    EXPECT_EQ(status(), t.emailNotVerified());
}

TEST_F(AccountSettingsPageTest, ThePasswordFormChecksItsFieldsBeforeSending)
{
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        QString current, fresh, confirmation, currentError, freshError, confirmationError;
    };
    // Five characters ("12345") are too short, while six ("123456") pass the length check and fail
    // only on the mismatched confirmation, so the page's minimum is six.
    const Case cases[] = {
        { "", "", "", t.passwordRequired(), t.passwordRequired(), t.confirmPasswordRequired() },
        { "old", "12345", "12345", {}, t.passwordTooShort(), {} },
        { "old", "123456", "123457", {}, {}, t.passwordsNoMatch() },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fresh.toStdString());
        field("accountCurrentPassword")->setText(c.current);
        field("accountNewPassword")->setText(c.fresh);
        field("accountConfirmPassword")->setText(c.confirmation);
        QTest::mouseClick(button("accountSavePassword"), Qt::LeftButton);
        EXPECT_FALSE(page->isChangingPassword());
        EXPECT_EQ(fieldError("accountCurrentPassword"), c.currentError);
        EXPECT_EQ(fieldError("accountNewPassword"), c.freshError);
        EXPECT_EQ(fieldError("accountConfirmPassword"), c.confirmationError);
    }
    // None of the refused clicks may have sent a change-password request.
    ASSERT_TRUE(settled());
    EXPECT_TRUE(backend->requestsTo("POST", "/auth/change-password").isEmpty());
}

TEST_F(AccountSettingsPageTest, ARefusedPasswordChangeKeepsWhatWasTypedAndASuccessClearsIt)
{
    const AppLocalizations t = AppLocalizations::of();
    // Blanks at both ends show the new password is neither trimmed nor refused for them.
    const QString fresh = QStringLiteral(" new secret ");
    field("accountCurrentPassword")->setText(QStringLiteral("not the password"));
    field("accountNewPassword")->setText(fresh);
    field("accountConfirmPassword")->setText(fresh);
    run("accountSavePassword", &AccountSettingsPage::isChangingPassword);
    EXPECT_EQ(barText(page), QStringLiteral("Invalid current password"));
    EXPECT_EQ(barColour(page), BarColour::Red);
    EXPECT_EQ(field("accountCurrentPassword")->text(), QStringLiteral("not the password"));
    EXPECT_EQ(field("accountNewPassword")->text(), fresh);
    EXPECT_EQ(field("accountConfirmPassword")->text(), fresh);
    // The refused change left the fake account's password as it was.
    EXPECT_EQ(account->password, kKnownPassword);

    field("accountCurrentPassword")->setText(kKnownPassword);
    run("accountSavePassword", &AccountSettingsPage::isChangingPassword);
    const auto requests = backend->requestsTo("POST", "/auth/change-password");
    // Two requests: the refused one and this one.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests.constLast().body["old_password"], kKnownPassword.toStdString());
    EXPECT_EQ(requests.constLast().body["new_password"], fresh.toStdString()) << "sent exactly as typed";
    // The fake account now holds the new password with its blanks.
    EXPECT_EQ(account->password, fresh);
    EXPECT_EQ(barText(page), t.changePasswordSuccess());
    EXPECT_EQ(barColour(page), BarColour::Green);
    for (const char *name : { "accountCurrentPassword", "accountNewPassword", "accountConfirmPassword" })
        EXPECT_TRUE(field(name)->text().isEmpty()) << name;
}

TEST_F(AccountSettingsPageTest, AReplyWithoutAReadableAnswerShowsTheGenericError)
{
    const AppLocalizations t = AppLocalizations::of();
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        Reply reply;
        const char *save;
        bool (AccountSettingsPage::*busy)() const;
        // The fields that must keep their text after the failure, those of the form whose save
        // button is pressed.
        QList<const char *> fields;
    };
    // These cases cover a 200 reply whose user is a string rather than an object, a 502 whose body
    // is plain text, and a 500 whose JSON has "message" instead of "error".
    const Case cases[] = {
        { "a changed user that is no object", "PUT", "/auth/change-email",
            Reply::json(200, { { "data", { { "user", "new@example.com" } } } }), "accountSaveEmail",
            &AccountSettingsPage::isChangingEmail, { "accountNewEmail", "accountEmailPassword" } },
        { "an e-mail refusal without an error text", "PUT", "/auth/change-email", Reply::raw(502, "Bad gateway"),
            "accountSaveEmail", &AccountSettingsPage::isChangingEmail, { "accountNewEmail", "accountEmailPassword" } },
        { "a password refusal without an error text", "POST", "/auth/change-password",
            Reply::json(500, { { "message", "oops" } }), "accountSavePassword",
            &AccountSettingsPage::isChangingPassword,
            { "accountCurrentPassword", "accountNewPassword", "accountConfirmPassword" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearReplies();
        backend->reply(c.method, c.path, c.reply);
        openPage();
        // All five fields are filled, so both forms pass their checks whichever button the case
        // presses.
        field("accountNewEmail")->setText(QStringLiteral("new@example.com"));
        field("accountEmailPassword")->setText(kKnownPassword);
        field("accountCurrentPassword")->setText(kKnownPassword);
        field("accountNewPassword")->setText(QStringLiteral("another secret"));
        field("accountConfirmPassword")->setText(QStringLiteral("another secret"));
        run(c.save, c.busy);
        // Exactly one request per case, because each pass clears the recorded requests at its end.
        EXPECT_EQ(backend->requestsTo(c.method, c.path).size(), 1);
        // Without a readable error text the bar falls back to the generic message, not to the body
        // or the status code.
        EXPECT_EQ(barText(page), t.somethingWentWrong());
        EXPECT_EQ(barColour(page), BarColour::Red);
        for (const char *name : c.fields)
            EXPECT_FALSE(field(name)->text().isEmpty()) << name << " keeps its text";
        // Clearing here lets the next case count its request from zero.
        backend->clearRequests();
    }
}

TEST_F(AccountSettingsPageTest, APageClosedDuringAChangeStillRefreshesTheUser)
{
    field("accountNewEmail")->setText(QStringLiteral("later@example.com"));
    field("accountEmailPassword")->setText(kKnownPassword);
    QTest::mouseClick(button("accountSaveEmail"), Qt::LeftButton);
    ASSERT_TRUE(page->isChangingEmail());
    // Destroying the window deletes the page while its request is still running; page is set to
    // null so nothing uses the deleted widget afterwards.
    host.reset(); // the page goes while its request is under way
    page = nullptr;
    // The holder still receives the changed user after the page is gone, so this refresh does not
    // depend on the page surviving.
    ASSERT_TRUE(eventually([&] { return signedInEmail() == QStringLiteral("later@example.com"); }));
    EXPECT_EQ(account->user["email"], "later@example.com");
}

} // namespace
} // namespace moxil::test
