// The root component as the desktop host builds it (a top-level window holding MyApp) against the fake
// backend: how it ties the signed-in state to synchronisation, how it starts without a link, what a language
// change leaves in place, and how dialogs and sheets opened deep inside find the state holders it provides.

#include "core/db/database_paths.h"
#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/locale/locale_service.h"
#include "data/local/local_database.h"
#include "data/sync/sync_service.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/app/app_entry.h"
#include "presentation/app/my_app.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/notification/notification_bloc.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/shell/create_sheet.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "support/backend_test.h"
#include "support/stop_checks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace moxil {
namespace {

using nlohmann::json;
using test::eventually;

class MyAppWiring : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        ASSERT_TRUE(databases.isValid());
        setDatabasesDirectory(databases.path());
        window = std::make_unique<QWidget>();
        window->resize(1280, 720);
        ASSERT_TRUE(wait(appMain(*window)));
        window->show();
        root = window->findChild<MyApp *>();
        ASSERT_NE(root, nullptr);
        sync = sl.get<SyncService>();
        ASSERT_TRUE(eventually([] { return appRouter().location() == "/login"; }))
            << appRouter().location().toStdString();
        // The start-up look for a stored session runs on after the sign-in page is up (the auth pages show
        // their progress page meanwhile); every test starts once it has ended.
        ASSERT_TRUE(eventually([&] { return std::holds_alternative<AuthNotAuthenticated>(auth().state()); }));
    }

    void TearDown() override
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window.get()))
            overlay->dismiss();
        window.reset();
        sync.reset();
        LocaleService::setLocale(QStringLiteral("en"));
        test::expectNothingOutlived(appShutdown());
        setDatabasesDirectory(QString());
        BackendTest::TearDown();
    }

    AuthBloc &auth() const { return root->authBloc(); }

    int syncRequests() const { return int(backend->requestsTo("GET", "/sync").size()); }

    int registrations() const
    {
        int count = 0;
        for (const test::FakeBackend::SocketFrame &frame : backend->socketFrames())
            count += frame.json.is_object() && frame.json.value("type", json()) == "register_user";
        return count;
    }

    // Signs the known user in through the root's state holder and waits for synchronisation to be running.
    void signIn()
    {
        auth().add(LoginRequested { QString::fromLatin1(test::FakeBackend::knownEmail),
            QString::fromLatin1(test::FakeBackend::knownPassword) });
        ASSERT_TRUE(eventually([&] { return std::holds_alternative<Authenticated>(auth().state()); }));
        ASSERT_TRUE(eventually([&] {
            return sync->isInitialized() && syncRequests() == 1 && backend->openSocketCount() == 1
                && registrations() == 1;
        }));
    }

    // Lets work that was wrongly started by a state change reach the backend and end.
    static void settle() { ASSERT_TRUE(test::settled()); }

    QTemporaryDir databases;
    std::unique_ptr<QWidget> window;
    MyApp *root = nullptr;
    std::shared_ptr<SyncService> sync;
};

TEST_F(MyAppWiring, DialogsAndSheetsOpenedDeepInsideFindTheRootsStateHolders)
{
    auto *email = window->findChild<QLineEdit *>(QStringLiteral("emailField"));
    ASSERT_NE(email, nullptr);
    // The opener: a field of its own beside the e-mail field, as the test takes it away at the end (the
    // sign-in page itself belongs to the process-wide router and stays for the tests that follow).
    auto *opener = new QLineEdit(email->parentWidget());
    ASSERT_TRUE(root->isAncestorOf(opener));

    const auto expectRootHolders = [&](const QWidget *from) {
        EXPECT_EQ(lookup<AuthBloc>(from), &root->authBloc());
        EXPECT_EQ(lookup<NotificationBloc>(from), sl.get<NotificationBloc>().get());
        EXPECT_EQ(lookup<WalletBloc>(from), sl.get<WalletBloc>().get());
    };

    // A dialog opened from a field of the sign-in page sits on the window, beside the root, not below it.
    ModalOverlay *dialog
        = showAlertDialog(opener, QStringLiteral("probeDialog"), QStringLiteral("Title"), QStringLiteral("Text"), {});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), window.get());
    EXPECT_FALSE(root->isAncestorOf(dialog));
    auto *card = dialog->findChild<QWidget *>(QStringLiteral("probeDialog"));
    ASSERT_NE(card, nullptr);
    expectRootHolders(card);

    // A sheet opened from the same place, and a dialog opened from inside that sheet.
    showCreateBottomSheet(opener);
    const QList<ModalOverlay *> overlays = ModalOverlay::openOverlays(window.get());
    ASSERT_EQ(overlays.size(), 2);
    ModalOverlay *sheet = overlays.last();
    ASSERT_NE(sheet->content(), nullptr);
    expectRootHolders(sheet->content());

    ModalOverlay *nested = showAlertDialog(
        sheet->content(), QStringLiteral("nestedDialog"), QStringLiteral("Title"), QStringLiteral("Text"), {});
    ASSERT_NE(nested, nullptr);
    auto *nestedCard = nested->findChild<QWidget *>(QStringLiteral("nestedDialog"));
    ASSERT_NE(nestedCard, nullptr);
    expectRootHolders(nestedCard);

    // The opener is gone: the lookup goes on from the window, and finds nothing there.
    delete opener;
    EXPECT_EQ(lookup<AuthBloc>(card), nullptr);
}

