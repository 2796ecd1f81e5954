// The own profile's holder and pages against the fake backend: the holder's load and save (built from the
// freshest user, a stale load dropped), the profile page's content and its reload after the editor, the
// editor's save gate, busy ring and username dialog, and another user's profile with its direct-message button.

#include "data/repositories/auth_user_repository.h"
#include "domain/usecases/auth_usecase.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/profile/edit_profile_page.h"
#include "presentation/pages/profile/profile_editor_rules.h"
#include "presentation/pages/profile/profile_page.h"
#include "presentation/pages/user_profile/user_profile_page.h"
#include "presentation/pages/user_profile/user_reputation_section.h"
#include "presentation/widgets/progress_indicator.h"
#include "ui/accounts/profile_host_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

namespace moxil::test {
namespace {

class ProfilePagesTest : public ProfileHostTest {};

TEST_F(ProfilePagesTest, ASaveStartsFromTheFreshestUserAndAFailureRestoresIt)
{
    account->user["username"] = "alice";
    account->user["avatar_emoji"] = "🦊";
    // A bare widget is enough, because only the ProfileBloc that the host provides is used. No
    // load event is sent before the wait, so providing the bloc starts the first load.
    place(new QWidget);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<ProfileLoaded>(); }, 5000));

    // The username changed elsewhere and the profile was loaded again: the save keeps it.
    account->user["username"] = "alice_new";
    bloc->add(LoadProfileEvent {});
    // The state is already ProfileLoaded, so this waits on the username instead. Waiting on the
    // state alone would pass before the reload's reply has landed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return bloc->loadedUser() && bloc->loadedUser()->username == QStringLiteral("alice_new"); }, 5000));
    // The recorder is connected only after both loads, so `states` holds just the save's
    // transitions, in the order they were emitted.
    QStringList states;
    QObject::connect(bloc, &BlocBase::stateChanged, bloc, [&] {
        states << (bloc->is<ProfileSaving>()   ? "saving"
                : bloc->is<ProfileSaved>()     ? "saved"
                : bloc->is<ProfileLoaded>()    ? "loaded"
                : bloc->is<ProfileSaveError>() ? "error"
                                               : "other");
    });
    // The third field is std::nullopt. The PUT body must then still carry the loaded "🦊", while
    // the colour and language come from the event.
    bloc->add(SaveProfileEvent { QStringLiteral("Alice B"), QStringLiteral("hi"), std::nullopt,
        QStringLiteral("#112233"), QStringLiteral("de") });
    // Exactly three transitions are expected for one save. Waiting for the count first lets the
    // next check compare their order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 3; }, 5000));
    EXPECT_EQ(states, (QStringList { "saving", "saved", "loaded" }));
    // constLast picks the latest PUT to /users/me, which is this save's request. Its username is
    // "alice_new" from the reload, not "alice" from the first load.
    const json sent = backend->requestsTo("PUT", "/users/me").constLast().body;
    EXPECT_EQ(sent["username"], "alice_new");
    EXPECT_EQ(sent["avatar_emoji"], "🦊") << "no emoji in the event keeps the loaded one";
    EXPECT_EQ(sent["avatar_color"], "#112233");
    EXPECT_EQ(sent["language"], "de");

    states.clear();
    // From here on, PUT /users/me answers 500, so this second save fails.
    backend->reply("PUT", "/users/me", 500, { { "error", "down" } });
    bloc->add(SaveProfileEvent {
        QStringLiteral("Other"), QString(), std::nullopt, QStringLiteral("#000000"), QStringLiteral("en") });
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() == 3; }, 5000));
    // A failed save still ends in ProfileLoaded, going by way of ProfileSaveError rather than
    // ProfileSaved.
    EXPECT_EQ(states, (QStringList { "saving", "error", "loaded" }));
    // The name is "Alice B" from the first, successful save, not "Other" from the refused one.
    EXPECT_EQ(bloc->loadedUser()->name, QStringLiteral("Alice B")) << "the user as before the failed save";
}

