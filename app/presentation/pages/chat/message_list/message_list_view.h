#pragma once

// The painted message list of one conversation: newest message at the bottom, one painted row per message
// (no widget per row). Rows near the visible area are measured at once, the others in short steps while the
// event loop is idle (until then they count with an estimate), so the scroll bar ends up exact whatever way
// the reader came.
//
// Feeding. The owner hands over the whole loaded list whenever its state holder changes, newest first as the
// state holder keeps it: setMessages(). The list is diffed by message id against what is shown: rows of
// unchanged ids keep their place and measurements, new ids are inserted, missing ids removed, changed values
// repainted. Duplicate ids keep their first (newest) copy. The per-message UI state comes from the messages
// and a few setters:
//   - send status: Message::status of own messages (sending shows a grey clock once it has lasted 500 ms,
//     failed a red mark at once; a click on the red mark emits resendRequested);
//   - own messages: setCurrentUserId() (none for a guest: then no message is own);
//   - deletion: setDeletingIds() collapses those rows over 300 ms, and expands them back when an id leaves
//     the set again (a refused delete);
//   - highlight: highlightMessage() pulses a row for 1800 ms (also done by scrollToMessage/jumpToMessage);
//   - paging: setLoadingOlder() shows a thin progress bar at the top, setLoadingNewer() a small spinner row at
//     the bottom, setHasNewer(true) tells that newer pages remain, so the list never follows the bottom.
//
// Scrolling. Visible rows never move when rows are added or measured above them (older pages, deletions,
// late measurements): the view keeps an anchor row and its offset. While the list is at its newest end
// (within 80 pixels, isAtBottom()) and no newer page remains, new messages pull it down; otherwise new rows
// leave the visible ones where they are. olderMessagesNeeded() is emitted on a scroll step that ends within
// 300 pixels of the oldest loaded row, newerMessagesNeeded() on one that ends within 80 pixels of the newest;
// both are emitted on every such step (the state holder ignores repeats while a page is loading).
//
// Jumping. scrollToMessage() scrolls a loaded message into view (animated) and highlights it; it returns false
// when the message is not loaded, so the owner can load a window around it and call jumpToMessage() once the
// window is shown: that jumps to an estimated position at once, measures the rows around the target and
// centres it exactly, then highlights it.
//
// Input. A click on a reaction chip, a reply quote, a sender label or avatar (only senders with a username),
// the red failure mark or a notice's "Open" button emits the matching signal; a right click or a long press
// (500 ms without moving) on a bubble emits messageOptionsRequested with the row's rectangle in global
// coordinates. System notices have no options, avatar, time or reactions. Text is plain: no links are
// detected.
//
// Keys. While the list has the focus one message is current (at first the newest one at the bottom of the
// viewport; a click makes the clicked one current) and the focus ring surrounds it. Up and Down move it by one
// message, Page Up and Page Down by a viewport's height, Home and End to the oldest and newest loaded message,
// scrolling it into view; the context-menu key and Shift+F10 emit messageOptionsRequested for it.
//
// Object names: "messageListView" (this), "scrollToBottomButton" (the floating button, shown while not at
// the bottom), "cachedEventMap" (the map previews of system notices, children of the viewport).

#include "domain/entities/message.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QRect>
#include <QSet>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QToolButton;

namespace moxil {

class MessageListModel;

class MessageListView : public QAbstractScrollArea {
    Q_OBJECT

public:
    static constexpr int bottomThreshold = 80; // pixels from the newest end that still count as "at bottom"
    static constexpr int topThreshold = 300; // pixels from the oldest loaded row that ask for older ones
    static constexpr int highlightMs = 1800;
    static constexpr int collapseMs = 300;
    static constexpr int clockDelayMs = 500;
    static constexpr int longPressMs = 500;

    enum class Alignment { top, center, bottom };

    explicit MessageListView(QWidget *parent = nullptr);
    ~MessageListView() override;

