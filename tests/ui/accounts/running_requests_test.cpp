// A request that runs cannot be sent a second time nor its dialog dismissed: the username change in the
// profile editor (each way of closing a dialog from outside, while it runs; its answer still reaches the editor), a
// username restore pressed twice, and a report's approval chip pressed twice, one case each. Each answer is held
// by the fake backend until the second press or dismissal has been tried.

#include "data/datasources/remote/requests_in_flight.h"
#include "presentation/bloc/profile/profile_bloc.h"
#include "presentation/pages/notifications/notification_list_model.h"
#include "presentation/pages/notifications/notifications_page.h"
#include "presentation/pages/profile/edit_profile_page.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/accounts/profile_host_fixture.h"
#include "ui/support/dismiss_gestures.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

namespace moxil::test {
namespace {

class RunningRequestsTest : public ProfileHostTest {
protected:
    void SetUp() override
    {
        ProfileHostTest::SetUp();
        account->user["username"] = "alice";
        backend->reply("GET", "/users/me/username-history", 200,
            { { "data", json::array({ { { "username", "alice_old" }, { "expires_at", "2031-01-01T00:00:00Z" } } }) } });
        // Both username requests answer the user with the name they were given, as the backend does.
        const auto renamed = [this](const RecordedRequest &request, const auto &) {
            account->user["username"] = request.body["username"];
            return Reply::json(200, { { "data", account->user } });
        };
        backend->route("PUT", QStringLiteral("/users/me/username"), renamed);
        backend->route("POST", QStringLiteral("/users/me/username/restore"), renamed);
        backend->reply("POST", "/chats/11/reports/77/approve", 200, { { "message", "OK" } });
        backend->reply("DELETE", "/notifications/5", 200, { { "message", "OK" } });
        backend->reply("GET", "/notifications", 200,
            { { "data",
                json::array({ { { "id", 5 }, { "type", "message_reported" }, { "is_read", true },
                    { "created_at", "2026-03-04T05:06:07Z" }, { "chat_id", 11 }, { "report_id", 77 },
                    { "count", 3 }, { "message_preview", "spam" } } }) } });
    }

public:
    EditProfilePage *openEditor()
    {
        editor = place(new EditProfilePage, true);
        EXPECT_TRUE(eventually([&] {
            return editor->findChild<QPushButton *>(QStringLiteral("editProfileRestore:alice_old")) != nullptr;
        }));
        return editor;
    }

    ModalOverlay *usernameDialog() const
    {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(host.get())) {
            if (overlay->content() && overlay->content()->objectName() == QLatin1String("usernameDialog"))
                return overlay;
        }
        return nullptr;
    }

    QString editorUsername() const
    {
        return editor ? editor->findChild<QLineEdit *>(QStringLiteral("editProfileUsername"))->text() : QString();
    }

    // The editor (its profile loaded) with its username dialog opened and `username` typed; the dialog, or nullptr when none opened.
    ModalOverlay *typeNewUsername(const char *username)
    {
        openEditor();
        EXPECT_TRUE(eventually([&] { return bloc->is<ProfileLoaded>(); }));
        QTest::mouseClick(
            editor->findChild<QPushButton *>(QStringLiteral("editProfileChangeUsername")), Qt::LeftButton);
        ModalOverlay *dialog = usernameDialog();
        EXPECT_NE(dialog, nullptr);
        if (dialog)
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("usernameDialogField")), username);
        return dialog;
    }

    NotificationsPage *openNotifications()
    {
        notificationsPage = place(new NotificationsPage, true);
        return notificationsPage;
    }

    static void confirm(ModalOverlay *dialog)
    {
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("usernameDialogConfirm")), Qt::LeftButton);
    }

    EditProfilePage *editor = nullptr;
    NotificationsPage *notificationsPage = nullptr;
};

// A request whose answer the backend holds, and the second try made while it runs.
struct RunningCase {
    std::string name;
    QByteArray method;
    QString path;
    // Starts the request and returns the second try: another press or a dismissal.
    std::function<std::function<void()>(RunningRequestsTest &)> start;
    // What the answer did once released.
    std::function<bool(RunningRequestsTest &)> applied;
    bool hasDialog = false; // the username dialog, which stays while its change runs
};

