// The conversation by keys, in a shown and active window under the application's style: Enter in the composer,
// the message list's current message with its focus ring, the keys that move it and open its options; the send
// arrow in a right-to-left interface; and the options sheet's rows at their height under the style sheet.

#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat/chat_composer.h"
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat/message_options_sheet.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "ui/chat/numbered_messages.h"
#include "ui/keyboard/keyboard_test_window.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace moxil {
namespace {

using test::KeyboardTestWindow;

using test::numbered;
using test::range;

// Each case starts from an empty field with "hi" typed, so the text left afterwards shows whether
// the key was taken as a send or inserted as a line break.
TEST(ComposerKeys, EnterSendsShiftEnterBreaksTheLineAndTheTooltipNamesTheKey)
{
    AppLocalizations::load(QStringLiteral("en"));
    KeyboardTestWindow window(false);
    auto *composer = new ChatComposer(window.window.get());
    window.layout->addWidget(composer);
    ASSERT_TRUE(window.show());
    // The spy lives across all cases and is cleared in each round just before the key under test,
    // so only that key's emissions are counted.
    QSignalSpy sends(composer, &ChatComposer::sendRequested);
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool sends;
        // A sending key must add no line break, so "hi" stays as typed; Shift+Enter leaves "hi\n".
        QString text; // the field's text afterwards
    } cases[] = {
        { "Enter", Qt::Key_Return, Qt::NoModifier, true, "hi" },
        { "keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true, "hi" },
        { "Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, true, "hi" },
        { "Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false, "hi\n" },
    };
    for (const auto &c : cases) {
        // Clearing first keeps a line break left by one case from reaching the next case's
        // expected text.
        composer->clear();
        composer->field()->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(composer->field(), QStringLiteral("hi"));
        sends.clear();
        QTest::keyClick(composer->field(), c.key, c.modifiers);
        EXPECT_EQ(sends.size(), c.sends ? 1 : 0) << c.name;
        EXPECT_EQ(composer->text(), c.text) << c.name;
    }
    auto *send = composer->findChild<QToolButton *>(QStringLiteral("sendButton"));
    ASSERT_NE(send, nullptr);
    // The tooltip is checked in English, the language loaded at the start of the test.
    EXPECT_TRUE(send->toolTip().contains(QStringLiteral("Enter"))) << send->toolTip().toStdString();
}

TEST(ComposerKeys, TheSendArrowPointsAlongTheReadingDirection)
{
    test::SavedAppLook look;
    // A new composer is built after the direction is set, so its send icon is the one chosen for
    // that direction; the icon is rendered at the button's own icon size to compare real pixels.
    const auto arrow = [](Qt::LayoutDirection direction) {
        QGuiApplication::setLayoutDirection(direction);
        ChatComposer composer;
        auto *send = composer.findChild<QToolButton *>(QStringLiteral("sendButton"));
        return send->icon().pixmap(send->iconSize()).toImage();
    };
    // Pixels whose coverage differs clearly: a glyph drawn mirrored has its edges smoothed anew, so shapes are
    // compared, not the shades of their edges.
    const auto differing = [](const QImage &a, const QImage &b) {
        // Both images go to ARGB32 so that qAlpha reads comparable coverage whatever format the
        // icons were rendered in.
        const QImage first = a.convertToFormat(QImage::Format_ARGB32);
        const QImage second = b.convertToFormat(QImage::Format_ARGB32);
        // Only alpha differences above 96 of 255 count, so edges smoothed differently do not add
        // up to a difference.
        int count = 0;
        for (int y = 0; y < first.height(); ++y) {
            for (int x = 0; x < first.width(); ++x)
                count += std::abs(qAlpha(first.pixel(x, y)) - qAlpha(second.pixel(x, y))) > 96 ? 1 : 0;
        }
        return count;
    };
    const QImage leftToRight = arrow(Qt::LeftToRight);
    const QImage rightToLeft = arrow(Qt::RightToLeft);
    ASSERT_FALSE(leftToRight.isNull());
    // The sizes must match because the second image is read at the first image's coordinates.
    ASSERT_EQ(rightToLeft.size(), leftToRight.size());
    // More than 20 differing pixels shows the arrow really changed; three or fewer against the
    // horizontally flipped left-to-right arrow allows a few stray edge pixels while the shapes
    // still match.
    const int asDrawn = differing(rightToLeft, leftToRight);
    const int asMirrored = differing(rightToLeft, leftToRight.mirrored(true, false));
    EXPECT_GT(asDrawn, 20) << "the right-to-left arrow is drawn as the left-to-right one";
    EXPECT_LE(asMirrored, 3) << "the right-to-left arrow is not the left-to-right one mirrored";
}

// Sixty messages, m1 to m60, in a 420 by 600 window, so only part of the list fits and the keys
// have to scroll it.
class MessageListKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppLocalizations::load(QStringLiteral("en"));
        list = new MessageListView(window.window.get());
        window.layout->addWidget(list, 1);
        list->setCurrentUserId(5);
        list->setMessages(range(1, 60));
        ASSERT_TRUE(window.show());
        // Rows measured in idle steps move the scroll bar: the pictures below are taken once that is done.
        ASSERT_TRUE(test::eventually([this] { return !list->isMeasuringRows(); }));
        // The list gets focus as the Tab key would give it, and the wait is needed because focus
        // arrives only once the window is active.
        list->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(test::eventually([this] { return list->hasFocus(); }));
    }

    // An empty rectangle means the row has no place in the viewport; otherwise the whole row must
    // lie vertically inside the viewport.
    bool onScreen(const QString &id)
    {
        const QRect row = list->messageRect(id);
        return !row.isEmpty() && row.top() >= 0 && row.bottom() < list->viewport()->height();
    }

    // The id's leading letter is dropped, so "m58" gives 58.
    static int number(const QString &id) { return id.mid(1).toInt(); }

    KeyboardTestWindow window { false, { 420, 600 } };
    MessageListView *list = nullptr;
};

// The steps run in order, each starting from the message the previous one left current: m60, then
// m59, m58, m59, m1, a jump of more than two, m60, and a jump back of more than two.
TEST_F(MessageListKeysTest, TheKeysMoveTheCurrentMessageAndKeepItOnScreen)
{
    // The newest message, at the bottom of the viewport, is current as the list takes the focus.
    EXPECT_EQ(list->currentMessageId(), QStringLiteral("m60"));
    const struct {
        Qt::Key key;
        std::function<bool(int before, int after)> moved;
        const char *what;
    } steps[] = {
        { Qt::Key_Up, [](int b, int a) { return a == b - 1; }, "Up: the one before" },
        { Qt::Key_Up, [](int b, int a) { return a == b - 1; }, "Up again" },
        { Qt::Key_Down, [](int b, int a) { return a == b + 1; }, "Down: the one after" },
        { Qt::Key_Home, [](int, int a) { return a == 1; }, "Home: the oldest loaded" },
        { Qt::Key_PageDown, [](int b, int a) { return a > b + 1; }, "Page Down: several on" },
        { Qt::Key_End, [](int, int a) { return a == 60; }, "End: the newest" },
        { Qt::Key_PageUp, [](int b, int a) { return a < b - 1; }, "Page Up: several back" },
    };
    for (const auto &step : steps) {
        const QString before = list->currentMessageId();
        // The row's rectangle is taken before the key, so a page step compares positions from
        // before and after any scroll it causes.
        const QRect beforeRect = list->messageRect(before);
        QTest::keyClick(list, step.key);
        const QString after = list->currentMessageId();
        EXPECT_TRUE(step.moved(number(before), number(after))) << step.what << ": " << after.toStdString();
        EXPECT_TRUE(onScreen(after)) << step.what;
        if (step.key == Qt::Key_PageUp || step.key == Qt::Key_PageDown) {
            // A page: about a viewport's height, no more.
            const QRect afterRect = list->messageRect(after);
            // The allowed distance is one viewport height plus one row height, which leaves room
            // for the row that was partly shown.
            EXPECT_LE(std::abs(afterRect.top() - beforeRect.top()), list->viewport()->height() + beforeRect.height())
                << step.what;
        }
    }
}

// Two Up presses from m60 make m58 current; each of the two keys must send exactly one request
// carrying that message.
TEST_F(MessageListKeysTest, MenuAndShiftF10OpenTheOptionsOfTheCurrentMessage)
{
    QSignalSpy options(list, &MessageListView::messageOptionsRequested);
    QTest::keyClick(list, Qt::Key_Up);
    QTest::keyClick(list, Qt::Key_Up);
    ASSERT_EQ(list->currentMessageId(), QStringLiteral("m58"));
    QTest::keyClick(list, Qt::Key_Menu);
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(options.size(), 2);
    for (const QList<QVariant> &request : options)
        EXPECT_EQ(request.at(0).value<Message>().id, QStringLiteral("m58"));
}

// The list is grabbed with and without focus, and only the pixels that change between the two
// grabs count as the ring.
TEST_F(MessageListKeysTest, TheFocusRingSurroundsTheCurrentMessageWhileTheListHasTheFocus)
{
    QTest::keyClick(list, Qt::Key_Up);
    const QString current = list->currentMessageId();
    // The row's rectangle is moved from viewport coordinates to window coordinates, and at the
    // loop below to the grabbed area's coordinates.
    const QRect row = list->messageRect(current).translated(list->viewport()->mapTo(window.window.get(), QPoint()));
    const QRect area(list->mapTo(window.window.get(), QPoint()), list->size());
    const QImage focused = window.grab(area);
    // Moving the focus to the window's first widget takes it from the list, which should remove
    // only the ring.
    window.start->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(test::eventually([this] { return !list->hasFocus(); }));
    const QImage unfocused = window.grab(area);
    int inside = 0;
    int outside = 0;
    const QRect rowInArea = row.translated(-area.topLeft());
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (focused.pixel(x, y) == unfocused.pixel(x, y))
                continue;
            (rowInArea.contains(x, y) ? inside : outside)++;
        }
    }
    EXPECT_GT(inside, 0) << "the ring is drawn on the current message";
    // Any changed pixel outside the row, a scroll bar or a neighbouring row, fails the test.
    EXPECT_EQ(outside, 0) << "and nowhere else";
}

