// The administration and creation pages offscreen against the fake backend: the ban list and its dialogs,
// the roles list and the member sheet, the moderation page's actions, and founding a chat on the map.

#include "map/map_view.h"
#include "platform/location_service.h"
#include "presentation/bloc/chat_admin/chat_bans_bloc.h"
#include "presentation/navigation/right_panel_controller.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat_admin/admin_dialog.h"
#include "presentation/pages/chat_admin/ban_list_view.h"
#include "presentation/pages/chat_admin/chat_bans_page.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chat_admin/chat_roles_page.h"
#include "presentation/pages/chat_admin/member_edit_sheet.h"
#include "presentation/pages/chat_admin/member_list_view.h"
#include "presentation/pages/chat_admin/moderation_action_tile.h"
#include "presentation/pages/chat_create/chat_create_form.h"
#include "presentation/pages/chat_create/chat_create_screen.h"
#include "presentation/shell/main_layout.h"
#include "presentation/widgets/emoji_list.h"
#include "presentation/widgets/transient_bar.h"
#include "ui/chat_admin/chat_admin_fixture.h"
#include "ui/support/fake_location_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace moxil {
namespace {

using test::json;

// Builds the four [latitude, longitude] corners of a 0.01-degree cell from its south-west corner,
// going south-west, south-east, north-east, north-west. For example, cellVertices(59.43, 24.74)
// spans 59.43–59.44 by 24.74–24.75, the cell that holds the device position 59.437, 24.745 used
// below.
json cellVertices(double south, double west)
{
    return json::array({ json::array({ south, west }), json::array({ south, west + 0.01 }),
        json::array({ south + 0.01, west + 0.01 }), json::array({ south + 0.01, west }) });
}

// Holds the widget under test in page. Each show call replaces it, and TearDown destroys it before
// the base fixture clears the registry and drops the fake backend.
class ChatAdminPagesTest : public test::ChatAdminTest {
protected:
    // The page is destroyed first, while the location service, the service locator and the fake
    // backend it was built against are still in place. The base TearDown then checks that detached
    // tasks have ended.
    void TearDown() override
    {
        page.reset();
        LocationService::setInstance(nullptr);
        test::ChatAdminTest::TearDown();
    }

    // Takes ownership of created. page.reset deletes whatever page was shown before, so a loop of
    // show calls keeps only the latest widget alive. EXPECT rather than ASSERT is used because
    // this helper returns a value. The typed pointer is handed back so callers keep the page's own
    // API.
    template<typename Page> Page *show(Page *created, QSize size = { 700, 900 })
    {
        page.reset(created);
        page->resize(size);
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        return created;
    }

    // Returns nullptr when in is null or when no descendant push button has that object name.
    // Callers can therefore chain it onto content() without checking first.
    QPushButton *button(QWidget *in, const char *name) const
    {
        return in ? in->findChild<QPushButton *>(QString::fromLatin1(name)) : nullptr;
    }

    // Joins the text of every label in the transient bar currently shown over the page, with
    // single spaces. It gives an empty string when no bar is up, so equality checks against a
    // message fail instead of crashing.
    QString barText() const
    {
        QWidget *bar = currentTransientBar(page.get());
        if (!bar)
            return {};
        QStringList texts;
        for (QLabel *label : bar->findChildren<QLabel *>())
            texts << label->text();
        return texts.join(QLatin1Char(' '));
    }