    // --- feeding ---
    // The loaded messages, newest first; diffed by id against the shown list.
    void setMessages(const QList<Message> &newestFirst);
    MessageListModel *model() const;
    int messageCount() const;
    bool containsMessage(const QString &messageId) const;

    void setCurrentUserId(std::optional<std::int64_t> userId);
    std::optional<std::int64_t> currentUserId() const { return m_currentUserId; }
    void setDeletingIds(const QSet<QString> &ids);
    void setLoadingOlder(bool loading);
    void setLoadingNewer(bool loading);
    void setHasNewer(bool hasNewer);
    // The chat key the map previews of system notices open (the chat id text, else the route's chat key).
    void setChatIdForNavigation(const QString &chatKey);

    // True while rows away from the viewport are still being measured (the scroll bar's range still moves).
    bool isMeasuringRows() const;

    // --- scrolling ---
    bool isAtBottom() const { return m_atBottom; }
    // Pixels between the bottom of the viewport and the newest end (0 at the bottom).
    int distanceFromBottom() const;
    // Animates to the newest end (300 ms), or jumps there at once.
    void scrollToBottom(bool animated = true);
    // Scrolls a loaded message into view (400 ms) and highlights it; false when the message is not loaded.
    bool scrollToMessage(const QString &messageId, Alignment alignment = Alignment::center, bool highlight = true);
    // After a jump load: estimated position at once, then the exact centre, then the highlight. False when the
    // message is not loaded.
    bool jumpToMessage(const QString &messageId);
    void highlightMessage(const QString &messageId);
    // The message the keys act on; empty before the list had the focus or once that message left.
    QString currentMessageId() const;
    QString highlightedMessageId() const { return m_highlightedId; }
    // The message's row in viewport coordinates (empty when the message is not loaded). Measures the row.
    QRect messageRect(const QString &messageId);
    // Parts of a message's row in viewport coordinates (empty when absent); for placing a popup next to a
    // bubble, and for tests.
    QRect bubbleRect(const QString &messageId);
    QRect reactionChipRect(const QString &messageId, const QString &emoji);
    QRect replyQuoteRect(const QString &messageId);
    QRect avatarRect(const QString &messageId);
    QRect senderLabelRect(const QString &messageId);
    QRect failedMarkRect(const QString &messageId);
    QRect openPointButtonRect(const QString &messageId);
    QRect mapPreviewRect(const QString &messageId);

    // The emoji flying up over the window when the user adds a reaction (850 ms, input passes through).
    void showReactionBurst(const QString &emoji);

    // Tests and benchmarks: the time source of the animations and of the send-status clock, in milliseconds
    // (monotonic); the default is a QElapsedTimer. The wall clock of the time labels ("today" and so on).
    void setMonotonicClock(std::function<std::int64_t()> clock);
    void setWallClock(std::function<DateTime()> clock);
    // Tests: finish running animations at once (scrolls land, highlights end, collapses complete).
    void finishAnimations();

signals:
    void olderMessagesNeeded();
    void newerMessagesNeeded();
    void atBottomChanged(bool atBottom);

    void reactionClicked(const moxil::Message &message, const QString &emoji);
    void replyQuoteClicked(const moxil::Message &message, const QString &author, const QString &quotedText);
    void messageOptionsRequested(const moxil::Message &message, const QRect &globalRowRect);
    void userProfileRequested(const moxil::MessageSender &sender);
    void resendRequested(const moxil::Message &message);
    // The "Open" button of a system notice that names a point.
    void openPointRequested(const QString &pointId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void paintCurrentRing(QPainter &painter);

    struct Private;
    std::unique_ptr<Private> d;

    std::optional<std::int64_t> m_currentUserId;
    QString m_highlightedId;
    bool m_atBottom = true;
    QToolButton *m_toBottomButton = nullptr;

    friend struct Private;
};

} // namespace moxil