// The username change, its dialog then tried to be closed with `gesture`.
RunningCase usernameChangeDismissed(const DismissGesture &gesture)
{
    return { std::string("username change, then ") + gesture.name, "PUT", QStringLiteral("/users/me/username"),
        [dismiss = gesture.apply](RunningRequestsTest &t) -> std::function<void()> {
            ModalOverlay *dialog = t.typeNewUsername("alice_new");
            if (!dialog)
                return [] {};
            RunningRequestsTest::confirm(dialog);
            return [dialog, dismiss] { dismiss(dialog); };
        },
        [](RunningRequestsTest &t) { return t.editorUsername() == QLatin1String("alice_new"); }, true };
}

RunningCase usernameRestoredTwice()
{
    return { "username restore pressed twice", "POST", QStringLiteral("/users/me/username/restore"),
        [](RunningRequestsTest &t) -> std::function<void()> {
            t.openEditor();
            const auto restore = [&t] {
                auto *button = t.editor->findChild<QPushButton *>(QStringLiteral("editProfileRestore:alice_old"));
                // A press as the user makes it, even on a button that looks resting.
                if (button)
                    emit button->clicked();
            };
            restore();
            return restore;
        },
        [](RunningRequestsTest &t) { return t.editorUsername() == QLatin1String("alice_old"); } };
}

RunningCase reportApprovedTwice()
{
    return { "report approval pressed twice", "POST", QStringLiteral("/chats/11/reports/77/approve"),
        [](RunningRequestsTest &t) -> std::function<void()> {
            NotificationsPage *page = t.openNotifications();
            EXPECT_TRUE(eventually([&] { return page->model()->rowCount() == 1; }));
            const AppNotification n = *page->model()->at(0);
            const QPoint chip
                = page->delegate()->layoutFor(n, page->tileRect(0), page->listView()->layoutDirection()).chips[0].center();
            const auto press = [page, chip] { page->clickTile(0, chip); };
            press();
            return press;
        },
        [](RunningRequestsTest &t) { return t.notificationsPage && t.notificationsPage->model()->rowCount() == 0; } };
}

std::vector<RunningCase> runningCases()
{
    std::vector<RunningCase> cases;
    for (const DismissGesture &gesture : dismissGestures())
        cases.push_back(usernameChangeDismissed(gesture));
    cases.push_back(usernameRestoredTwice());
    cases.push_back(reportApprovedTwice());
    return cases;
}

class RunningRequests : public RunningRequestsTest, public ::testing::WithParamInterface<RunningCase> { };

TEST_P(RunningRequests, ARunningRequestIsNotRepeatedNorItsDialogDismissed)
{
    const RunningCase &c = GetParam();
    backend->holdNext(c.method, c.path); // only the first: a second one, had it been sent, is answered
    const std::function<void()> again = c.start(*this);
    ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; })) << "the first request is on its way";
    again();
    // The second press has been handled, and every request the app has in flight is the one the server
    // holds: a second one, had it been sent, would be on its way or recorded by now.
    ASSERT_TRUE(drainQueued());
    ASSERT_TRUE(eventually([&] { return requestsInFlight() == backend->heldCount(); }));
    EXPECT_EQ(backend->requestsTo(c.method, c.path).size(), 1);
    if (c.hasDialog) {
        EXPECT_NE(usernameDialog(), nullptr) << "the dialog stays while its change runs";
    }
    backend->releaseHeld();
    ASSERT_TRUE(eventually([&] { return c.applied(*this); })) << "the answer reached the page";
    EXPECT_EQ(usernameDialog(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunningRequests, ::testing::ValuesIn(runningCases()),
    [](const ::testing::TestParamInfo<RunningCase> &info) {
        std::string name;
        for (char c : info.param.name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// After a change whose dialog was tried to be closed, a save carries the new username, never the old one.
TEST_F(RunningRequestsTest, ASaveAfterADismissedChangeCarriesTheNewUsername)
{
    ModalOverlay *dialog = typeNewUsername("alice_final");
    ASSERT_NE(dialog, nullptr);
    backend->holdNext("PUT", "/users/me/username");
    confirm(dialog);
    ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; }));
    dismissGestures().front().apply(dialog);
    backend->releaseHeld();
    ASSERT_TRUE(eventually([&] {
        return bloc->loadedUser() && bloc->loadedUser()->username == QStringLiteral("alice_final");
    }));
    ASSERT_TRUE(editor->save());
    ASSERT_TRUE(eventually([&] { return !backend->requestsTo("PUT", "/users/me").isEmpty(); }));
    EXPECT_EQ(backend->requestsTo("PUT", "/users/me").constLast().body["username"], "alice_final");
}

} // namespace
} // namespace moxil::test
