// The chat username dialog while its paid change runs: neither Escape nor a click beside the card closes it,
// and its answer still reaches the edit page.

#include "presentation/pages/chat_info/username_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat_info/chat_info_fixture.h"
#include "ui/support/dismiss_gestures.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace moxil::test {
namespace {

using ChatUsernameDialogTest = ChatInfoTest;

TEST_F(ChatUsernameDialogTest, ARunningChangeCannotBeDismissed)
{
    json renamed = infoChatJson(7);
    renamed["username"] = "harbour";
    backend->reply("PUT", QStringLiteral("/chats/7/username"), 200, { { "data", renamed } });
    for (const DismissGesture &c : dismissGestures()) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        QWidget window;
        window.resize(600, 700);
        window.show();
        std::optional<Chat> changed;
        ChangeUsernameDialog *dialog
            = ChangeUsernameDialog::open(&window, 7, [&changed](const Chat &chat) { changed = chat; });
        ASSERT_NE(dialog, nullptr);
        QPointer<ModalOverlay> overlay = ModalOverlay::openOverlays(&window).first();
        dialog->field()->setText(QStringLiteral("harbour"));
        backend->holdNext("PUT", QStringLiteral("/chats/7/username"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("changeUsernameConfirm")), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return backend->heldCount() == 1; }));
        c.apply(overlay);
        QTest::qWait(30);
        ASSERT_TRUE(overlay) << "the dialog stays while its change runs";
        EXPECT_FALSE(overlay->isDismissed());
        EXPECT_TRUE(dialog->isBusy());
        backend->releaseHeld();
        ASSERT_TRUE(eventually([&] { return changed.has_value(); }));
        EXPECT_EQ(changed->username, QStringLiteral("harbour"));
        EXPECT_TRUE(eventually([&] { return overlay.isNull() || overlay->isDismissed(); }));
        EXPECT_EQ(backend->requestsTo("PUT", QStringLiteral("/chats/7/username")).size(), 1);
    }
}

} // namespace
} // namespace moxil::test