// Under the application's style sheet, after a theme switch too, every entry keeps the height it asks for and the
// sheet keeps no more room than its rows and spacing.
TEST(OptionsSheetSize, EveryEntryHasItsHeightAndTheSheetNoMoreRoom)
{
    AppLocalizations::load(QStringLiteral("en"));
    // The same checks run once on the sheet as opened and once after the theme is applied again
    // while it is open.
    for (const bool switchTheme : { false, true }) {
        SCOPED_TRACE(switchTheme ? "after a theme switch" : "as opened");
        KeyboardTestWindow window(false, { 420, 900 });
        ASSERT_TRUE(window.show());
        Message message = numbered(7);
        ChatActions rights;
        rights.canPinMessages = true;
        rights.canDeleteMessages = true;
        ModalOverlay *overlay = showMessageOptions(window.start, message, rights, 5, {});
        ASSERT_NE(overlay, nullptr);
        if (switchTheme)
            AppTheme::apply(*qApp, true);
        // Pending events are processed so the layout and the style sheet take effect before
        // anything is measured.
        QApplication::processEvents();
        QWidget *card = overlay->findChild<QWidget *>(QStringLiteral("messageOptionsSheet"));
        ASSERT_NE(card, nullptr);
        QList<QPushButton *> entries;
        for (QPushButton *button : card->findChildren<QPushButton *>()) {
            // Only visible buttons whose names start with "option" count as entries, so hidden
            // entries and other buttons are left out.
            if (button->objectName().startsWith(QLatin1String("option")) && button->isVisible())
                entries.append(button);
        }
        // The entries are sorted by y, because findChildren returns them in no layout order.
        std::sort(entries.begin(), entries.end(), [](QPushButton *a, QPushButton *b) { return a->y() < b->y(); });
        // With the rights to pin and delete, at least five entries are expected.
        ASSERT_GE(entries.size(), 5);
        for (QPushButton *entry : entries)
            EXPECT_GE(entry->height(), 48) << entry->objectName().toStdString();
        for (int i = 1; i < entries.size(); ++i)
            EXPECT_GE(entries[i]->y() - entries[i - 1]->y(), 48) << "rows do not overlap";
        const int lastBottom = entries.last()->mapTo(card, QPoint(0, entries.last()->height())).y();
        // The room below the last row is measured in the card's coordinates and must be less than
        // one row's height.
        EXPECT_LT(card->height() - lastBottom, 48) << "room below the last row: " << card->height() - lastBottom;
        overlay->dismiss();
    }
}