    // Owns the top-level widget of the current test. Resetting it deletes the page together with
    // its child dialogs.
    std::unique_ptr<QWidget> page;
};

// Two bans come back: one with user_id 8 and one without any user id. Only the first may be
// lifted. No request may carry the member id 0, which would mean the id-less row was acted on.
TEST_F(ChatAdminPagesTest, BanRowsOfferUnblockOnlyWithAUserId)
{
    // The second entry has no user_id, only a name and a reason.
    backend->reply("GET", QStringLiteral("/chats/11/bans"), 200,
        { { "data",
            json::array({ { { "user_id", 8 }, { "banned_user", { { "name", "Mikk" } } }, { "is_permanent", true } },
                { { "banned_user", { { "name", "Nobody" } } }, { "reason", "lost id" } } }) } });
    // This is the only lifting request the fake backend answers.
    backend->reply("DELETE", QStringLiteral("/chats/11/members/8/ban"), 200, { { "message", "OK" } });
    auto *bans = show(new ChatBansPage(QStringLiteral("11")));
    // The rows are loaded and the list, not an empty-state view, is what is shown.
    ASSERT_TRUE(test::eventually([&] { return bans->list()->banModel()->rowCount() == 2; }));
    ASSERT_TRUE(test::eventually([&] { return bans->list()->isVisible(); }));
    EXPECT_FALSE(bans->list()->unblockRect(0).isEmpty());
    // The row without a user id has no unblock button, so its rectangle is empty.
    EXPECT_TRUE(bans->list()->unblockRect(1).isEmpty());

    // A click where the missing button would be asks nothing and sends nothing.
    const QRect row = bans->list()->visualRect(bans->list()->model()->index(1, 0));
    // The click point takes the x of row 0's button and the y of row 1. This is exactly where row
    // 1's button would sit if it had one.
    const QRect first = bans->list()->unblockRect(0);
    QTest::mouseClick(bans->list()->viewport(), Qt::LeftButton, {}, QPoint(first.center().x(), row.center().y()));
    EXPECT_EQ(overlayNamed(page.get(), QStringLiteral("unblockDialog")), nullptr);

    QTest::mouseClick(bans->list()->viewport(), Qt::LeftButton, {}, first.center());
    // The click on the real button opens the confirmation dialog. The DELETE is only sent after
    // dialogConfirm is pressed.
    ModalOverlay *confirm = overlayNamed(page.get(), QStringLiteral("unblockDialog"));
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(button(confirm->content(), "dialogConfirm"), Qt::LeftButton);
    ASSERT_TRUE(test::eventually(
        [&] { return backend->requestsTo("DELETE", QStringLiteral("/chats/11/members/8/ban")).size() == 1; }));
    EXPECT_TRUE(test::eventually([&] { return barText() == AppLocalizations::of().unblockSuccess(); }));
    // No request path may contain /members/0/. That would show a missing user_id turning into id
    // 0.
    for (const auto &request : backend->requests())
        EXPECT_FALSE(request.path.contains(QLatin1String("/members/0/"))) << request.path.toStdString();
}

// A failed username lookup must leave the add-ban dialog open, with both fields intact, and no ban
// POST sent.
TEST_F(ChatAdminPagesTest, TheBanDialogKeepsItsInputWhenTheLookupFails)
{
    backend->reply("GET", QStringLiteral("/chats/11/bans"), 200, { { "data", json::array() } });
    // The lookup of "ghost" answers 404. The error text is expected to reach the dialog's error
    // label.
    backend->reply("GET", QStringLiteral("/routing/user/ghost"), 404, { { "error", "User not found" } });
    auto *bans = show(new ChatBansPage(QStringLiteral("11")));
    ASSERT_TRUE(test::eventually([&] { return bans->findChild<QWidget *>("chatBansEmpty")->isVisible(); }));

    QTest::mouseClick(bans->findChild<QAbstractButton *>("chatBansAddButton"), Qt::LeftButton);
    // A QPointer turns null if the overlay deletes itself, so the later checks can tell deleted
    // from merely dismissed.
    QPointer<ModalOverlay> dialog = overlayNamed(page.get(), QStringLiteral("addBanDialog"));
    ASSERT_NE(dialog, nullptr);
    auto *username = dialog->content()->findChild<QLineEdit *>("banUsernameField");
    auto *reason = dialog->content()->findChild<QLineEdit *>("banReasonField");
    ASSERT_TRUE(username && reason);
    // The reason field accepts at most 200 characters.
    EXPECT_EQ(reason->maxLength(), 200);

    // A blank name keeps the dialog open and sends nothing.
    QTest::keyClicks(username, QStringLiteral("   "));
    QTest::mouseClick(button(dialog->content(), "dialogConfirm"), Qt::LeftButton);
    // A name made only of spaces counts as blank: the dialog stays open and no lookup request goes
    // out.
    ASSERT_TRUE(dialog && !dialog->isDismissed());
    EXPECT_TRUE(backend->requestsTo("GET", QStringLiteral("/routing/user/ghost")).isEmpty());

    // setText replaces the three spaces rather than appending to them.
    username->setText(QStringLiteral("ghost"));
    QTest::keyClicks(reason, QStringLiteral("flood"));
    QTest::mouseClick(button(dialog->content(), "dialogConfirm"), Qt::LeftButton);
    auto *error = dialog->content()->findChild<QLabel *>("dialogError");
    // The 404's error text is shown inside the dialog. The dialog is not closed.
    ASSERT_TRUE(test::eventually([&] { return error->isVisible(); }));
    EXPECT_TRUE(error->text().contains(QLatin1String("User not found")));
    ASSERT_TRUE(dialog && !dialog->isDismissed());
    EXPECT_EQ(username->text(), QStringLiteral("ghost"));
    EXPECT_EQ(reason->text(), QStringLiteral("flood"));
    // Confirm is enabled again after the failure, so the user can retry with the kept input.
    EXPECT_TRUE(button(dialog->content(), "dialogConfirm")->isEnabled());
    // Because the lookup failed, no ban POST was ever made.
    for (const auto &request : backend->requests())
        EXPECT_NE(request.method, QByteArray("POST"));
}

// Two add-ban dialogs overlap. The first is cancelled while its lookup is held; the second keeps
// its lookup and ban POST held. The first's late failure must reach the page's bar, not the second
// dialog. Only the second's own POST answer may close it.
TEST_F(ChatAdminPagesTest, ABanDialogHearsOnlyTheAnswerToItsOwnBan)
{
    backend->reply("GET", QStringLiteral("/chats/11/bans"), 200, { { "data", json::array() } });
    backend->reply("GET", QStringLiteral("/routing/user/ghost"), 404, { { "error", "User not found" } });
    backend->reply("GET", QStringLiteral("/routing/user/maria"), 200, { { "data", { { "id", 3 } } } });
    backend->reply("POST", QStringLiteral("/chats/11/members/3/ban"), 200, { { "message", "OK" } });
    auto *bans = show(new ChatBansPage(QStringLiteral("11")));
    ASSERT_TRUE(test::eventually([&] { return bans->findChild<QWidget *>("chatBansEmpty")->isVisible(); }));
    // The lambda returns a value, so it uses EXPECT_NE: gtest's ASSERT macros only compile in
    // functions returning void.
    const auto openDialog = [&](const QString &name) -> QPointer<ModalOverlay> {
        QTest::mouseClick(bans->findChild<QAbstractButton *>("chatBansAddButton"), Qt::LeftButton);
        QPointer<ModalOverlay> dialog = overlayNamed(page.get(), QStringLiteral("addBanDialog"));
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            dialog->content()->findChild<QLineEdit *>("banUsernameField")->setText(name);
            QTest::mouseClick(button(dialog->content(), "dialogConfirm"), Qt::LeftButton);
        }
        return dialog;
    };

