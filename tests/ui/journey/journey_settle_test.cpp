// Journeys through the real application that end on a page waiting for the user: the harness settles there (the
// task that opened the page and awaits its closing is the user's turn, not work), and the page stays on screen.
// Before, the moderation page opened from a conversation's shield button and a point's editor pushed from the
// point kept the harness (and the screenshot tool) busy until its 20 s ran out.

#include "ui/journey/journey_fixture.h"

#include "core/utils/running_detached_tasks.h"
#include "presentation/pages/chat/chat_screen.h"
#include "presentation/pages/chat_admin/chat_moderation_page.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"
#include "presentation/pages/point/point_details_screen.h"
#include "presentation/pages/point/point_edit_page.h"

#include <QListView>
#include <QPointer>
#include <QTabBar>

#include <functional>

namespace moxil {
namespace {

using test::Layout;

struct SettleRow {
    const char *name;
    Layout layout;
    // Opens the page from where the signed-in application starts; the page, or nullptr.
    std::function<QWidget *(test::JourneyFixture &)> open;
    // The tasks waiting for the user while the page is open, by name.
    QStringList waiting;
};

void PrintTo(const SettleRow &row, std::ostream *out)
{
    *out << row.name;
}

class JourneySettle : public test::JourneyFixture, public ::testing::WithParamInterface<SettleRow> {};

// The conversation of the demo user's own chat, then its shield button.
QWidget *moderation(test::JourneyFixture &t)
{
    if (!t.openChat(QStringLiteral("Old Town Neighbours")) || !t.click(QStringLiteral("chatModerationButton")))
        return nullptr;
    return t.waitShown<ChatModerationPage>();
}

// The demo user's own point from the chats list's points tab, then its edit button.
QWidget *pointEditor(test::JourneyFixture &t)
{
    ChatsListPage *list = t.chatsList();
    if (!list || !t.waitFor([&] { return list->tabBar() && list->tabBar()->isVisible(); }))
        return nullptr;
    t.clickAt(list->tabBar(), list->tabBar()->tabRect(1).center());
    const bool clicked = t.clickListRow(list->pointsTab()->findChild<QListView *>(),
        [](const QModelIndex &index) { return index.data(Qt::DisplayRole).toString() == "Hansa Hall Kitchen"; });
    if (!clicked || !t.waitShown<PointDetailsScreen>() || !t.click(QStringLiteral("pointEditButton")))
        return nullptr;
    return t.waitShown<PointEditPage>();
}

TEST_P(JourneySettle, SettlesWhileThePageWaitsForTheUser)
{
    const SettleRow &row = GetParam();
    signIn();
    ASSERT_FALSE(HasFatalFailure());
    useLayout(row.layout);
    QPointer<QWidget> page = row.open(*this);
    ASSERT_TRUE(page) << "the page did not open";
    // The opener's task still awaits the page: this is the case settling has to get through.
    EXPECT_EQ(runningDetachedTaskNames(DetachedTaskKind::waitsForUser), row.waiting);
    settle();
    ASSERT_TRUE(page) << "settling closed the page";
    EXPECT_TRUE(page->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Journey, JourneySettle,
    ::testing::Values(SettleRow { "Moderation_Desktop", Layout::desktop, moderation,
                          // on the panel, the moderation page is also a page the panel awaits
                          { QStringLiteral("Opening moderation"), QStringLiteral("Page on the right-hand panel") } },
        SettleRow { "Moderation_Narrow", Layout::narrow, moderation, { QStringLiteral("Opening moderation") } },
        SettleRow { "PointEditor_Desktop", Layout::desktop, pointEditor, { QStringLiteral("Page on the right-hand panel") } },
        // over the whole window, the editor is a cover that answers its opener without a task
        SettleRow { "PointEditor_Narrow", Layout::narrow, pointEditor, {} }),
    [](const ::testing::TestParamInfo<SettleRow> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
