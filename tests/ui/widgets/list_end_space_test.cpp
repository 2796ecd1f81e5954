// The room after a list's last row: whatever order the room, the rows and the list's size come in (rows that all
// fit, a list filled while hidden, a viewport that shrinks while every row still fits), scrolled to the end the
// last row ends the room's height above the viewport's bottom; the End key scrolls that far, a click does not.

#include "presentation/widgets/list_end_space.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace moxil {
namespace {

constexpr int kRowHeight = 50;
constexpr int kRows = 4;
constexpr int kSpace = 300;

struct Lists {
    QStackedWidget window;
    QWidget *other = new QWidget;
    QStandardItemModel *model = new QStandardItemModel(&window);
    QListView *view = new QListView;

    Lists()
    {
        window.addWidget(other);
        window.addWidget(view);
        window.setCurrentWidget(view);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setModel(model);
    }

    void addRows()
    {
        for (int i = 0; i < kRows; ++i) {
            auto *item = new QStandardItem(QStringLiteral("Row %1").arg(i));
            item->setSizeHint(QSize(100, kRowHeight));
            model->appendRow(item);
        }
    }

    void show(int height)
    {
        window.resize(300, height);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The rows' own height and the room, less what the viewport shows.
    int expectedMaximum() const { return std::max(0, kRows * kRowHeight + kSpace - view->viewport()->height()); }
};

struct Order {
    const char *name;
    std::function<void(Lists &)> run;
};

TEST(ListEndSpace, TheRoomTakesWhateverOrderTheRowsAndTheSizeComeIn)
{
    const Order orders[] = {
        { "rows after the room, all fitting",
            [](Lists &l) {
                l.show(400);
                ListEndSpace::of(l.view)->setSpace(kSpace);
                l.addRows();
            } },
        { "rows and room while hidden, then shown",
            [](Lists &l) {
                l.window.setCurrentWidget(l.other);
                l.show(400);
                ListEndSpace::of(l.view)->setSpace(kSpace);
                l.addRows();
                l.window.setCurrentWidget(l.view);
            } },
        { "viewport shrinks while every row fits",
            [](Lists &l) {
                l.show(800);
                l.addRows();
                ListEndSpace::of(l.view)->setSpace(kSpace);
                l.window.resize(300, 400);
            } },
        { "room before the rows, rows that scroll",
            [](Lists &l) {
                l.show(150);
                ListEndSpace::of(l.view)->setSpace(kSpace);
                l.addRows();
            } },
    };
    for (const Order &order : orders) {
        SCOPED_TRACE(order.name);
        Lists lists;
        order.run(lists);
        if (::testing::Test::HasFatalFailure())
            return;
        QApplication::processEvents();
        ASSERT_TRUE(lists.view->isVisible());
        const int maximum = lists.expectedMaximum();
        ASSERT_GT(maximum, 0) << "the case needs no room";
        EXPECT_EQ(lists.view->verticalScrollBar()->maximum(), maximum);
        lists.view->verticalScrollBar()->setValue(lists.view->verticalScrollBar()->maximum());
        const QRect last = lists.view->visualRect(lists.model->index(kRows - 1, 0));
        EXPECT_EQ(lists.view->viewport()->height() - (last.bottom() + 1), kSpace);
    }
}

TEST(ListEndSpace, TheEndKeyScrollsToTheEndAndAClickStays)
{
    Lists lists;
    lists.show(400);
    lists.addRows();
    ListEndSpace::of(lists.view)->setSpace(kSpace);
    QApplication::processEvents();
    QScrollBar *bar = lists.view->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QModelIndex last = lists.model->index(kRows - 1, 0);

    // The last row shows whole at the start: a click on it leaves the list where it is.
    ASSERT_TRUE(lists.view->viewport()->rect().contains(lists.view->visualRect(last)));
    QTest::mouseClick(lists.view->viewport(), Qt::LeftButton, Qt::NoModifier, lists.view->visualRect(last).center());
    EXPECT_EQ(lists.view->currentIndex(), last);
    EXPECT_EQ(bar->value(), 0);

    lists.view->setCurrentIndex(lists.model->index(0, 0));
    lists.view->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(lists.view, Qt::Key_End);
    EXPECT_EQ(lists.view->currentIndex(), last);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(lists.view->viewport()->height() - (lists.view->visualRect(last).bottom() + 1), kSpace);
}

} // namespace
} // namespace moxil
