// A request that runs cannot be sent a second time nor its dialog dismissed: the username change in the
// profile editor (each way of closing a dialog from outside, while it runs; its answer still reaches the editor), a
// username restore pressed twice, and a report's approval chip pressed twice. Each answer is held by the fake
// backend until the second press or dismissal has been tried.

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

#include <functional>
#include <iterator>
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

    EditProfilePage *openEditor()
    {
        auto *editor = place(new EditProfilePage, true);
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

    QString editorUsername(EditProfilePage *editor) const
    {
        return editor->findChild<QLineEdit *>(QStringLiteral("editProfileUsername"))->text();
    }
};

TEST_F(RunningRequestsTest, ARunningRequestIsNotRepeatedNorItsDialogDismissed)
{
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        // Starts the request (its answer is held) and returns the second try: another press or a dismissal.
        std::function<std::function<void()>()> start;
        // What the answer did once released.
        std::function<bool()> applied;
    };
    EditProfilePage *editor = nullptr;
    NotificationsPage *notificationsPage = nullptr;
    const auto changeUsername = [&](std::function<void(ModalOverlay *)> dismiss) {
        return [&, dismiss]() -> std::function<void()> {
            editor = openEditor();
            QTest::mouseClick(
                editor->findChild<QPushButton *>(QStringLiteral("editProfileChangeUsername")), Qt::LeftButton);
            ModalOverlay *dialog = usernameDialog();
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return [] {};
            QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("usernameDialogField")), "alice_new");
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("usernameDialogConfirm")), Qt::LeftButton);
            return [dialog, dismiss] { dismiss(dialog); };
        };
    };
    const auto usernameArrived = [&] { return editor && editorUsername(editor) == QLatin1String("alice_new"); };
    std::vector<Case> cases;
    for (const DismissGesture &gesture : dismissGestures()) {
        cases.push_back({ gesture.name, "PUT", QStringLiteral("/users/me/username"), changeUsername(gesture.apply),
            usernameArrived });
    }
    const Case others[] = {
        { "username restore pressed twice", "POST", "/users/me/username/restore",
            [&]() -> std::function<void()> {
                editor = openEditor();
                const auto restore = [&] {
                    QPushButton *button
                        = editor->findChild<QPushButton *>(QStringLiteral("editProfileRestore:alice_old"));
                    // A press as the user makes it, even on a button that looks resting.
                    if (button)
                        emit button->clicked();
                };
                restore();
                return restore;
            },
            [&] { return editor && editorUsername(editor) == QLatin1String("alice_old"); } },
        { "report approval pressed twice", "POST", "/chats/11/reports/77/approve",
            [&]() -> std::function<void()> {
                notificationsPage = place(new NotificationsPage, true);
                EXPECT_TRUE(eventually([&] { return notificationsPage->model()->rowCount() == 1; }));
                const AppNotification n = *notificationsPage->model()->at(0);
                const QPoint chip = notificationsPage->delegate()
                                        ->layoutFor(n, notificationsPage->tileRect(0),
                                            notificationsPage->listView()->layoutDirection())
                                        .chips[0]
                                        .center();
                const auto press = [&, chip] { notificationsPage->clickTile(0, chip); };
                press();
                return press;
            },
            [&] { return notificationsPage && notificationsPage->model()->rowCount() == 0; } },
    };
    cases.insert(cases.end(), std::begin(others), std::end(others));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        account->user["username"] = "alice";
        backend->holdNext(c.method, c.path); // only the first: a second one, had it been sent, is answered
        const std::function<void()> again = c.start();
        ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; })) << "the first request is on its way";
        again();
        QTest::qWait(100); // time for a second request to arrive, had one been sent
        EXPECT_EQ(backend->requestsTo(c.method, c.path).size(), 1);
        if (c.path == QLatin1String("/users/me/username")) {
            EXPECT_NE(usernameDialog(), nullptr) << "the dialog stays while its change runs";
        }
        backend->releaseHeld();
        ASSERT_TRUE(eventually(c.applied)) << "the answer reached the page";
        EXPECT_EQ(usernameDialog(), nullptr);
    }

    // After a change whose dialog was tried to be closed, a save carries the new username, never the old one.
    backend->clearRequests();
    editor = openEditor();
    ASSERT_TRUE(eventually([&] { return bloc->is<ProfileLoaded>(); }));
    QTest::mouseClick(
        editor->findChild<QPushButton *>(QStringLiteral("editProfileChangeUsername")), Qt::LeftButton);
    ModalOverlay *dialog = usernameDialog();
    ASSERT_NE(dialog, nullptr);
    QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("usernameDialogField")), "alice_final");
    backend->holdNext("PUT", "/users/me/username");
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("usernameDialogConfirm")), Qt::LeftButton);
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