TEST_F(MyAppWiring, ASignInStartsSynchronisationOnceAlsoWhenTheUserIsRefreshed)
{
    int authenticatedStates = 0;
    QObject::connect(&auth(), &BlocBase::stateChanged, root,
        [&] { authenticatedStates += std::holds_alternative<Authenticated>(auth().state()); });
    signIn();
    ASSERT_EQ(authenticatedStates, 1);

    // A second Authenticated state for the same user keeps the running synchronisation.
    auth().add(RefreshUserEvent {});
    ASSERT_TRUE(eventually([&] { return authenticatedStates == 2; }));
    settle();
    EXPECT_TRUE(sync->isInitialized());
    EXPECT_EQ(sync->userId(),
        std::optional<std::int64_t>(backend->accountByEmail(QString::fromLatin1(test::FakeBackend::knownEmail))->id));
    EXPECT_EQ(syncRequests(), 1);
    EXPECT_EQ(registrations(), 1);
    EXPECT_EQ(backend->openSocketCount(), 1);
}

TEST_F(MyAppWiring, SignOutAndForcedSignOutResetSynchronisation)
{
    struct Case {
        const char *name;
        std::function<void()> signOut;
    };
    const Case cases[] = {
        { "sign-out", [this] { auth().add(LogoutRequested {}); } },
        { "forced by the server",
            [this] {
                backend->pushJson({ { "type", "force_logout" }, { "data", json::object() } });
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        backend->clearSocketFrames();
        signIn();
        LocalDatabase &cache = *sl.get<LocalDatabase>();
        wait(cache.updateBalance(55));
        ASSERT_EQ(wait(cache.getBalance()), 55);

        c.signOut();
        ASSERT_TRUE(eventually([&] { return std::holds_alternative<AuthNotAuthenticated>(auth().state()); }));
        // The link is closed, the cache emptied, and the next sign-in starts afresh.
        EXPECT_TRUE(eventually([&] { return !sync->isInitialized() && backend->openSocketCount() == 0; }));
        EXPECT_TRUE(eventually([&] { return wait(cache.getBalance()) == 0; }));
        EXPECT_TRUE(eventually([] { return appRouter().location() == "/login"; }));
    }
}

TEST_F(MyAppWiring, ErrorStatesNeitherStartNorResetSynchronisation)
{
    struct Case {
        const char *name;
        std::function<void()> fail;
        std::function<bool(const AuthState &)> reached;
    };
    const auto wrongPassword = [this] {
        auth().add(LoginRequested { QString::fromLatin1(test::FakeBackend::knownEmail), QStringLiteral("wrong") });
    };
    const auto serverFailure = [this] {
        backend->reply("POST", QStringLiteral("/auth/login"), 500, json { { "error", "down" } });
        auth().add(LoginRequested { QString::fromLatin1(test::FakeBackend::knownEmail),
            QString::fromLatin1(test::FakeBackend::knownPassword) });
    };
    const Case cases[] = {
        { "invalid credentials", wrongPassword,
            [](const AuthState &s) { return std::holds_alternative<AuthInvalidCredentials>(s); } },
        { "server failure", serverFailure, [](const AuthState &s) { return std::holds_alternative<AuthError>(s); } },
    };

    // Signed out: a failed sign-in starts nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("signed out, ") + c.name);
        c.fail();
        ASSERT_TRUE(eventually([&] { return c.reached(auth().state()); }));
        backend->clearReplies();
    }
    settle();
    EXPECT_FALSE(sync->isInitialized());
    EXPECT_EQ(syncRequests(), 0);
    EXPECT_EQ(backend->openSocketCount(), 0);

    // Signed in: an error state leaves the running synchronisation and the cache alone.
    signIn();
    LocalDatabase &cache = *sl.get<LocalDatabase>();
    wait(cache.updateBalance(55));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("signed in, ") + c.name);
        c.fail();
        ASSERT_TRUE(eventually([&] { return c.reached(auth().state()); }));
        backend->clearReplies();
    }
    settle();
    EXPECT_TRUE(sync->isInitialized());
    EXPECT_EQ(syncRequests(), 1);
    EXPECT_EQ(backend->openSocketCount(), 1);
    EXPECT_EQ(wait(cache.getBalance()), 55);
}

TEST_F(MyAppWiring, AStartWithoutALinkShowsTheStartPageAndOpensNothingElse)
{
    EXPECT_FALSE(root->initialLink().has_value());
    settle();
    EXPECT_EQ(appRouter().location(), QStringLiteral("/login"));
    EXPECT_FALSE(appRouter().canPop());
    EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
}