TEST_F(ProfilePagesTest, AnOlderLoadIsDroppedAndASaveWithoutProfileIsIgnored)
{
    // `served` counts the replies to GET /users/me. The first reply is named "Stale" and every
    // later one "Fresh", so the name shows which reply the bloc kept.
    int served = 0;
    backend->route("GET", QStringLiteral("/users/me"), [&](const RecordedRequest &, const QRegularExpressionMatch &) {
        json user = account->user;
        user["name"] = ++served == 1 ? "Stale" : "Fresh";
        return Reply::json(200, { { "data", user } });
    });
    // Only the next GET is held. The second load's request is answered at once.
    backend->holdNext("GET", QStringLiteral("/users/me")); // the first load's reply waits
    place(new QWidget);
    // Waiting until the first request is actually held guarantees that the second load starts
    // after it.
    ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; }));
    bloc->add(LoadProfileEvent {}); // a newer load while the first reply travels
    ASSERT_TRUE(eventually([&] { return served == 2 && bloc->is<ProfileLoaded>(); }));
    ASSERT_EQ(bloc->loadedUser()->name, QStringLiteral("Fresh"));

    // The older reply arrives last and changes nothing.
    QSignalSpy changes(bloc, &ProfileBloc::stateChanged);
    // The stale reply is released only after "Fresh" has been applied, so it arrives last.
    backend->releaseHeld();
    // Waits for the released reply's handling to finish before checking that it changed nothing.
    ASSERT_TRUE(detachedTasksEnded());
    // Zero signals means the late reply neither replaced the user nor re-emitted the same state.
    EXPECT_EQ(changes.count(), 0);
    ASSERT_TRUE(bloc->is<ProfileLoaded>());
    EXPECT_EQ(bloc->loadedUser()->name, QStringLiteral("Fresh"));

    // This holder is built directly, outside the host, and is never sent a load, so it has no
    // profile to save from.
    auto holder = std::make_unique<ProfileBloc>(sl.get<GetProfileUsecase>());
    holder->add(SaveProfileEvent { QStringLiteral("X"), QString(), std::nullopt, QStringLiteral("#000000"), "en" });
    ASSERT_TRUE(settled());
    EXPECT_TRUE(holder->is<ProfileInitial>());
    // Nothing reached the backend: the save was dropped before any request, and the state stayed
    // ProfileInitial.
    EXPECT_TRUE(backend->requestsTo("PUT", "/users/me").isEmpty());
    holder->close();
}

TEST_F(ProfilePagesTest, TheProfilePageShowsTheUserAndReloadsAfterTheEditor)
{
    // With an empty username and no name field, the page must fall back to the anonymous label and
    // a lone "@".
    account->user["username"] = "";
    // The score row shows 250 as received, although clampScore limits scores to 200.
    account->user["reputation_score"] = 250;
    account->user.erase("name");
    auto *page = place(new ProfilePage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<ProfileLoaded>(); }, 5000));
    const AppLocalizations t = AppLocalizations::of();
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("profileName"))->text(), t.anonymousUser());
    EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("profileUsername"))->text(), QStringLiteral("@"));
    EXPECT_EQ(
        page->findChild<QLabel *>(QStringLiteral("profileRowReputationTitle"))->text(), t.reputationScoreRow(250));

    // The load count is taken before the click so that exactly one reload can be attributed to
    // closing the editor.
    const auto loadsBefore = backend->requestsTo("GET", "/users/me").size();
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("profileRowEditProfile")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/profile/edit"));
    // Popping the editor route is what triggers the profile page's reload.
    router->pop();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return backend->requestsTo("GET", "/users/me").size() == loadsBefore + 1; }, 5000))
        << "closing the editor reloads the profile";

    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("profileRowSecurity")), Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/profile/security"));
}

