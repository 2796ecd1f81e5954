// The chat username dialog while its paid change runs: neither Escape nor a click beside the card closes it,
// and its answer still reaches the edit page.

#include "presentation/pages/chat_info/username_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat_info/chat_info_fixture.h"
#include "core/theme/app_theme.h"
#include "presentation/widgets/progress_indicator.h"
#include "ui/support/dismiss_gestures.h"
#include "ui/support/painted_colors.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace moxil::test {
namespace {

class ChatUsernameDialogTest : public ChatInfoTest {
protected:
    // The backend renames chat 7 to "harbour" when asked.
    void SetUp() override
    {
        ChatInfoTest::SetUp();
        json renamed = infoChatJson(7);
        renamed["username"] = "harbour";
        backend->reply("PUT", QStringLiteral("/chats/7/username"), 200, { { "data", renamed } });
    }

    // Opens the dialog over `window`, asks for "harbour" and holds the backend's answer; the change lands in
    // `changed` once the answer is released.
    ChangeUsernameDialog *startChange(QWidget &window, std::optional<Chat> &changed)
    {
        ChangeUsernameDialog *dialog
            = ChangeUsernameDialog::open(&window, 7, [&changed](const Chat &chat) { changed = chat; });
        if (!dialog)
            return nullptr;
        dialog->field()->setText(QStringLiteral("harbour"));
        backend->holdNext("PUT", QStringLiteral("/chats/7/username"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("changeUsernameConfirm")), Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return backend->heldCount() == 1; }));
        return dialog;
    }
};

TEST_F(ChatUsernameDialogTest, ARunningChangeCannotBeDismissed)
{
    for (const DismissGesture &c : dismissGestures()) {
        SCOPED_TRACE(c.name);
        backend->clearRequests();
        QWidget window;
        window.resize(600, 700);
        window.show();
        std::optional<Chat> changed;
        ChangeUsernameDialog *dialog = startChange(window, changed);
        ASSERT_NE(dialog, nullptr);
        QPointer<ModalOverlay> overlay = ModalOverlay::openOverlays(&window).first();
        c.apply(overlay);
        ASSERT_TRUE(drainQueued());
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

// The spinner on the busy (disabled) button is drawn in the colour a label has on that button in the theme on
// screen, not in a fixed white that vanishes on the light grey of a disabled button.
TEST_F(ChatUsernameDialogTest, TheBusySpinnerIsDrawnInTheButtonsLabelColour)
{
    const bool wasDark = AppTheme::isDark();
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        AppTheme::apply(*qApp, dark);
        QWidget window;
        window.resize(600, 700);
        window.show();
        std::optional<Chat> changed;
        ChangeUsernameDialog *dialog = startChange(window, changed);
        ASSERT_NE(dialog, nullptr);
        auto *confirm = dialog->findChild<QPushButton *>(QStringLiteral("changeUsernameConfirm"));
        auto *spinner = dialog->findChild<ProgressIndicator *>(QStringLiteral("changeUsernameSpinner"));
        ASSERT_NE(spinner, nullptr);
        ASSERT_TRUE(spinner->isVisible());
        const QColor fill = buttonFill(confirm);
        const QImage image = window.grab(QRect(spinner->mapTo(&window, QPoint(0, 0)), spinner->size())).toImage();
        const QColor ink = inkOn(image, fill);
        // The button is disabled while the change runs: its content is the theme's on-surface colour at 38 %.
        const ColorScheme &scheme = dark ? AppTheme::darkScheme() : AppTheme::lightScheme();
        const QColor expected = blended(fill, scheme.onSurface, 0.38);
        EXPECT_LE(channelDistance(ink, expected), 12)
            << "ink " << ink.name().toStdString() << " on " << fill.name().toStdString() << ", expected "
            << expected.name().toStdString();
        backend->releaseHeld();
        ASSERT_TRUE(eventually([&] { return changed.has_value(); }));
    }
    AppTheme::apply(*qApp, wasDark);
}

} // namespace
} // namespace moxil::test
