// The narrow chats tab with the demo world: the last row of each sub-tab, with the list scrolled to its end by
// the scroll bar or made current with the End key, stands clear of the buttons floating over the list's bottom
// corner (the page's own button and the layout's create button below it).

#include "ui/journey/journey_fixture.h"

#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/chats/chats_tab.h"
#include "presentation/pages/chats/points_tab.h"

#include <QListView>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>

namespace moxil {
namespace {

using test::Layout;

enum class Way { scrollBar, endKey };

struct EndCase {
    const char *name;
    int subTab; // 0 chats, 1 points
    Way way;
};

class JourneyListEnd : public test::JourneyFixture, public ::testing::WithParamInterface<EndCase> {};

QRect inWindow(const QWidget *widget, const QRect &rect)
{
    return { widget->mapTo(widget->window(), rect.topLeft()), rect.size() };
}

TEST_P(JourneyListEnd, TheLastRowStandsClearOfTheFloatingButtons)
{
    const EndCase &row = GetParam();
    useLayout(Layout::narrow);
    signIn();
    ChatsListPage *page = chatsList();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->tabBar()->isVisible(); })) << "no sub-tabs";
    clickAt(page->tabBar(), page->tabBar()->tabRect(row.subTab).center());
    QListView *list = row.subTab == 0 ? page->chatsTab()->listView() : page->pointsTab()->listView();
    ASSERT_TRUE(waitFor([&] { return list->isVisible() && list->model()->rowCount() > 0; })) << "no rows";
    settle();

    const QModelIndex last = list->model()->index(list->model()->rowCount() - 1, 0, list->rootIndex());
    if (row.way == Way::scrollBar) {
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    } else {
        list->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->currentIndex(), last) << "End made another row current";
    }
    settle();

    const QRect lastRow = list->visualRect(last);
    ASSERT_TRUE(lastRow.isValid());
    EXPECT_TRUE(list->viewport()->rect().contains(lastRow)) << "the last row is not all in the list";
    const QRect shown = inWindow(list->viewport(), lastRow);
    for (const char *name : { "newDirectMessageFab", "createFab" }) {
        SCOPED_TRACE(name);
        QWidget *button = visible(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << "the button is not shown";
        const QRect covers = inWindow(button, button->rect());
        EXPECT_FALSE(shown.intersects(covers)) << "the last row ends at " << shown.bottom() << ", the button begins at "
                                               << covers.top();
    }
}

INSTANTIATE_TEST_SUITE_P(SubTabs, JourneyListEnd,
    ::testing::Values(EndCase { "ChatsScrolled", 0, Way::scrollBar }, EndCase { "ChatsEndKey", 0, Way::endKey },
        EndCase { "PointsScrolled", 1, Way::scrollBar }, EndCase { "PointsEndKey", 1, Way::endKey }),
    [](const ::testing::TestParamInfo<EndCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace moxil
