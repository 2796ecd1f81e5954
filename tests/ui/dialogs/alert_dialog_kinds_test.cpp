// The shared alert dialog's kinds of answer: the destructive one is filled in the theme's error colour in both
// themes and after a switch, the ordinary filled one is not, and the destructive text answer is written in it;
// and the confirmations that leave or delete for good (leaving a chat, clearing its history) use the
// destructive kind.

#include "core/di/provider.h"
#include "core/theme/app_theme.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/route.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat_info/chat_info_fixture.h"
#include "ui/chat_info/chat_page_host.h"
#include "ui/support/painted_colors.h"
#include "ui/support/saved_app_look.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace moxil {
namespace {

const ColorScheme &schemeOf(bool dark)
{
    return dark ? AppTheme::darkScheme() : AppTheme::lightScheme();
}

TEST(AlertDialogKinds, TheDestructiveAnswerIsFilledInTheThemesErrorColour)
{
    test::SavedAppLook look;
    for (const test::ThemeCase &c : test::kThemeCases) {
        SCOPED_TRACE(c.name);
        const ColorScheme &scheme = schemeOf(c.shownDark);
        QWidget window;
        window.resize(600, 500);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The answer's fill and label ink, the dialog opened in the start theme and shown in the other one.
        const auto answer = [&](AlertAction::Kind kind) {
            AppTheme::apply(*qApp, c.startDark);
            showAlertDialog(&window, QStringLiteral("dialog"), QStringLiteral("Delete"), QStringLiteral("For good?"),
                { { QStringLiteral("cancel"), QStringLiteral("Cancel"), AlertAction::Kind::Text, {} },
                    { QStringLiteral("confirm"), QStringLiteral("Delete"), kind, {} } });
            if (c.shownDark != c.startDark)
                AppTheme::apply(*qApp, c.shownDark);
            QCoreApplication::processEvents();
            auto *button = window.findChild<QPushButton *>(QStringLiteral("confirm"));
            EXPECT_NE(button, nullptr);
            QPair<QColor, QColor> look;
            if (button) {
                const QColor fill = test::buttonFill(button);
                const QImage shot = window.grab(QRect(button->mapTo(&window, QPoint(0, 0)), button->size())).toImage();
                // The label's middle rows, clear of the rounded corners where the card shows through.
                const QRect label(10, shot.height() / 4, shot.width() - 20, shot.height() / 2);
                look = { fill, test::inkOn(shot.copy(label), fill) };
            }
            for (ModalOverlay *overlay : ModalOverlay::openOverlays(&window))
                overlay->dismiss();
            EXPECT_TRUE(test::eventually([&] { return window.findChild<QPushButton *>(QStringLiteral("confirm")) == nullptr; }));
            return look;
        };

        const auto [destructiveFill, destructiveLabel] = answer(AlertAction::Kind::Destructive);
        EXPECT_LE(test::channelDistance(destructiveFill, scheme.error), 2)
            << "filled " << destructiveFill.name().toStdString() << ", error " << scheme.error.name().toStdString();
        EXPECT_LE(test::channelDistance(destructiveLabel, scheme.onError), 24);
        const auto [raisedFill, raisedLabel] = answer(AlertAction::Kind::Raised);
        EXPECT_LE(test::channelDistance(raisedFill, scheme.primary), 2);
        // The two kinds tell apart.
        EXPECT_GT(test::channelDistance(scheme.error, scheme.primary), 40);
        // Among text answers the destructive one keeps the text look, its label in the error colour.
        const auto [redTextFill, redTextLabel] = answer(AlertAction::Kind::DestructiveText);
        EXPECT_GT(test::channelDistance(redTextFill, scheme.error), 40) << "filled " << redTextFill.name().toStdString();
        EXPECT_LE(test::channelDistance(redTextLabel, scheme.error), 24)
            << "label " << redTextLabel.name().toStdString() << ", error " << scheme.error.name().toStdString();
        const auto [textFill, textLabel] = answer(AlertAction::Kind::Text);
        EXPECT_LE(test::channelDistance(textFill, redTextFill), 2);
        EXPECT_LE(test::channelDistance(textLabel, scheme.primary), 24);
    }
}

using Host = test::ChatPageHost;

class DestructiveConfirmations : public test::ChatInfoTest {
protected:
    test::SavedAppLook look;
};

// Leaving a chat (a member) and clearing its history (the owner) are asked with the red answer.
TEST_F(DestructiveConfirmations, LeavingAChatAndClearingItsHistory)
{
    struct Case {
        const char *role;
        const char *opener;
        const char *confirm;
    };
    const Case cases[] = {
        { "member", "chatInfoLeave", "leaveChatConfirm" },
        { "owner", "chatInfoClearHistory", "clearHistoryConfirm" },
    };
    for (const bool dark : { false, true }) {
        AppTheme::apply(*qApp, dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.role) + (dark ? " dark" : " light"));
            backend->reply("GET", "/chats/11", 200,
                test::chatReply(test::infoChatJson(11), test::actionsJson(c.role, std::string(c.role) == "owner")));
            Host host;
            auto *screen = new ChatInfoScreen(QStringLiteral("11"));
            host.window.layout()->addWidget(screen);
            host.window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
            auto *opener = screen->findChild<QAbstractButton *>(QString::fromLatin1(c.opener));
            ASSERT_NE(opener, nullptr);
            ASSERT_TRUE(test::eventually([&] { return opener->isVisible(); }));
            QTest::mouseClick(opener, Qt::LeftButton);
            auto *confirm = host.window.findChild<QPushButton *>(QString::fromLatin1(c.confirm));
            ASSERT_NE(confirm, nullptr);
            QCoreApplication::processEvents();
            EXPECT_LE(test::channelDistance(test::buttonFill(confirm), schemeOf(dark).error), 2);
            for (ModalOverlay *overlay : ModalOverlay::openOverlays(&host.window))
                overlay->dismiss();
            ASSERT_TRUE(test::drainQueued());
        }
    }
}

} // namespace
} // namespace moxil
