// The painted message list on the offscreen platform: paging triggers and anchoring, following the newest
// end, jumps, hit-testing of the parts of a row, delete collapse, and rows built from bad input.

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat/message_list/message_list_model.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "support/wait.h"
#include "ui/chat/numbered_messages.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace moxil {
namespace {

// The signed-in user. The failed message's senderId and the fire reaction's user text use this
// value, so the view treats them as the user's own.
constexpr std::int64_t kMe = 5;

using test::numbered;
using test::range;

class MessageListViewTest : public ::testing::Test {
protected:
    // Each test gets a 420 × 600 view whose animation time comes from clockMs. Tests move time by
    // adding to clockMs and calling finishAnimations. processEvents lets show and the first layout
    // run before the test body.
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        view = std::make_unique<MessageListView>();
        view->resize(420, 600);
        view->setCurrentUserId(kMe);
        // The lambda reads clockMs at each call, so later changes to the field are seen by the
        // view.
        view->setMonotonicClock([this] { return clockMs; });
        view->show();
        QApplication::processEvents();
    }

    // The id of the message whose row covers the viewport's vertical middle.
    QString middleRowId()
    {
        // The first row, oldest first, whose rectangle spans the middle pixel. Rectangles are in
        // viewport coordinates. Returns an empty id when no row covers the middle, for example
        // with an empty list.
        const int middle = view->viewport()->height() / 2;
        for (int i = 0; i < view->model()->size(); ++i) {
            const QString id = view->model()->at(i).id;
            const QRect rect = view->messageRect(id);
            if (rect.top() <= middle && rect.bottom() >= middle)
                return id;
        }
        return {};
    }

    void clickAt(const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
    {
        // Clicks go to the viewport, because the view's rectangles are measured in viewport
        // coordinates.
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, pos);
    }

    test::SavedAppLook look;
    std::int64_t clockMs = 0;
    // Re-running SetUp assigns a new view, which destroys the previous one.
    std::unique_ptr<MessageListView> view;
};

TEST_F(MessageListViewTest, OpensAtTheNewestEndAndAsksForOlderPagesNearTheTop)
{
    // The spies start before setMessages, so signals sent during the first layout are counted.
    QSignalSpy older(view.get(), &MessageListView::olderMessagesNeeded);
    QSignalSpy newer(view.get(), &MessageListView::newerMessagesNeeded);
    view->setMessages(range(51, 100));
    QApplication::processEvents();

    EXPECT_TRUE(view->isAtBottom());
    EXPECT_EQ(view->distanceFromBottom(), 0);
    const QRect newest = view->messageRect(QStringLiteral("m100"));
    // QRect::bottom is inclusive, so a row flush with the bottom edge ends at height − 1.
    EXPECT_EQ(newest.bottom(), view->viewport()->height() - 1); // the newest row ends at the bottom edge
    EXPECT_EQ(older.count(), 0);
    EXPECT_GE(newer.count(), 1); // at the newest end a newer page is asked for (the holder ignores it at the live end)
    EXPECT_FALSE(view->findChild<QToolButton *>(QStringLiteral("scrollToBottomButton"))->isVisible());

    // Scrolling up to within 300 pixels of the oldest row asks for older messages.
    view->verticalScrollBar()->setValue(MessageListView::topThreshold + 200);
    QApplication::processEvents();
    EXPECT_EQ(older.count(), 0);
    view->verticalScrollBar()->setValue(MessageListView::topThreshold - 10);
    QApplication::processEvents();
    EXPECT_EQ(older.count(), 1);
    EXPECT_FALSE(view->isAtBottom());
    EXPECT_TRUE(view->findChild<QToolButton *>(QStringLiteral("scrollToBottomButton"))->isVisible());
}