    // The first dialog's ban is on its way (its lookup held) when the dialog is closed.
    backend->holdNext("GET", QStringLiteral("/routing/user/ghost"));
    QPointer<ModalOverlay> first = openDialog(QStringLiteral("ghost"));
    // The ghost lookup is now parked in the fake backend, unanswered.
    ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; }));
    QTest::mouseClick(button(first->content(), "dialogCancel"), Qt::LeftButton);
    // Either outcome counts as closed: deleted (null pointer) or still alive but dismissed.
    ASSERT_TRUE(test::eventually([&] { return first.isNull() || first->isDismissed(); }));

    // A second dialog sends its own ban, which stays on its way.
    backend->holdNext("GET", QStringLiteral("/routing/user/maria"));
    backend->holdNext("POST", QStringLiteral("/chats/11/members/3/ban"));
    QPointer<ModalOverlay> second = openDialog(QStringLiteral("maria"));
    // Two requests are held: the ghost lookup and the maria lookup. The POST has not been sent
    // yet.
    ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 2; }));

    // The first ban fails while the second runs: the page reports it, the second dialog carries on.
    backend->releaseHeld();
    // Releasing answers ghost with 404 and maria with id 3. The maria answer makes the page send
    // the ban POST, which is held in turn and becomes the one request left.
    ASSERT_TRUE(test::eventually([&] { return backend->heldCount() == 1; })) << "the second ban is being sent";
    ASSERT_TRUE(test::eventually([&] { return barText().contains(QLatin1String("User not found")); }));
    ASSERT_TRUE(second && !second->isDismissed());
    // While its own POST is unanswered, the second dialog keeps confirm disabled. Its error label
    // stays hidden even though the first ban failed.
    EXPECT_FALSE(button(second->content(), "dialogConfirm")->isEnabled()) << "its own ban still runs";
    EXPECT_FALSE(second->content()->findChild<QLabel *>("dialogError")->isVisible());

    // Its own answer closes it.
    backend->releaseHeld();
    // Releasing the POST's 200 answer is what closes the second dialog.
    ASSERT_TRUE(test::eventually([&] { return second.isNull() || second->isDismissed(); }));
    EXPECT_EQ(backend->requestsTo("POST", QStringLiteral("/chats/11/members/3/ban")).size(), 1);
}

