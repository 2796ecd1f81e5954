// The chat username dialog while its paid change runs: neither Escape nor a click beside the card closes it,
// and its answer still reaches the edit page.

#include "presentation/pages/chat_info/username_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat_info/chat_info_fixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <functional>

namespace moxil::test {
namespace {

using ChatUsernameDialogTest = ChatInfoTest;

TEST_F(ChatUsernameDialogTest, ARunningChangeCannotBeDismissed)
{
    struct Case {
        const char *name;
        std::function<void(ModalOverlay *)> dismiss;
    };
    const Case cases[] = {
        { "Escape",
            [](ModalOverlay *overlay) {
                QTest::keyClick(overlay->focusWidget() ? overlay->focusWidget() : overlay, Qt::Key_Escape);
            } },
        { "a click beside the card",
            [](ModalOverlay *overlay) { QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(3, 3)); } },
    };
    json renamed = infoChatJson(7);
    renamed["username"] = "harbour";
    backend->reply("PUT", QStringLiteral("/chats/7/username"), 200, { { "data", renamed } });
    for (const Case &c : cases) {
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
        c.dismiss(overlay);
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
