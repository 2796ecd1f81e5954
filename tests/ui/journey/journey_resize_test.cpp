// A desktop-sized window with a conversation and a page above it in the right-hand panel, made narrow in place
// (down to the smallest window, 360x560, and to 420x860) and wide again: the window takes each size it is given,
// and nothing the desktop layout left behind asks for more room than the narrow layout has.

#include "ui/journey/journey_fixture.h"
#include "ui/journey/page_placement.h"
#include "ui/sweep/sweep_layout_checks.h"

#include "presentation/navigation/right_panel_stack.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat_info/chat_info_screen.h"
#include "presentation/shell/main_layout.h"

namespace moxil {
namespace {

using test::Layout;

const QString oldTown = QStringLiteral("Old Town Neighbours");

// Whose minimum the window keeps: the desktop host's (360x560), or none of its own, so that it follows its
// content's (as a window of a tool that renders the application may).
enum class WindowMinimum { host, content };

class JourneyResize : public test::JourneyFixture, public ::testing::WithParamInterface<WindowMinimum> {
public:
    // The conversation in the panel with its information above it.
    void openChatAndItsInformation()
    {
        ChatScreen *chat = openChat(oldTown);
        ASSERT_NE(chat, nullptr);
        EXPECT_EQ(test::placeOf(chat), test::Place::panel);
        ASSERT_TRUE(click(QStringLiteral("chatInfoButton")));
        ChatInfoScreen *info = waitShown<ChatInfoScreen>();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(test::placeOf(info), test::Place::panel);
        RightPanelStack *panel = nullptr;
        ASSERT_TRUE(waitFor([&] {
            panel = window()->findChild<RightPanelStack *>();
            return panel && panel->isVisible() && panel->depth() == 2;
        }));
    }

    // Resizes the window in place and checks that it took the size in the narrow layout.
    void narrowTo(QSize size)
    {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        window()->resize(size);
        const bool narrowed = waitFor([&] {
            for (MainLayout *main : window()->findChildren<MainLayout *>()) {
                if (main->isVisible() && main->isDesktopLayout())
                    return false;
            }
            return true;
        });
        ASSERT_TRUE(narrowed);
        settle();
        EXPECT_EQ(window()->size(), size);
        const QSize minimum = window()->minimumSizeHint().expandedTo(window()->minimumSize());
        EXPECT_LE(minimum.width(), size.width()) << "the window's content asks for a wider window";
        EXPECT_LE(minimum.height(), size.height()) << "the window's content asks for a taller window";
        for (const QWidget *child : window()->findChildren<QWidget *>()) {
            if (!child->isVisible())
                continue;
            EXPECT_LE(child->minimumSize().width(), size.width()) << test::describeWidget(child).toStdString();
        }
        for (const QString &fault : test::sidewaysFaults(*window()))
            ADD_FAILURE() << fault.toStdString();
    }
};

TEST_P(JourneyResize, ADesktopWindowNarrowedInPlaceTakesEachSizeItIsGiven)
{
    if (GetParam() == WindowMinimum::content)
        window()->setMinimumSize(0, 0);
    useLayout(Layout::desktop);
    signIn();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        openChatAndItsInformation();
        narrowTo(QSize(360, 560));
        narrowTo(test::windowSize(Layout::narrow));
        useLayout(Layout::desktop);
        openChatAndItsInformation();
        narrowTo(test::windowSize(Layout::narrow));
        narrowTo(QSize(360, 560));
        useLayout(Layout::desktop);
    }
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneyResize, ::testing::Values(WindowMinimum::host, WindowMinimum::content),
    [](const ::testing::TestParamInfo<WindowMinimum> &info) {
        return info.param == WindowMinimum::host ? "HostMinimum" : "ContentMinimum";
    });

} // namespace
} // namespace moxil