// A banned member with can_pin_messages true is opened and saved without changes. The PUT must
// keep role "banned" and the permission, and the member list must then be fetched again. The
// owner's row opens no sheet at all.
TEST_F(ChatAdminPagesTest, ABannedMemberStaysBannedAfterOpeningAndSaving)
{
    backend->reply("GET", QStringLiteral("/chats/11/members"), 200,
        { { "data",
            json::array({ { { "id", 1 }, { "chat_id", 11 }, { "user_id", 2 }, { "role", "owner" },
                              { "user", test::userJson(2, "demo", "Demo") } },
                { { "id", 2 }, { "chat_id", 11 }, { "user_id", 8 }, { "role", "banned" },
                    { "user", test::userJson(8, "mikk", "Mikk") }, { "can_pin_messages", true } } }) } });
    backend->reply("PUT", QStringLiteral("/chats/11/members/8"), 200, { { "message", "OK" } });
    auto *roles = show(new ChatRolesPage(QStringLiteral("11")));
    ASSERT_TRUE(test::eventually([&] { return roles->list()->memberModel()->rowCount() == 2; }));
    ASSERT_TRUE(test::eventually([&] { return roles->list()->isVisible(); }));

    // The owner's row opens nothing.
    QTest::mouseClick(roles->list()->viewport(), Qt::LeftButton, {},
        roles->list()->visualRect(roles->list()->model()->index(0, 0)).center());
    EXPECT_EQ(overlayNamed(page.get(), QStringLiteral("memberEditSheet")), nullptr);

    QTest::mouseClick(roles->list()->viewport(), Qt::LeftButton, {},
        roles->list()->visualRect(roles->list()->model()->index(1, 0)).center());
    // Row 1 is the banned member, whose row does open the edit sheet.
    ModalOverlay *sheet = overlayNamed(page.get(), QStringLiteral("memberEditSheet"));
    ASSERT_NE(sheet, nullptr);
    // For a banned member, none of the offered role segments is checked. The current-role hint is
    // shown instead.
    for (const QString &role : chatroles::offered())
        EXPECT_FALSE(sheet->content()->findChild<QPushButton *>(QStringLiteral("roleSegment_") + role)->isChecked());
    EXPECT_TRUE(sheet->content()->findChild<QLabel *>("currentRoleHint")->isVisible());

    // Requests are cleared here so that the GET of members checked at the end can only be a reload
    // after saving, not the first load.
    backend->clearRequests();
    // The overlay deletes itself once closed.
    QPointer<ModalOverlay> open(sheet);
    QTest::mouseClick(button(sheet->content(), "memberSaveButton"), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return !open || open->isDismissed(); }));
    const auto puts = backend->requestsTo("PUT", QStringLiteral("/chats/11/members/8"));
    ASSERT_EQ(puts.size(), 1);
    // rawBody is parsed to check the exact JSON fields sent.
    const json body = json::parse(puts[0].rawBody.toStdString());
    EXPECT_EQ(body["role"], "banned");
    EXPECT_EQ(body["can_pin_messages"], true);
    EXPECT_TRUE(
        test::eventually([&] { return !backend->requestsTo("GET", QStringLiteral("/chats/11/members")).isEmpty(); }));
}

// The server refuses the save with 403. The sheet must stay open with the moderator role and the
// block-users permission still chosen, and the server's message must be shown in the bar.
TEST_F(ChatAdminPagesTest, ARefusedSaveKeepsTheSheetAndItsChoices)
{
    backend->reply("GET", QStringLiteral("/chats/11/members"), 200,
        { { "data",
            json::array({ { { "id", 2 }, { "chat_id", 11 }, { "user_id", 4 }, { "role", "member" },
                { "user", test::userJson(4, "jaan", "Jaan") } } }) } });
    backend->reply("PUT", QStringLiteral("/chats/11/members/4"), 403, { { "error", "Not allowed" } });
    auto *roles = show(new ChatRolesPage(QStringLiteral("11")));
    ASSERT_TRUE(test::eventually([&] { return roles->list()->memberModel()->rowCount() == 1; }));
    // editMember opens the sheet for row 0 directly, without a click on the list.
    QPointer<ModalOverlay> sheet = roles->editMember(0);
    ASSERT_NE(sheet, nullptr);
    QTest::mouseClick(sheet->content()->findChild<QPushButton *>("roleSegment_moderator"), Qt::LeftButton);
    sheet->content()->findChild<QAbstractButton *>("perm_can_block_users")->click();
    QTest::mouseClick(button(sheet->content(), "memberSaveButton"), Qt::LeftButton);
    // The save button turning enabled again is taken as the sign that the refused request has come
    // back.
    ASSERT_TRUE(test::eventually([&] { return button(sheet->content(), "memberSaveButton")->isEnabled(); }));
    ASSERT_TRUE(sheet && !sheet->isDismissed());
    auto *edit = qobject_cast<MemberEditSheet *>(sheet->content());
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->form().role, QStringLiteral("moderator"));
    EXPECT_TRUE(edit->form().canBlockUsers);
    EXPECT_TRUE(test::eventually([&] { return barText().contains(QLatin1String("Not allowed")); }));
}