TEST_F(MessageListViewTest, VisibleRowsStayPutWhenAnOlderPageIsPrepended)
{
    view->setMessages(range(51, 100));
    view->verticalScrollBar()->setValue(40);
    QApplication::processEvents();
    // The anchor is the row under the middle of the viewport. Its rectangle must not move when
    // rows are added above it.
    const QString anchor = middleRowId();
    ASSERT_FALSE(anchor.isEmpty());
    const QRect before = view->messageRect(anchor);
    const int valueBefore = view->verticalScrollBar()->value();

    view->setMessages(range(1, 100)); // fifty older messages arrive above
    QApplication::processEvents();
    EXPECT_EQ(view->messageRect(anchor), before);
    // The fifty new rows sit above the anchor. The scroll value grows by their total height, which
    // the test expects to exceed 20 px per row.
    EXPECT_GT(view->verticalScrollBar()->value(), valueBefore + 50 * 20);

    // Scrolling on up measures the new rows; the rows on screen still do not move by themselves.
    const QRect again = view->messageRect(anchor);
    // Moving the scroll value up by 30 moves every visible row down by exactly 30. Rows measured
    // above the viewport do not shift them.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() - 30);
    QApplication::processEvents();
    EXPECT_EQ(view->messageRect(anchor).top(), again.top() + 30);
}

// The scroll bar tells the list's true length, whatever way the rows came: an older page arriving later, a
// width change, a window that was taller for a while. Each way ends with the range of a list given the same rows
// at once, which is the sum of the rows' heights.
TEST_F(MessageListViewTest, TheScrollRangeIsTheSameWhicheverWayTheRowsCame)
{
    // Rows may still be measured after events are processed. settle waits until isMeasuringRows is
    // false and reports whether that happened in time.
    const auto settle = [](MessageListView &list) {
        QApplication::processEvents();
        return test::eventually([&list] { return !list.isMeasuringRows(); });
    };
    MessageListView fresh;
    fresh.resize(420, 600);
    fresh.setCurrentUserId(kMe);
    fresh.show();
    fresh.setMessages(range(1, 100));
    ASSERT_TRUE(settle(fresh));
    int rowsHeight = 0;
    for (int n = 1; n <= 100; ++n)
        rowsHeight += fresh.messageRect(QStringLiteral("m%1").arg(n)).height();
    const int freshRange = fresh.verticalScrollBar()->maximum();
    // The scroll maximum is the summed row heights minus the 600 px viewport.
    EXPECT_EQ(freshRange, rowsHeight - fresh.viewport()->height());

    struct Way {
        const char *name;
        std::function<void(MessageListView &)> walk;
    };
    const Way ways[] = {
        { "an older page arrives later",
            [&](MessageListView &list) {
                list.setMessages(range(51, 100));
                QApplication::processEvents();
                list.setMessages(range(1, 100));
            } },
        { "the width changed",
            [&](MessageListView &list) {
                list.resize(300, 600);
                list.setMessages(range(1, 100));
                QApplication::processEvents();
                list.resize(420, 600);
            } },
        { "the window was taller for a while",
            [&](MessageListView &list) {
                list.resize(420, 1400);
                list.setMessages(range(1, 100));
                QApplication::processEvents();
                list.resize(420, 600);
            } },
    };
    // Each way builds its own list from the same starting size. It must end with the same maximum
    // as the list given all rows at once, and sit at its newest end.
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        MessageListView list;
        list.resize(420, 600);
        list.setCurrentUserId(kMe);
        list.show();
        way.walk(list);
        ASSERT_TRUE(settle(list));
        EXPECT_EQ(list.verticalScrollBar()->maximum(), freshRange);
        EXPECT_EQ(list.distanceFromBottom(), 0);
    }
}