TEST_F(ProfilePagesTest, EditorOpeningsLeaveOneWatchThatEndsWithIt)
{
    auto *page = place(new ProfilePage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<ProfileLoaded>(); }, 5000));
    auto *row = page->findChild<QWidget *>(QStringLiteral("profileRowEditProfile"));
    // Two openings before the editor closes (a quick second click): one watch, one reload.
    QTest::mouseClick(row, Qt::LeftButton);
    // The second click comes while the editor route is already on top, as a quick double click
    // would.
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(router->location(), QStringLiteral("/profile/edit"));
    const auto loadsBefore = backend->requestsTo("GET", "/users/me").size();
    // Every route is popped, because a second click may have pushed a second editor and the
    // location check alone would not show it.
    while (router->canPop())
        router->pop();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return backend->requestsTo("GET", "/users/me").size() == loadsBefore + 1; }, 5000));
    // After settling, the count is checked again. A second watch left by the second click would
    // have added another reload after the first wait.
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", "/users/me").size(), loadsBefore + 1) << "one reload for the closed editor";

    // The watch ended with the editor: later moves of the router load nothing.
    router->push(QStringLiteral("/profile/security"));
    router->pop();
    ASSERT_TRUE(settled());
    EXPECT_EQ(backend->requestsTo("GET", "/users/me").size(), loadsBefore + 1);
}

TEST_F(ProfilePagesTest, TheEditorSavesOnlyALoadedProfileAndKeepsWhatWasTyped)
{
    // GET /users/me answers 500, so the first load ends in ProfileError and the editor has no
    // profile to save from.
    backend->reply("GET", "/users/me", 500, { { "error", "down" } });
    auto *editor = place(new EditProfilePage);
    auto *save = editor->findChild<QPushButton *>(QStringLiteral("editProfileSave"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bloc->is<ProfileError>(); }, 5000));
    EXPECT_FALSE(save->isEnabled()) << "nothing to save from before the profile loaded";

    // With the failing reply cleared, the fake backend's default user answers. Its name,
    // knownName, fills the name field.
    backend->clearReplies();
    bloc->add(LoadProfileEvent {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 5000));
    auto *name = editor->findChild<QLineEdit *>(QStringLiteral("editProfileName"));
    EXPECT_EQ(name->text(), QString::fromLatin1(FakeBackend::knownName));
    // A single letter padded with spaces is refused as too short. The error label shows the
    // message, and the field keeps the spaces as typed.
    name->setText(QStringLiteral(" A "));
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(editor->findChild<QLabel *>(QStringLiteral("editProfileNameError"))->text(),
        AppLocalizations::of().nameTooShort());
    EXPECT_EQ(name->text(), QStringLiteral(" A ")) << "a refusal keeps what was typed";
}