// Narrowing the window discards the right-hand panel with its pages: a dialog or sheet opened from one of them
// goes with it, so no button is left that acts for a page that no longer exists.
TEST_F(ChatAdminPagesTest, DialogsGoWithTheirPanelPageWhenTheWindowNarrows)
{
    backend->reply("GET", QStringLiteral("/chats/11/bans"), 200, { { "data", json::array() } });
    backend->reply("GET", QStringLiteral("/chats/11/members"), 200,
        { { "data",
            json::array({ { { "id", 2 }, { "chat_id", 11 }, { "user_id", 4 }, { "role", "member" },
                { "user", test::userJson(4, "jaan", "Jaan") } } }) } });
    // Starting from guest rights, blocking and removing are turned on. The moderation page then
    // offers both the temporary block dialog and the permanent ban dialog, as the tile test below
    // shows.
    ChatActions rights = ChatActions::guest();
    rights.canBlockUsers = true;
    rights.canRemoveUsers = true;

    // Each case gives a label for SCOPED_TRACE, a factory for the panel page, and an opener that
    // returns the overlay it shows.
    struct Case {
        const char *name;
        std::function<QWidget *()> page;
        std::function<ModalOverlay *(QWidget *)> open;
    };
    const std::vector<Case> cases = {
        { "add ban", [] { return new ChatBansPage(QStringLiteral("11")); },
            [](QWidget *p) { return static_cast<ChatBansPage *>(p)->showAddBanDialog(); } },
        { "temporary block", [rights] { return new ChatModerationPage(QStringLiteral("11"), rights, QStringLiteral("maria")); },
            [](QWidget *p) { return static_cast<ChatModerationPage *>(p)->showTempBlockDialog(); } },
        { "permanent ban", [rights] { return new ChatModerationPage(QStringLiteral("11"), rights, QStringLiteral("maria")); },
            [](QWidget *p) { return static_cast<ChatModerationPage *>(p)->showPermanentBanDialog(); } },
        { "member sheet", [] { return new ChatRolesPage(QStringLiteral("11")); },
            [](QWidget *p) {
                // The member sheet can only open once the single member row has loaded. If it
                // never loads the opener returns nullptr, which fails the check at 381.
                auto *roles = static_cast<ChatRolesPage *>(p);
                return test::eventually([&] { return roles->list()->memberModel()->rowCount() == 1; })
                    ? roles->editMember(0)
                    : nullptr;
            } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is shown wide enough to have a right-hand panel. show deletes the previous
        // case's layout.
        auto *layout = show(new MainLayout(new QWidget(), 0, nullptr), { 1280, 800 });
        ASSERT_TRUE(layout->rightPanel());
        // A QPointer lets the test see the page being destroyed when the panel goes away.
        QPointer<QWidget> adminPage = c.page();
        layout->rightPanel()->push(adminPage);
        ASSERT_TRUE(test::settled()); // the page's own loading has been answered
        QPointer<ModalOverlay> dialog = c.open(adminPage);
        ASSERT_TRUE(dialog && !dialog->isDismissed());
        // Confirmation dialogs name their button dialogConfirm, while the member sheet names it
        // memberSaveButton. Either one must exist.
        QPointer<QWidget> confirm = dialog->content()->findChild<QPushButton *>(QStringLiteral("dialogConfirm"));
        if (!confirm)
            confirm = dialog->content()->findChild<QPushButton *>(QStringLiteral("memberSaveButton"));
        ASSERT_TRUE(confirm);

        // From here, any recorded request counts as sent on behalf of a page that is gone.
        backend->clearRequests();
        // At 420 pixels wide the layout has no panel, so the pushed page must be destroyed.
        layout->resize(420, 860);
        ASSERT_TRUE(test::eventually([&] { return !adminPage; })) << "the narrow layout has no panel";
        EXPECT_TRUE(!dialog || dialog->isDismissed());
        EXPECT_TRUE(ModalOverlay::openOverlays(layout).isEmpty());
        // Whatever is left of the dialog acts for nobody: a press sends nothing.
        if (confirm && confirm->isVisible())
            QTest::mouseClick(confirm, Qt::LeftButton);
        // After events have settled, the backend must have recorded nothing. Every request is
        // reported as a failure.
        ASSERT_TRUE(test::settled());
        for (const auto &request : backend->requests())
            ADD_FAILURE() << "sent for a page that went: " << request.method.constData() << " "
                          << request.path.toStdString();
        page.reset();
        // Destruction is flushed now so this case's deferred deletions cannot leak into the next
        // case's layout and overlays.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Each combination of rights must yield exactly the listed action tiles, in this order. The
// username passed as "maria" must be shown as "@maria".
TEST_F(ChatAdminPagesTest, ModerationOffersWhatTheRightsAllow)
{
    struct Case {
        bool block, deleteMessages, remove;
        QStringList tiles;
    };
    // Blocking maps to actionTempBlock, deleting messages to actionDeleteMessages, and removing to
    // actionPermanentBan. With no rights, no tile is shown.
    const std::vector<Case> cases = {
        { false, false, false, {} },
        { true, true, true, { "actionTempBlock", "actionDeleteMessages", "actionPermanentBan" } },
        { false, true, false, { "actionDeleteMessages" } },
    };
    for (const Case &c : cases) {
        ChatActions actions = ChatActions::guest();
        actions.canBlockUsers = c.block;
        actions.canDeleteMessages = c.deleteMessages;
        actions.canRemoveUsers = c.remove;
        // Each show replaces the previous case's page.
        auto *moderation = show(new ChatModerationPage(QStringLiteral("11"), actions, QStringLiteral("maria")));
        QStringList names;
        for (ModerationActionTile *tile : moderation->actionTiles())
            names << tile->objectName();
        EXPECT_EQ(names, c.tiles);
        EXPECT_EQ(moderation->usernameField()->text(), QStringLiteral("@maria"));
    }
}

TEST_F(ChatAdminPagesTest, DeletingMessagesNeedsANameAndThenClosesWithTheResult)
{
    backend->reply("GET", QStringLiteral("/routing/user/maria"), 200, { { "data", { { "id", 3 } } } });
    backend->reply("DELETE", QStringLiteral("/chats/11/members/3/messages"), 200, { { "message", "OK" } });
    // The conversation opens the page on the right-hand panel and waits for the result it closes with.
    auto *layout = show(new MainLayout(new QWidget(), 0, nullptr), { 1100, 800 });
    // A bare widget becomes the conversation for chat 11 on the right-hand panel. The moderation
    // page is opened from it.
    auto *conversation = new QWidget();
    RightPanelController::instance()->replaceWith(conversation, QStringLiteral("11"));
    ChatActions actions = ChatActions::guest();
    actions.canDeleteMessages = true;
    // Stays empty until the coroutine has finished.
    std::optional<bool> result;
    // The coroutine lambda captures nothing and takes its inputs as parameters. Parameters are
    // copied into the coroutine frame, whereas captures would dangle once the temporary lambda is
    // gone. result is taken by reference and outlives the task, which is awaited further down.
    QCoro::Task<void> waiting = [](QWidget *context, ChatActions rights, std::optional<bool> &out) -> QCoro::Task<void> {
        out = co_await openChatModeration(context, QStringLiteral("11"), rights, std::nullopt);
    }(conversation, actions, result);
    QPointer<ChatModerationPage> moderation;
    // The page is opened asynchronously, so the test polls the layout until a moderation page
    // appears in it.
    ASSERT_TRUE(test::eventually([&] { return (moderation = layout->findChild<ChatModerationPage *>()) != nullptr; }));

    // Without a name nothing is asked.
    EXPECT_EQ(moderation->confirmDeleteMessages(), nullptr);
    // Asking to delete with an empty name shows the enterUsername message in the bar and opens no
    // dialog.
    EXPECT_EQ(barText(), AppLocalizations::of().enterUsername());
    EXPECT_EQ(overlayNamed(layout, QStringLiteral("deleteMessagesDialog")), nullptr);

    // Typing a second "@" at the start collapses to one.
    QTest::keyClicks(moderation->usernameField()->edit(), QStringLiteral("@@maria"));
    // The field shows the name with a single leading "@" even after "@@maria" is typed.
    EXPECT_EQ(moderation->usernameField()->text(), QStringLiteral("@maria"));

    // With a name the confirmation deletes that user's messages and the page closes with true.
    ModalOverlay *dialog = moderation->confirmDeleteMessages();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(overlayNamed(layout, QStringLiteral("deleteMessagesDialog")), dialog);
    // Opening the confirmation sends nothing. The lookup and the DELETE wait for dialogConfirm.
    EXPECT_TRUE(backend->requestsTo("DELETE", QStringLiteral("/chats/11/members/3/messages")).isEmpty());
    QTest::mouseClick(button(dialog->content(), "dialogConfirm"), Qt::LeftButton);
    // Runs until the coroutine finishes, so result holds the page's closing value.
    test::awaitTask(std::move(waiting));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_EQ(backend->requestsTo("DELETE", QStringLiteral("/chats/11/members/3/messages")).size(), 1);
    // After closing with true, the moderation page itself is destroyed.
    EXPECT_TRUE(test::eventually([&] { return moderation.isNull(); }));
    // The panel controller is reached through instance(), so its selection outlives this test
    // unless it is cleared here.
    RightPanelController::instance()->clearSelection();
}

// ---- Founding a chat

class ChatCreateScreenTest : public ChatAdminPagesTest {
protected:
    // Places the fake device at 59.437, 24.745, answers nearby-chat loads with no chats, and
    // routes chat creation to a handler. The handler counts each POST and answers with
    // createStatus and createReply, which a test may change before pressing create.
    void SetUp() override
    {
        ChatAdminPagesTest::SetUp();
        location = std::make_shared<test::FakeLocationService>();
        location->position = DevicePosition { 59.437, 24.745 };
        LocationService::setInstance(location);
        backend->reply("GET", QStringLiteral("/maps/chats"), 200, { { "data", json::array() } });
        backend->route("POST", QStringLiteral("/chats"), [this](const test::RecordedRequest &, const auto &) {
            ++posts;
            return test::Reply::json(createStatus, createReply);
        });
    }

    // Answers the square check with three cells: the central one at 59.43–59.44 (occupied as
    // asked), an occupied cell to its north, and a free cell to its south.
    void answerCheck(bool centralOccupied)
    {
        backend->reply("GET", QStringLiteral("/chats/squares/check"), 200,
            { { "data",
                { { "squares",
                    json::array({ { { "vertices", cellVertices(59.43, 24.74) }, { "occupied", centralOccupied },
                                      { "is_central", true } },
                        { { "vertices", cellVertices(59.44, 24.74) }, { "occupied", true }, { "is_central", false } },
                        { { "vertices", cellVertices(59.42, 24.74) }, { "occupied", false },
                            { "is_central", false } } }) } } } });
    }

    // Returns only after the screen has asked the location service for a position at least once.
    ChatCreateScreen *open()
    {
        auto *screen = show(new ChatCreateScreen(), { 700, 900 });
        EXPECT_TRUE(test::eventually([&] { return location->positionRequests > 0; }));
        return screen;
    }

    std::shared_ptr<test::FakeLocationService> location;
    int posts = 0;
    int createStatus = 200;
    // The default answer is a successful creation of chat 101 named Harbour.
    json createReply = { { "data",
        { { "id", 101 }, { "name", "Harbour" }, { "owner_id", 2 }, { "color", "#FF6B6B" }, { "icon", "⚓" },
            { "created_at", "2026-01-01T00:00:00Z" }, { "updated_at", "2026-01-01T00:00:00Z" } } } };
};

// Two clicks and a direct _createChat call all land while the first creation runs. Exactly one
// POST may reach the server, and the button stays disabled until it is answered.
TEST_F(ChatCreateScreenTest, ADoublePressCreatesOnce)
{
    answerCheck(false);
    // The creation is answered with a refusal here, so the screen stays open after the attempt.
    createStatus = 400;
    createReply = { { "error", "Something else went wrong" } };
    auto *screen = open();
    QPushButton *create = screen->form()->createButton();
    EXPECT_FALSE(create->isEnabled()) << "no square and no name yet";
    screen->_onMapTap({ 59.437, 24.745 });
    // A tap on a free central cell leads to three chosen squares.
    ASSERT_TRUE(test::eventually([&] { return screen->chosenSquares().size() == 3; }));
    QTest::keyClicks(screen->form()->nameField(), QStringLiteral("Harbour"));
    ASSERT_TRUE(create->isEnabled());

    QTest::mouseClick(create, Qt::LeftButton);
    QTest::mouseClick(create, Qt::LeftButton);
    screen->_createChat();
    // The button is already disabled while the single request is pending.
    EXPECT_FALSE(create->isEnabled());
    ASSERT_TRUE(test::eventually([&] { return !screen->isCreating(); }));
    ASSERT_TRUE(test::settled());
    EXPECT_EQ(posts, 1);
    const json sent = json::parse(backend->requestsTo("POST", QStringLiteral("/chats")).at(0).rawBody.toStdString());
    // 59.435 is the middle of the central cell's 59.43–59.44 span, not the tapped 59.437. The
    // longitude 24.745 is both the tap and the middle of 24.74–24.75.
    EXPECT_DOUBLE_EQ(sent["latitude"].get<double>(), 59.435);
    EXPECT_DOUBLE_EQ(sent["longitude"].get<double>(), 24.745);
    EXPECT_EQ(sent["name"], "Harbour");
    // No colour was picked, so the default #FF6B6B is sent.
    EXPECT_EQ(sent["color"], "#FF6B6B");
    EXPECT_EQ(QString::fromStdString(sent["icon"].get<std::string>()), screen->form()->icon());
}

// An insufficient-funds refusal opens the shared insufficientFundsDialog. The name, the chosen
// colour, the three squares and an enabled create button all remain.
TEST_F(ChatCreateScreenTest, ARefusalKeepsWhatWasChosenAndOpensTheSharedDialog)
{
    answerCheck(false);
    createStatus = 400;
    createReply = { { "error", "insufficient funds" } };
    auto *screen = open();
    screen->_onMapTap({ 59.437, 24.745 });
    ASSERT_TRUE(test::eventually([&] { return !screen->chosenSquares().isEmpty(); }));
    QTest::keyClicks(screen->form()->nameField(), QStringLiteral("Harbour"));
    screen->form()->setColor(QStringLiteral("#45B7D1"));
    QTest::mouseClick(screen->form()->createButton(), Qt::LeftButton);
    ASSERT_TRUE(test::eventually([&] { return overlayNamed(page.get(), QStringLiteral("insufficientFundsDialog")); }));
    EXPECT_EQ(screen->form()->nameField()->text(), QStringLiteral("Harbour"));
    EXPECT_EQ(screen->form()->color(), QStringLiteral("#45B7D1"));
    EXPECT_EQ(screen->chosenSquares().size(), 3);
    EXPECT_TRUE(screen->form()->createButton()->isEnabled());
}

// When the central square is taken, the tap chooses nothing, the bar shows the occupied message,
// and create stays disabled.
TEST_F(ChatCreateScreenTest, AnOccupiedSquareChoosesNothingAndTheNameIsChecked)
{
    answerCheck(true);
    auto *screen = open();
    screen->_onMapTap({ 59.437, 24.745 });
    ASSERT_TRUE(test::eventually(
        [&] { return !backend->requestsTo("GET", QStringLiteral("/chats/squares/check")).isEmpty(); }));
    ASSERT_TRUE(test::eventually([&] { return !screen->isChecking(); }));
    EXPECT_TRUE(screen->chosenSquares().isEmpty());
    EXPECT_EQ(barText(), AppLocalizations::of().locationOccupiedMessage());
    EXPECT_FALSE(screen->form()->createButton()->isEnabled());

    struct Case {
        QString name;
        bool passes;
    };
    // The name limit is 30 characters: 31 fails and the empty name fails. Three spaces pass, so
    // nameError does not trim.
    for (const Case &c : { Case { QString(), false }, Case { QString(30, QLatin1Char('a')), true },
             Case { QString(31, QLatin1Char('a')), false }, Case { QStringLiteral("   "), true } })
        EXPECT_EQ(!ChatCreateForm::nameError(c.name).has_value(), c.passes) << c.name.size();
}

// The first nearby-chats load covers the start camera, not the device. A later load must contain
// the device point, and the map must end up centred on it.
TEST_F(ChatCreateScreenTest, TheNearbyChatsFollowThePagesOwnJumpToTheDevice)
{
    // The device stands far from the start camera (New York at zoom 3): the squares taken around it are
    // asked for once the page has moved there by itself, without a gesture of the user.
    const auto around = [](const test::RecordedRequest &r, double latitude, double longitude) {
        const auto value = [&r](const char *key) { return r.query.queryItemValue(QLatin1String(key)).toDouble(); };
        return value("sw_lat") <= latitude && latitude <= value("ne_lat") && value("sw_lng") <= longitude
            && longitude <= value("ne_lng");
    };
    auto *screen = open();
    ASSERT_TRUE(test::eventually([&] {
        const auto asked = backend->requestsTo("GET", QStringLiteral("/maps/chats"));
        return !asked.isEmpty() && around(asked.last(), 59.437, 24.745);
    })) << "the device's place was never asked for";
    EXPECT_FALSE(around(backend->requestsTo("GET", QStringLiteral("/maps/chats")).first(), 59.437, 24.745))
        << "the first load belongs to the start camera";
    EXPECT_NEAR(screen->mapView()->centre().latitude, 59.437, 1e-6);
}

// Widening the window must trigger a nearby-chats load whose longitudes reach at least as far as
// the newly visible bounds on both sides.
TEST_F(ChatCreateScreenTest, AWiderMapAsksForTheChatsOfTheAreaItUncovers)
{
    const auto asked = [&] { return backend->requestsTo("GET", QStringLiteral("/maps/chats")); };
    const auto value = [](const test::RecordedRequest &r, const char *key) {
        return r.query.queryItemValue(QLatin1String(key)).toDouble();
    };
    auto *screen = open();
    // Settled at the device's place: its area asked for, no reload waiting.
    ASSERT_TRUE(test::eventually([&] {
        return !asked().isEmpty() && value(asked().last(), "sw_lng") <= 24.745
            && 24.745 <= value(asked().last(), "ne_lng") && !screen->isReloadPending();
    }));
    ASSERT_TRUE(test::settled());
    // Only loads recorded after this count will be checked.
    const qsizetype before = asked().size();

    page->resize(1500, 900);
    ASSERT_TRUE(test::eventually([&] { return asked().size() > before; }))
        << "the uncovered sides were never asked for";
    // The newest request's bounds are compared with what the map shows after the resize.
    const map::LatLngBounds shown = screen->mapView()->visibleBounds();
    const test::RecordedRequest last = asked().last();
    EXPECT_LE(value(last, "sw_lng"), shown.southWest.longitude);
    EXPECT_GE(value(last, "ne_lng"), shown.northEast.longitude);
}

TEST_F(ChatCreateScreenTest, TheFirstIconFollowsTheClock)
{
    const QStringList &emojis = EmojiList::all();
    // The expected places below depend on the list holding exactly 1082 entries.
    ASSERT_EQ(emojis.size(), 1082);
    // The clock's milliseconds pick the icon, going round the list; the places are worked out by hand.
    struct Case {
        qint64 milliseconds;
        int place;
    };
    // Values wrap modulo 1082: 1082 gives 0 and 1083 gives 1. A negative time such as -1 lands on
    // the last place, 1081, not on a negative index.
    for (const Case &c : { Case { 0, 0 }, Case { 1081, 1081 }, Case { 1082, 0 }, Case { 1083, 1 },
             Case { 1734222222222, 380 }, Case { -1, 1081 } })
        EXPECT_EQ(ChatCreateScreen::firstIconAt(c.milliseconds), emojis.at(c.place)) << c.milliseconds;
}

} // namespace
} // namespace moxil