TEST_F(MyAppWiring, TheWheelChangesOnlyAFocusedChoice)
{
    // Choices on a page of the application: the wheel over one that has no focus is the page's to scroll.
    // (The window is left inactive, as in the other tests, so nothing here has the focus.)
    auto *page = new QWidget(window.get());
    auto *combo = new QComboBox(page);
    combo->addItems({ QStringLiteral("English"), QStringLiteral("Nederlands"), QStringLiteral("Norsk") });
    auto *spin = new QSpinBox(page);
    spin->setRange(0, 100);
    spin->setValue(50);
    page->show();
    const auto turn = [](QWidget *widget) {
        const QPointF at = QRectF(widget->rect()).center();
        QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(widget, &wheel);
        return wheel.isAccepted();
    };
    struct Case {
        const char *name;
        QWidget *target;
        std::function<int()> value;
    };
    for (const Case &c : { Case { "combo box", combo, [combo] { return combo->currentIndex(); } },
             Case { "spin box", spin, [spin] { return spin->value(); } } }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.target->focusPolicy(), Qt::StrongFocus) << "the wheel gives no focus";
        ASSERT_FALSE(c.target->hasFocus());
        const int before = c.value();
        EXPECT_FALSE(turn(c.target)) << "left to the page";
        EXPECT_EQ(c.value(), before);
    }
    delete page;
}

TEST_F(MyAppWiring, ALanguageChangeRetranslatesThePagesInPlace)
{
    appRouter().push(QStringLiteral("/auth/register"));
    ASSERT_TRUE(eventually([] { return appRouter().location() == "/auth/register"; }));
    ASSERT_TRUE(appRouter().canPop());
    auto *screen = window->findChild<QWidget *>(QStringLiteral("registerScreen"));
    ASSERT_NE(screen, nullptr);
    auto *name = screen->findChild<QLineEdit *>(QStringLiteral("nameField"));
    auto *caption = screen->findChild<QLabel *>(QStringLiteral("nameFieldCaption"));
    auto *signUp = screen->findChild<QPushButton *>(QStringLiteral("signUpButton"));
    ASSERT_TRUE(name && caption && signUp);
    QTest::keyClicks(name, QStringLiteral("Mari Tamm"));
    // A shown validation message is written again in the new language as well.
    auto *email = screen->findChild<QLineEdit *>(QStringLiteral("emailField"));
    auto *emailError = screen->findChild<QLabel *>(QStringLiteral("emailFieldError"));
    ASSERT_TRUE(email && emailError);
    signUp->click();
    ASSERT_TRUE(emailError->isVisibleTo(screen));
    const QString englishCaption = caption->text();
    const QString englishError = emailError->text();
    const QString englishCancel = QCoreApplication::translate("QPlatformTheme", "Cancel");

    LocaleService::setLocale(QStringLiteral("de"));
    ASSERT_EQ(LocaleService::currentLanguageCode(), QStringLiteral("de"));
    const AppLocalizations german = AppLocalizations::of();
    ASSERT_TRUE(eventually([&] { return caption->text() == german.fullName(); })) << caption->text().toStdString();
    EXPECT_NE(caption->text(), englishCaption);
    EXPECT_EQ(signUp->text(), german.signUp());
    EXPECT_EQ(emailError->text(), german.emailRequired());
    EXPECT_NE(emailError->text(), englishError);

    // The same page, with what was typed, and the stack below it.
    EXPECT_EQ(window->findChild<QWidget *>(QStringLiteral("registerScreen")), screen);
    EXPECT_EQ(name->text(), QStringLiteral("Mari Tamm"));
    EXPECT_EQ(appRouter().location(), QStringLiteral("/auth/register"));
    // Qt's own texts and formats follow.
    EXPECT_EQ(QLocale().language(), QLocale::German);
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), englishCancel);

    ASSERT_TRUE(appRouter().canPop());
    appRouter().pop();
    EXPECT_TRUE(eventually([] { return appRouter().location() == "/login"; }));
}

TEST_F(MyAppWiring, ALanguageChangeRetranslatesTheRightHandPanelAndTheTabs)
{
    signIn();
    appRouter().go(QStringLiteral("/chats"));
    QLabel *notice = nullptr;
    ASSERT_TRUE(eventually([&] {
        auto *placeholder = window->findChild<QWidget *>(QStringLiteral("rightPanelPlaceholder"));
        notice = placeholder ? placeholder->findChild<QLabel *>(QStringLiteral("noticeText")) : nullptr;
        return notice != nullptr;
    }));
    auto *tab = window->findChild<QAbstractButton *>(QStringLiteral("navProfile"));
    ASSERT_NE(tab, nullptr);
    const QString before = notice->text();

    LocaleService::setLocale(QStringLiteral("fr"));
    const AppLocalizations french = AppLocalizations::of();
    ASSERT_TRUE(eventually([&] { return notice->text() == french.selectChatOrSection(); }));
    EXPECT_NE(notice->text(), before);
    EXPECT_EQ(tab->text(), french.navProfile());
}

} // namespace
} // namespace moxil