TEST_F(MessageListViewTest, FollowsNewMessagesOnlyAtTheBottomWithNoNewerPagePending)
{
    struct Case {
        const char *name;
        bool scrolledUp;
        bool hasNewer;
        bool follows;
    };
    const QList<Case> cases = {
        { "at the bottom", false, false, true },
        { "scrolled up to read", true, false, false },
        { "at the bottom of a window with newer pages to load", false, true, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again so every case starts from a fresh view and an empty list.
        SetUp();
        view->setMessages(range(1, 60));
        view->setHasNewer(c.hasNewer);
        if (c.scrolledUp)
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 400);
        QApplication::processEvents();
        const QString anchor = middleRowId();
        const QRect before = view->messageRect(anchor);

        // Two newer messages, m61 and m62, arrive at the newest end.
        QList<Message> more = range(1, 62);
        view->setMessages(more);
        QApplication::processEvents();
        if (c.follows) {
            EXPECT_EQ(view->distanceFromBottom(), 0);
            EXPECT_EQ(view->messageRect(QStringLiteral("m62")).bottom(), view->viewport()->height() - 1);
            EXPECT_TRUE(view->isAtBottom());
        } else {
            EXPECT_EQ(view->messageRect(anchor), before);
            // Without following, the new newest row lands below the visible area.
            EXPECT_GT(view->messageRect(QStringLiteral("m62")).top(), view->viewport()->height());
        }
    }
}

TEST_F(MessageListViewTest, JumpCentresTheMessageAndHighlightsIt)
{
    view->setMessages(range(1, 300));
    QApplication::processEvents();
    // Unknown ids fail both calls, which return false instead of scrolling.
    EXPECT_FALSE(view->jumpToMessage(QStringLiteral("m999")));
    EXPECT_FALSE(view->scrollToMessage(QStringLiteral("m999")));

    ASSERT_TRUE(view->jumpToMessage(QStringLiteral("m40")));
    EXPECT_TRUE(view->highlightedMessageId().isEmpty()); // the highlight follows the landing
    view->finishAnimations();
    const QRect rect = view->messageRect(QStringLiteral("m40"));
    // After the animation, m40's centre is within 1 px of the viewport's middle.
    EXPECT_NEAR(rect.center().y(), view->viewport()->height() / 2, 1);
    EXPECT_EQ(view->highlightedMessageId(), QStringLiteral("m40"));
    EXPECT_FALSE(view->isAtBottom());

    // The highlight ends after its pulse.
    clockMs += MessageListView::highlightMs;
    view->finishAnimations();
    EXPECT_TRUE(view->highlightedMessageId().isEmpty());

    // Scrolling to a loaded message and back to the newest end.
    ASSERT_TRUE(view->scrollToMessage(QStringLiteral("m250")));
    view->finishAnimations();
    EXPECT_NEAR(view->messageRect(QStringLiteral("m250")).center().y(), view->viewport()->height() / 2, 1);
    EXPECT_EQ(view->highlightedMessageId(), QStringLiteral("m250"));
    view->scrollToBottom(true);
    view->finishAnimations();
    EXPECT_EQ(view->distanceFromBottom(), 0);
    EXPECT_TRUE(view->isAtBottom());
}

