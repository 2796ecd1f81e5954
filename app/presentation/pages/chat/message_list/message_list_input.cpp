// MessageListView's input: what a point of the viewport hits, the rows' parts for popups and tests, the
// current message the keys act on, and the mouse, key and tooltip handlers.

#include "presentation/pages/chat/message_list/message_list_view_p.h"

#include "core/theme/focus_ring.h"
#include "generated/l10n/app_localizations.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionViewItem>
#include <QToolTip>

#include <algorithm>

namespace moxil {

using namespace message_list_detail;

// Turns a viewport point into content y by adding the scroll value and taking off the paint
// offset, then finds the row by its top. Outside every row it returns an empty Hit. A row still
// collapsing, with a collapse value below 1, gives the row but no part, so its parts cannot be
// clicked. measureAnchored puts the scroll back on the anchor when measuring changes the row's
// height, so a hover never shifts the rows on screen.
MessageListView::Private::Hit MessageListView::Private::hitAt(const QPoint &pos)
{
    if (count() == 0)
        return {};
    const qint64 y = qint64(pos.y()) + scrollValue() - paintOffset();
    if (y < 0 || y >= rowsHeight())
        return {};
    const int i = rowAt(y);
    if (collapseValue(model->at(i).id) < 1)
        return { i, {} };
    const MessageRowLayout &row = measureAnchored(i);
    return { i, row.hitTest(QPointF(pos.x(), y - top(i))) };
}

QRect MessageListView::Private::globalRowRect(int i)
{
    // The full row at viewport width, moved into screen coordinates for the options popup.
    const QRect local(0, int(top(i) + paintOffset() - scrollValue()), q->viewport()->width(), effectiveHeight(i));
    return QRect(q->viewport()->mapToGlobal(local.topLeft()), local.size());
}

// Gives a part of a row, picked by `part`, in viewport coordinates. It returns an empty rect when
// the id is not shown, when no width has been laid out yet, or when the row has no such part.
QRect MessageListView::Private::partRect(
    const QString &id, const std::function<QRectF(const MessageRowLayout &)> &part)
{
    const int i = model->rowOf(id);
    if (i < 0 || layoutWidth <= 0)
        return {};
    const QRectF rect = part(measureAnchored(i));
    if (rect.isNull() || rect.isEmpty())
        return {};
    return rect.translated(0, qreal(top(i) + paintOffset() - scrollValue())).toAlignedRect();
}

void MessageListView::Private::requestOptions(int i)
{
    // System notices and indexes outside the rows open no options.
    if (i < 0 || i >= count() || model->at(i).type == MessageType::system)
        return;
    emit q->messageOptionsRequested(model->at(i), globalRowRect(i));
}

int MessageListView::Private::currentRow() const
{
    // The current message is held by id, so it follows its row through insertions and removals; it
    // gives -1 once that id is gone.
    return currentId.isEmpty() ? -1 : model->rowOf(currentId);
}

void MessageListView::Private::ensureCurrent()
{
    if (currentRow() >= 0 || count() == 0)
        return;
    // Where the reading stands: the newest message at the bottom of the viewport.
    const qint64 bottom = scrollValue() - paintOffset() + viewportHeight() - 1;
    currentId = model->at(rowAt(std::max<qint64>(0, bottom))).id;
    q->viewport()->update();
}

void MessageListView::Private::makeCurrent(int i)
{
    if (i < 0 || i >= count())
        return;
    currentId = model->at(i).id;
    // A running scroll animation would fight the move, so it is dropped first.
    scrollAnimation.reset();
    // Into view with as small a scroll as it takes; measuring the rows it passes may move it, so look again.
    for (int pass = 0; pass < 3; ++pass) {
        measureAnchored(i);
        const qint64 value = scrollValue();
        const qint64 y = top(i) + paintOffset() - value;
        const qint64 h = effectiveHeight(i);
        qint64 target = value;
        // A row above the viewport, or taller than it, is aligned to the top. Example: scroll 500
        // and y -30 give 470. A row that sticks out below is aligned to the bottom: y 580, h 60
        // and a 600-pixel viewport give 500 + 40 = 540.
        if (y < 0 || h > viewportHeight())
            target = value + y;
        else if (y + h > viewportHeight())
            target = value + y + h - viewportHeight();
        if (target == value)
            break;
        applyScroll(target);
        captureAnchor();
        relayout();
    }
    queueEdgeCheck();
    q->viewport()->update();
}

// Returns -1 for a key it does not handle, or for an empty list. ensureCurrent leaves i at 0 or
// more because the list is not empty. Up and Down stop at the first and last rows.
int MessageListView::Private::rowForKey(int key)
{
    const int n = count();
    if (n == 0)
        return -1;
    ensureCurrent();
    const int i = currentRow();
    switch (key) {
    case Qt::Key_Up:
        return std::max(0, i - 1);
    case Qt::Key_Down:
        return std::min(n - 1, i + 1);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return n - 1;
    case Qt::Key_PageUp: {
        // The message a viewport's height above, and at least the one before.
        const int to = rowAt(std::max<qint64>(0, top(i) - viewportHeight()));
        return to < i ? to : std::max(0, i - 1);
    }
    case Qt::Key_PageDown: {
        // rowAt clamps, so a target past the last row gives n - 1.
        const int to = rowAt(top(i) + viewportHeight());
        return to > i ? to : std::min(n - 1, i + 1);
    }
    default:
        return -1;
    }
}

QRect MessageListView::Private::currentRingRect()
{
    const int i = currentRow();
    // The ring shows only while the list has the focus, and not on a row that is collapsing.
    if (!q->hasFocus() || i < 0 || layoutWidth <= 0 || collapseValue(currentId) < 1)
        return {};
    const MessageRowLayout &row = measure(i);
    // Around the bubble, or the whole row for a notice without one.
    QRectF box = row.bubbleRect.isEmpty() ? QRectF(0, 0, q->viewport()->width(), effectiveHeight(i))
                                          : row.bubbleRect.adjusted(-4, -4, 4, 4);
    box.translate(0, qreal(top(i) + paintOffset() - scrollValue()));
    // Clipped to the viewport shrunk by one pixel on each side, so the ring is drawn inside the
    // edge.
    return box.toAlignedRect().intersected(q->viewport()->rect().adjusted(1, 1, -1, -1));
}

QString MessageListView::currentMessageId() const
{
    return d->currentRow() >= 0 ? d->currentId : QString();
}

void MessageListView::paintCurrentRing(QPainter &painter)
{
    const QRect ring = d->currentRingRect();
    if (ring.isEmpty())
        return;
    QStyleOptionViewItem option;
    option.rect = ring;
    // paintRowFocus draws the ring from a style option marked as focused.
    option.state = QStyle::State_HasFocus;
    paintRowFocus(&painter, option);
}
void MessageListView::mousePressEvent(QMouseEvent *event)
{
    // The press is recorded so the release can check it is still on the same target. Only a press
    // on a part moves the current message. The long-press timer runs only for a left press on a
    // bubble or on the row itself.
    const Private::Hit hit = d->hitAt(event->position().toPoint());
    if (hit.row >= 0 && hit.hit.hit != MessageRowLayout::Hit::none) {
        d->currentId = d->model->at(hit.row).id; // the keys go on from the message clicked
        viewport()->update();
    }
    d->pressRow = hit.row;
    d->pressHit = hit.hit;
    d->pressPos = event->position().toPoint();
    d->pressMoved = false;
    d->longPressFired = false;
    if (event->button() == Qt::LeftButton && hit.row >= 0
        && (hit.hit.hit == MessageRowLayout::Hit::bubble || hit.hit.hit == MessageRowLayout::Hit::row))
        d->longPress.start();
    event->accept();
}

void MessageListView::mouseMoveEvent(QMouseEvent *event)
{
    // A move of more than 8 pixels (Manhattan) since the press turns the gesture into a drag, so
    // the release no longer counts as a tap.
    if ((event->position().toPoint() - d->pressPos).manhattanLength() > 8)
        d->pressMoved = true;
    // The cursor is updated only while no button is down. It shows a pointing hand over the parts
    // that act on release, with the failed mark counting only while the status clock shows it as
    // failed.
    if (event->buttons() == Qt::NoButton) {
        const Private::Hit hit = d->hitAt(event->position().toPoint());
        using H = MessageRowLayout::Hit;
        bool pointing = false;
        if (hit.row >= 0) {
            const MessageRowLayout &row = d->measure(hit.row);
            pointing = hit.hit.hit == H::chip || hit.hit.hit == H::quote || hit.hit.hit == H::openPoint
                || (hit.hit.hit == H::sender && row.senderTappable) || (hit.hit.hit == H::avatar && row.avatarTappable)
                || (hit.hit.hit == H::failedMark
                    && d->statusClock.mark(d->model->at(hit.row).id, d->now()) == SendStatusMark::failed);
        }
        viewport()->setCursor(pointing ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void MessageListView::mouseReleaseEvent(QMouseEvent *event)
{
    d->longPress.stop();
    const Private::Hit hit = d->hitAt(event->position().toPoint());
    // A tap needs the same row, part and chip at press and release, the left button, no drag and
    // no long press that already fired. pressRow is cleared on both paths.
    const bool sameTarget
        = hit.row == d->pressRow && hit.hit.hit == d->pressHit.hit && hit.hit.chip == d->pressHit.chip;
    if (event->button() != Qt::LeftButton || d->longPressFired || d->pressMoved || !sameTarget || hit.row < 0) {
        d->pressRow = -1;
        return;
    }
    d->pressRow = -1;
    const Message message = d->model->at(hit.row);
    const MessageRowLayout &row = d->measure(hit.row);
    using H = MessageRowLayout::Hit;
    switch (hit.hit.hit) {
    case H::chip:
        // The chip index is checked against the row's chips because the layout may have changed
        // since the press.
        if (hit.hit.chip >= 0 && hit.hit.chip < row.chips.size())
            emit reactionClicked(message, row.chips.at(hit.hit.chip).emoji);
        break;
    case H::quote:
        emit replyQuoteClicked(message, row.quoteAuthorRaw, row.quotedText);
        break;
    case H::sender:
        if (row.senderTappable && message.sender)
            emit userProfileRequested(*message.sender);
        break;
    case H::avatar:
        if (row.avatarTappable && message.sender)
            emit userProfileRequested(*message.sender);
        break;
    case H::failedMark:
        if (message.status == MessageStatus::failed)
            emit resendRequested(message);
        break;
    case H::openPoint:
        if (!row.pointId.isEmpty())
            emit openPointRequested(row.pointId);
        break;
    default:
        break;
    }
}

void MessageListView::contextMenuEvent(QContextMenuEvent *event)
{
    int rowIndex = -1;
    // The keyboard menu opens the current message. A click opens the row under the pointer only
    // when it lands on a part; otherwise rowIndex stays -1 and requestOptions ignores it.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        d->ensureCurrent();
        rowIndex = d->currentRow();
    } else {
        const Private::Hit hit = d->hitAt(event->pos()); // viewport coordinates
        if (hit.hit.hit != MessageRowLayout::Hit::none)
            rowIndex = hit.row;
    }
    // Stops the long-press timer so it cannot ask for the options a second time.
    d->longPress.stop();
    d->pressRow = -1;
    d->requestOptions(rowIndex);
    event->accept();
}

namespace {

// The context-menu key and Shift+F10 open the options of the current message.
bool opensOptions(const QKeyEvent *event)
{
    // The keypad flag is taken off so keypad keys count the same as the main keys.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

} // namespace

void MessageListView::keyPressEvent(QKeyEvent *event)
{
    if (opensOptions(event)) {
        d->longPress.stop();
        d->ensureCurrent();
        d->requestOptions(d->currentRow());
        event->accept();
        return;
    }
    // Keys move the current message only when no modifier is held besides the keypad flag. Any
    // other key goes to the base class.
    const int row = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier ? d->rowForKey(event->key()) : -1;
    if (row < 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    d->makeCurrent(row);
    event->accept();
}

bool MessageListView::event(QEvent *event)
{
    // The message's keys win over window shortcuts while the list has the focus.
    if (event->type() == QEvent::ShortcutOverride && opensOptions(static_cast<QKeyEvent *>(event))) {
        // Accepting the override hands the key back as a key press, which keyPressEvent then
        // handles.
        event->accept();
        return true;
    }
    return QAbstractScrollArea::event(event);
}

void MessageListView::focusInEvent(QFocusEvent *event)
{
    // A current message is chosen when focus arrives, so the ring has something to mark. The
    // repaint draws the ring.
    d->ensureCurrent();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void MessageListView::focusOutEvent(QFocusEvent *event)
{
    // Repaints so the ring, which needs the focus, goes away.
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

bool MessageListView::viewportEvent(QEvent *event)
{
    // Tooltips come only from the failed mark: "not sent, resend" or "sending", depending on the
    // clock's mark. Elsewhere the tooltip is hidden. The event is always taken, so the base class
    // shows nothing else.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Private::Hit hit = d->hitAt(help->pos());
        QString tip;
        if (hit.row >= 0 && hit.hit.hit == MessageRowLayout::Hit::failedMark) {
            const SendStatusMark mark = d->statusClock.mark(d->model->at(hit.row).id, d->now());
            if (mark == SendStatusMark::failed)
                tip = AppLocalizations::of().messageListNotSentResend();
            else if (mark == SendStatusMark::clock)
                tip = AppLocalizations::of().messageListSending();
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace moxil