TEST_F(ProfilePagesTest, TheEditorShowsARingWhileItSaves)
{
    const AppLocalizations t = AppLocalizations::of();
    // Each case gives a reply status and the name expected afterwards. 200 applies the typed
    // "Alice Busy"; 500 leaves knownName.
    struct Case {
        const char *name;
        int status;
        QString nameAfter;
    };
    const Case cases[] = {
        { "saved", 200, QStringLiteral("Alice Busy") },
        { "refused", 500, QString::fromLatin1(FakeBackend::knownName) },
    };
    // What the editor showed while the save was on its way.
    struct Seen {
        // This counts the PUTs the route served. The wait below expects exactly one per case.
        int requests = 0;
        bool ring = false;
        bool animating = false;
        // It starts true, so a snapshot that was never taken fails the "disabled while saving"
        // check.
        bool saveEnabled = true;
        QString saveText;
    } seen;
    // QPointer turns null when place() replaces the host and its child editor is deleted. The
    // route then reads null instead of a deleted widget.
    QPointer<QWidget> ring;
    QPointer<QPushButton> save;
    int status = 200;
    // The route runs while the request is being served, so it captures the editor in the middle of
    // the save, before any reply.
    backend->route("PUT", QStringLiteral("/users/me"), [&](const RecordedRequest &request, const auto &) {
        ++seen.requests;
        seen.ring = ring && ring->isVisible();
        // The cast is only reached with a non-null ring, which was found by its ProgressIndicator
        // type.
        seen.animating = ring && static_cast<ProgressIndicator *>(ring.data())->isAnimating();
        seen.saveEnabled = save && save->isEnabled();
        seen.saveText = save ? save->text() : QString();
        // A failing reply leaves account->user unchanged, so a reload still gives knownName.
        if (status != 200)
            return Reply::json(status, { { "error", "down" } });
        // On success, the typed name is written into the fake account, so the returned user
        // carries it.
        account->user["name"] = request.body["name"];
        return Reply::json(200, { { "data", account->user } });
    });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The name is reset for each case, because the first case's save changed the account.
        account->user["name"] = FakeBackend::knownName;
        status = c.status;
        // The snapshot is cleared so that one case's observations cannot satisfy the next case.
        seen = {};
        auto *editor = place(new EditProfilePage);
        save = editor->findChild<QPushButton *>(QStringLiteral("editProfileSave"));
        ring = editor->findChild<ProgressIndicator *>(QStringLiteral("editProfileSaveSpinner"));
        ASSERT_TRUE(save && ring);
        ASSERT_TRUE(QTest::qWaitFor([&] { return save->isEnabled(); }, 5000));
        EXPECT_FALSE(ring->isVisible()) << "no ring before a save";
        EXPECT_EQ(save->text(), t.save());

        editor->findChild<QLineEdit *>(QStringLiteral("editProfileName"))->setText(QStringLiteral("Alice Busy"));
        QTest::mouseClick(save, Qt::LeftButton);
        // Both outcomes end in ProfileLoaded: saved then loaded, or error then loaded. So this one
        // wait fits both cases.
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.requests == 1 && bloc->is<ProfileLoaded>(); }, 5000));
        EXPECT_TRUE(seen.ring) << "the ring stands in the button while the save runs";
        EXPECT_TRUE(seen.animating);
        EXPECT_FALSE(seen.saveEnabled) << "no second save while one runs";
        // The button's text is emptied while the ring stands in its place.
        EXPECT_TRUE(seen.saveText.isEmpty());

        EXPECT_FALSE(ring->isVisible()) << "gone after the reply";
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(save->text(), t.save());
        EXPECT_EQ(bloc->loadedUser()->name, c.nameAfter);
    }
}