TEST_F(MessageListViewTest, ClicksReachTheChipQuoteSenderAndOptions)
{
    // The reply comes from another sender, 200. Both senderId and the embedded sender are set,
    // because the profile signal carries the sender object.
    Message reply = numbered(10, QStringLiteral("> @bob: see you\nok"));
    reply.senderId = 200;
    reply.sender->id = 200;
    // Two thumbs from others come first and one fire from kMe after. The user id is kMe written as
    // text.
    reply.reactions = { { reply.id, QStringLiteral("1"), QStringLiteral("👍"), {} },
        { reply.id, QStringLiteral("2"), QStringLiteral("👍"), {} },
        { reply.id, QString::number(kMe), QStringLiteral("🔥"), {} } };
    Message mine = numbered(11, QStringLiteral("mine"));
    mine.senderId = kMe;
    mine.status = MessageStatus::failed;
    Message notice = numbered(12, QStringLiteral("Alice captured a square"));
    notice.type = MessageType::system;
    // The system notice's metadata carries a point id. The open-point button reports it as the
    // text "77".
    notice.metadata = QStringLiteral(R"({"event":"checkin","point_id":77})");
    // The list is given newest first: notice 12, own failed 11, reply 10, and a plain 9.
    view->setMessages({ notice, mine, reply, numbered(9) });
    QApplication::processEvents();

    QSignalSpy reactions(view.get(), &MessageListView::reactionClicked);
    QSignalSpy quotes(view.get(), &MessageListView::replyQuoteClicked);
    QSignalSpy profiles(view.get(), &MessageListView::userProfileRequested);
    QSignalSpy options(view.get(), &MessageListView::messageOptionsRequested);
    QSignalSpy resend(view.get(), &MessageListView::resendRequested);
    QSignalSpy points(view.get(), &MessageListView::openPointRequested);

    const QRect fire = view->reactionChipRect(reply.id, QStringLiteral("🔥"));
    const QRect thumbs = view->reactionChipRect(reply.id, QStringLiteral("👍"));
    ASSERT_FALSE(fire.isEmpty());
    ASSERT_FALSE(thumbs.isEmpty());
    // Thumbs appears first in the reactions, so its chip sits left of the fire chip.
    EXPECT_LT(thumbs.right(), fire.left()); // first occurrence first
    clickAt(fire.center());
    ASSERT_EQ(reactions.count(), 1);
    EXPECT_EQ(reactions.at(0).at(0).value<Message>().id, reply.id);
    EXPECT_EQ(reactions.at(0).at(1).toString(), QStringLiteral("🔥"));

    clickAt(view->replyQuoteRect(reply.id).center());
    ASSERT_EQ(quotes.count(), 1);
    // Arguments 1 and 2 of the quote signal are the quoted author and the quote text parsed from
    // the reply form.
    EXPECT_EQ(quotes.at(0).at(1).toString(), QStringLiteral("bob"));
    EXPECT_EQ(quotes.at(0).at(2).toString(), QStringLiteral("see you"));

    clickAt(view->senderLabelRect(reply.id).center());
    // The sender label and the avatar both request the sender's profile, so two clicks give two
    // signals.
    clickAt(view->avatarRect(reply.id).center());
    ASSERT_EQ(profiles.count(), 2);
    EXPECT_EQ(profiles.at(0).at(0).value<MessageSender>().id, 200);

    clickAt(view->failedMarkRect(mine.id).center());
    ASSERT_EQ(resend.count(), 1);
    EXPECT_EQ(resend.at(0).at(0).value<Message>().id, mine.id);
    EXPECT_TRUE(view->senderLabelRect(mine.id).isEmpty()); // own messages have no label

    clickAt(view->openPointButtonRect(notice.id).center());
    ASSERT_EQ(points.count(), 1);
    EXPECT_EQ(points.at(0).at(0).toString(), QStringLiteral("77"));

    // A click on the bubble itself (here its footer) does nothing; a context menu asks for the options with the
    // row's rectangle.
    const QRect bubble = view->bubbleRect(reply.id);
    // 24 px in from the left and 6 px above the bottom of the bubble falls in its footer. The
    // footer holds no clickable part.
    clickAt(QPoint(bubble.left() + 24, bubble.bottom() - 6));
    EXPECT_EQ(options.count(), 0);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, view->bubbleRect(reply.id).center(),
        view->viewport()->mapToGlobal(view->bubbleRect(reply.id).center()));
    QApplication::sendEvent(view->viewport(), &menu);
    ASSERT_EQ(options.count(), 1);
    EXPECT_EQ(options.at(0).at(0).value<Message>().id, reply.id);
    const QRect global = options.at(0).at(1).toRect();
    const QRect row = view->messageRect(reply.id);
    // The options signal carries the whole row's rectangle in global coordinates, not the
    // bubble's.
    EXPECT_EQ(global, QRect(view->viewport()->mapToGlobal(row.topLeft()), row.size()));

    // System notices have no options.
    QContextMenuEvent noticeMenu(QContextMenuEvent::Mouse, view->messageRect(notice.id).center(),
        view->viewport()->mapToGlobal(view->messageRect(notice.id).center()));
    QApplication::sendEvent(view->viewport(), &noticeMenu);
    EXPECT_EQ(options.count(), 1);
    // One each from the fire chip, the quote, the failed mark and the point button. The plain
    // click and the notice's menu added nothing.
    EXPECT_EQ(reactions.count() + quotes.count() + resend.count() + points.count(), 4);
}