// The sheet with every entry a moderator's options offer takes the height its entries need while the window has
// it, with no scroll bar; in a window too low for it, it keeps to its share of the window and its entries scroll.
TEST(OptionsSheetSize, TakesTheHeightOfItsEntriesAndScrollsOnlyWithoutRoom)
{
    AppLocalizations::load(QStringLiteral("en"));
    const struct {
        QSize window;
        bool scrolls;
    } cases[] = { { { 1280, 800 }, false }, { { 420, 900 }, false }, { { 1280, 420 }, true } };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
        KeyboardTestWindow window(false, c.window);
        ASSERT_TRUE(window.show());
        ChatActions rights;
        rights.canPinMessages = true;
        rights.canDeleteMessages = true;
        rights.canBlockUsers = true;
        rights.canRemoveUsers = true;
        ModalOverlay *overlay = showMessageOptions(window.start, numbered(7), rights, 5, {});
        ASSERT_NE(overlay, nullptr);
        QApplication::processEvents();
        QWidget *card = overlay->findChild<QWidget *>(QStringLiteral("messageOptionsSheet"));
        ASSERT_NE(card, nullptr);
        ASSERT_NE(card->findChild<QPushButton *>(QStringLiteral("optionModerate")), nullptr) << "every entry shows";
        auto *scroll = card->findChild<QScrollArea *>(QStringLiteral("messageOptionsEntries"));
        ASSERT_NE(scroll, nullptr);
        const QScrollBar *bar = scroll->verticalScrollBar();
        EXPECT_LE(card->height(), int(c.window.height() * 0.85));
        if (c.scrolls) {
            EXPECT_GT(bar->maximum(), 0) << "a window too low scrolls the entries";
            // One pixel is allowed for the rounding of the 85 percent share.
            EXPECT_GE(card->height(), int(c.window.height() * 0.85) - 1) << "with all the room it may take";
            overlay->dismiss();
            continue;
        }
        // A maximum of zero means the entries fit and the scroll area has nothing to scroll.
        EXPECT_EQ(bar->maximum(), 0) << "scrolls by " << bar->maximum() << " px with room to spare above";
        EXPECT_FALSE(bar->isVisible());
        for (QPushButton *entry : card->findChildren<QPushButton *>()) {
            if (!entry->objectName().startsWith(QLatin1String("option")))
                continue;
            // Each entry is mapped into the viewport's coordinates and must lie fully inside the
            // visible rectangle.
            const QRect shown(entry->mapTo(scroll->viewport(), QPoint(0, 0)), entry->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << entry->objectName().toStdString();
        }
        overlay->dismiss();
    }
}

} // namespace
} // namespace moxil