TEST_F(ProfilePagesTest, TheUsernameDialogFiltersAndMapsRefusals)
{
    const AppLocalizations t = AppLocalizations::of();
    // The filter drops the space, the '!' and the non-Latin letter. Latin letters, digits and the
    // underscore survive, giving "abc_9".
    EXPECT_EQ(filterUsername(QStringLiteral("a b!c_9Ж")), QStringLiteral("abc_9"));
    struct Case {
        QString failure;
        QString shown;
    };
    // Matching ignores case, as "ALREADY TAKEN" shows. An unrecognised failure is shown as its
    // text with the "Exception: " prefix removed.
    const Case cases[] = {
        { "Exception: Username ALREADY TAKEN", t.usernameTaken() },
        { "This username is reserved and cannot be used", t.usernameReservedFormat() },
        { "Exception: Username may only contain Latin letters", t.usernameInvalidChars() },
        { "Exception: something odd", "something odd" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(usernameRefusalMessage(c.failure, t), c.shown) << c.failure.toStdString();
    // The language list has 25 codes. It starts with ru, en, id, ms and ends with ja.
    const QStringList codes = profileLanguageCodes();
    EXPECT_EQ(codes.mid(0, 4), (QStringList { "ru", "en", "id", "ms" }));
    EXPECT_EQ(codes.last(), QStringLiteral("ja"));
    EXPECT_EQ(codes.size(), 25);
}

TEST_F(ProfilePagesTest, AnotherUsersProfile)
{
    struct Case {
        const char *name;
        bool signedIn;
        std::optional<std::int64_t> userId;
        bool button;
    };
    // A userId of -1 is replaced below with the signed-in account's own id. Only the "another
    // user" case expects the direct-message button.
    const Case cases[] = {
        { "signed out", false, 7, false },
        { "another user", true, 7, true },
        { "oneself", true, -1, false },
        { "no id", true, std::nullopt, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UserProfileInputs in;
        in.username = QStringLiteral("maria");
        in.name = QString();
        in.avatarColor = QStringLiteral("#GG0000");
        // A negative id means oneself. It becomes the account's id, so the page sees its own user.
        in.userId = c.userId && *c.userId < 0 ? std::optional<std::int64_t>(account->id) : c.userId;
        std::unique_ptr<AuthBloc> auth;
        // The host is built by hand here instead of with place(), which provides no AuthBloc. This
        // way the AuthBloc is provided only in the signed-in cases.
        auto *page = new UserProfilePage(in);
        router = makeStandInRouter();
        host = std::make_unique<QWidget>();
        provide<AppRouter>(host.get(), router.get());
        std::unique_ptr<SocketDataSource> authSocket;
        if (c.signedIn) {
            authSocket = std::make_unique<SocketDataSource>(*api);
            // A real login runs against the fake backend with its known credentials, and waits for
            // Authenticated before the bloc is provided.
            auth = std::make_unique<AuthBloc>(AuthUsecase(std::make_shared<AuthUserRepository>(api)), *authSocket);
            auth->add(LoginRequested {
                QString::fromLatin1(FakeBackend::knownEmail), QString::fromLatin1(FakeBackend::knownPassword) });
            ASSERT_TRUE(QTest::qWaitFor([&] { return auth->is<Authenticated>(); }, 5000));
            provide<AuthBloc>(host.get(), auth.get());
        }
        auto *layout = new QVBoxLayout(host.get());
        page->setParent(host.get());
        layout->addWidget(page);
        host->show();
        // The name is left empty, so the title falls back to the username "maria".
        EXPECT_EQ(page->findChild<QLabel *>(QStringLiteral("userProfileName"))->text(), QStringLiteral("maria"))
            << "an empty name shows the username";
        auto *dm = page->findChild<QPushButton *>(QStringLiteral("dm_button"));
        // A missing button and a hidden button both count as no button.
        EXPECT_EQ(dm && dm->isVisibleTo(page), c.button);
        if (c.button) {
            // The direct conversation with this user: the chat route of "dm-<id>" pushed over the profile (the
            // journeys walk it into the real conversation with its peer).
            QTest::mouseClick(dm, Qt::LeftButton);
            // The peer id 7 becomes the chat id "dm-7".
            EXPECT_EQ(router->location(), QStringLiteral("/chats/dm-7"));
            QWidget *top = router->topPage();
            // The top page may be the label itself or contain it, so both places are searched.
            auto *chat = qobject_cast<QLabel *>(top);
            if (!chat && top)
                chat = top->findChild<QLabel *>();
            ASSERT_NE(chat, nullptr);
            EXPECT_EQ(chat->text(), QStringLiteral("chat"));
            EXPECT_TRUE(router->canPop());
        }
        // The host and page are destroyed before the AuthBloc is closed.
        host.reset();
        if (auth)
            auth->close();
    }
    // Fourteen characters stay whole. Fifteen are cut to twelve plus "…", giving "Fifteen char…".
    // With no name, the fallback text is shown.
    EXPECT_EQ(
        UserReputationSection::shortChatName(QStringLiteral("Fourteen chars"), "x"), QStringLiteral("Fourteen chars"));
    EXPECT_EQ(
        UserReputationSection::shortChatName(QStringLiteral("Fifteen chars!!"), "x"), QStringLiteral("Fifteen char…"));
    EXPECT_EQ(
        UserReputationSection::shortChatName(std::nullopt, QStringLiteral("This chat")), QStringLiteral("This chat"));
}

} // namespace
} // namespace moxil::test