TEST_F(MessageListViewTest, ADeletedRowCollapsesAndComesBackWhenTheDeleteFails)
{
    view->setMessages(range(1, 10));
    QApplication::processEvents();
    const QRect target = view->messageRect(QStringLiteral("m8"));
    const QRect older = view->messageRect(QStringLiteral("m7"));
    ASSERT_GT(target.height(), 0);

    // Marking m8 as deleting collapses it. Once the animation is finished, its row has no height.
    view->setDeletingIds({ QStringLiteral("m8") });
    clockMs += MessageListView::collapseMs / 2;
    view->finishAnimations();
    EXPECT_EQ(view->messageRect(QStringLiteral("m8")).height(), 0);
    // The list stays at its newest end: the newest rows keep their place, the older ones move down.
    EXPECT_EQ(view->messageRect(QStringLiteral("m10")).bottom(), view->viewport()->height() - 1);
    // With the newest end held in place, m7 moves down by m8's former height.
    EXPECT_EQ(view->messageRect(QStringLiteral("m7")).top(), older.top() + target.height());

    // An empty deleting set, as after a failed delete, grows m8 back to its old height. m7 returns
    // to its old rectangle.
    view->setDeletingIds({});
    view->finishAnimations();
    EXPECT_EQ(view->messageRect(QStringLiteral("m8")).height(), target.height());
    EXPECT_EQ(view->messageRect(QStringLiteral("m7")), older);

    // A message that arrives while it is being deleted starts collapsed; a new one at full size.
    view->setDeletingIds({ QStringLiteral("m12") });
    view->setMessages(range(1, 12));
    EXPECT_EQ(view->messageRect(QStringLiteral("m12")).height(), 0);
    EXPECT_GT(view->messageRect(QStringLiteral("m11")).height(), 0);
}

TEST_F(MessageListViewTest, BadInputIsDrawnWithoutCrashing)
{
    QList<Message> list;
    Message noSender = numbered(1, QStringLiteral("no sender"));
    noSender.sender.reset();
    Message badColour = numbered(2, QStringLiteral("bad colour"));
    badColour.senderId = 300;
    badColour.sender->avatarColor = QStringLiteral("#zzz");
    badColour.sender->avatarEmoji = QStringLiteral("🦊");
    badColour.sender->username.reset();
    Message huge
        = numbered(3, QString(200'000, QLatin1Char('x')) + QStringLiteral("\n") + QString(5000, QChar(0x0628)));
    Message arabic = numbered(4, QStringLiteral("مرحبا بالعالم، hello 123 שלום"));
    Message unknownSystem = numbered(5, QStringLiteral("Something happened"));
    unknownSystem.type = MessageType::system;
    unknownSystem.metadata = QStringLiteral(R"({"event":"unheard_of","lat":"x"})");
    Message brokenJson = numbered(6, QStringLiteral("Notice"));
    brokenJson.type = MessageType::system;
    brokenJson.metadata = QStringLiteral("{not json");
    Message empty = numbered(7, QStringLiteral(" "));
    empty.content.clear();
    // A lone high surrogate followed by the reply marker. Its reaction has the user text "null"
    // and a 300-character emoji string.
    Message lonelySurrogate = numbered(8, QString(1, QChar(0xD83D)) + QStringLiteral("> @x"));
    lonelySurrogate.reactions = { { lonelySurrogate.id, QStringLiteral("null"), QString(300, QChar(0x1F44D)), {} } };
    // Given newest first, so message 8 is the newest row.
    list = { lonelySurrogate, empty, brokenJson, unknownSystem, arabic, huge, badColour, noSender };
    view->setMessages(list);

    for (Qt::LayoutDirection direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        view->setLayoutDirection(direction);
        for (const Message &m : std::as_const(list)) {
            // Each row is brought to the top of the viewport in both layout directions. It is then
            // painted, and it must still have a positive height.
            ASSERT_TRUE(view->scrollToMessage(m.id, MessageListView::Alignment::top, false));
            view->finishAnimations();
            const QImage frame = view->grab().toImage();
            EXPECT_FALSE(frame.isNull());
            EXPECT_GT(view->messageRect(m.id).height(), 0) << m.id.toStdString();
        }
    }
    // The huge text is cut for display, not drawn as a row taller than the screen many times over.
    EXPECT_LT(view->messageRect(huge.id).height(), 200'000);
    EXPECT_TRUE(view->avatarRect(noSender.id).isValid());
    // System notices whose metadata names an unknown event or is not valid JSON get no map
    // preview.
    EXPECT_TRUE(view->mapPreviewRect(unknownSystem.id).isEmpty());
    EXPECT_TRUE(view->mapPreviewRect(brokenJson.id).isEmpty());

    // Mirrored for right-to-left: bubbles and avatars on the right.
    view->setLayoutDirection(Qt::RightToLeft);
    view->scrollToBottom(false);
    const int width = view->viewport()->width();
    // In right-to-left layout, the avatar lies in the right half and the bubble reaches the right
    // edge. The left-to-right checks below mirror these.
    EXPECT_GT(view->avatarRect(noSender.id).left(), width / 2);
    EXPECT_GT(view->bubbleRect(arabic.id).right(), width - 60);
    view->setLayoutDirection(Qt::LeftToRight);
    view->scrollToBottom(false);
    EXPECT_LT(view->avatarRect(noSender.id).right(), width / 2);
    EXPECT_LT(view->bubbleRect(arabic.id).left(), 60);
}

TEST_F(MessageListViewTest, ModelAppliesListsAsSmallChanges)
{
    MessageListModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.setMessages(range(5, 10));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.at(0).id, QStringLiteral("m5")); // oldest at the top
    // The rows are m5 to m10 from top to bottom, so m10 is row 5.
    EXPECT_EQ(model.rowOf(QStringLiteral("m10")), 5);

    // next holds m12 down to m1, newest first. With m7 removed, index 3 is m9. The appended copy
    // of m1 is dropped, so the list has 11 distinct messages.
    QList<Message> next = range(1, 12);
    next.removeIf([](const Message &m) { return m.id == QStringLiteral("m7"); });
    next[3].content = QStringLiteral("edited"); // m9
    next.append(numbered(1)); // a duplicate keeps its first copy
    model.setMessages(next);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    // Old rows kept their relative order, so only changes are sent: one removal (m7), one edit
    // (m9), and two inserts.
    EXPECT_EQ(inserted.count(), 2); // four older at the top, two newer at the bottom
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.size(), 11);
    EXPECT_EQ(model.at(model.rowOf(QStringLiteral("m9"))).content, QStringLiteral("edited"));
    EXPECT_EQ(model.rowOf(QStringLiteral("m7")), -1);

    // Surviving rows in another order: a reset.
    QList<Message> shuffled = range(1, 3);
    std::swap(shuffled[0], shuffled[2]);
    model.setMessages(shuffled);
    EXPECT_EQ(reset.count(), 2);
    EXPECT_EQ(model.at(0).id, QStringLiteral("m3"));
}

} // namespace
} // namespace moxil
