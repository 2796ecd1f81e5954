// MessageListView's motion: the edges that ask for more pages, the animations (scrolls, highlight, delete
// collapse), the send-status clock and the map previews of system notices.

#include "presentation/pages/chat/message_list/message_list_view_p.h"

#include "domain/entities/system_event_data.h"
#include "presentation/widgets/map_preview/cached_event_map_widget.h"

#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace moxil {

using namespace message_list_detail;

// The highlight strength over normalized time t: it rises over the first 20%, holds at 1 until
// 60%, then falls. For example t 0.1 gives 0.5 and t 0.8 gives 0.5. Outside 0 to 1 it is 0.
qreal message_list_detail::highlightAt(qreal t)
{
    if (t <= 0 || t >= 1)
        return 0;
    if (t < 0.2)
        return t / 0.2;
    if (t < 0.6)
        return 1;
    return (1 - t) / 0.4;
}

void MessageListView::Private::updateAtBottom()
{
    // The list counts as at the bottom within bottomThreshold pixels of the end. The signal goes
    // out only when this changes.
    const bool atBottom = maxScroll() - scrollValue() <= bottomThreshold;
    if (q->m_toBottomButton)
        q->m_toBottomButton->setVisible(!atBottom);
    if (atBottom != q->m_atBottom) {
        q->m_atBottom = atBottom;
        emit q->atBottomChanged(atBottom);
    }
}

// Edge signals go out after the current delivery, so a listener that feeds the list synchronously never
// re-enters a list that is still updating.
void MessageListView::Private::queueEdgeCheck()
{
    // The flag merges several calls made before the event loop runs into a single check.
    if (edgeCheckQueued)
        return;
    edgeCheckQueued = true;
    QMetaObject::invokeMethod(
        q,
        [this] {
            edgeCheckQueued = false;
            if (count() == 0)
                return;
            const qint64 value = scrollValue();
            if (maxScroll() - value <= bottomThreshold)
                emit q->newerMessagesNeeded();
            if (value <= topThreshold)
                emit q->olderMessagesNeeded();
        },
        Qt::QueuedConnection);
}

bool MessageListView::Private::animating() const
{
    // The tick runs while a scroll animation, a highlight or a loading spinner is active, or while
    // a collapse is still moving.
    if (scrollAnimation || !q->m_highlightedId.isEmpty() || loadingNewer || loadingOlder)
        return true;
    for (const Collapse &c : collapses)
        if (c.from != c.to && now() - c.start < collapseMs)
            return true;
    return false;
}

void MessageListView::Private::startTicking()
{
    if (!tick.isActive() && animating())
        tick.start();
}

qint64 MessageListView::Private::targetValueFor(const ScrollAnimation &a)
{
    // An empty target id means the newest end. A target no longer shown keeps the current
    // position.
    if (a.targetId.isEmpty())
        return maxScroll();
    const int i = model->rowOf(a.targetId);
    if (i < 0)
        return scrollValue();
    measure(i);
    const qint64 rowTop = top(i) - paintOffset();
    const qint64 h = effectiveHeight(i);
    const qint64 v = viewportHeight();
    switch (a.alignment) {
    case Alignment::top:
        return rowTop;
    case Alignment::bottom:
        return rowTop + h - v;
    case Alignment::center:
        break;
    }
    // Centring example: rowTop 1000, height 200 and a 600-pixel viewport give 1000 + 100 - 300 =
    // 800.
    return rowTop + h / 2 - v / 2;
}

void MessageListView::Private::stepScrollAnimation(bool finish)
{
    if (!scrollAnimation)
        return;
    ScrollAnimation &a = *scrollAnimation;
    // `finish`, or a duration of zero or less, jumps straight to the end.
    const qreal t = finish || a.duration <= 0 ? 1.0 : std::clamp(qreal(now() - a.start) / a.duration, 0.0, 1.0);
    // Measure the target's neighbourhood, so the landing spot is exact.
    const qint64 target = targetValueFor(a);
    const qint64 value = a.from + qint64(std::round((target - a.from) * a.curve.valueForProgress(t)));
    applyScroll(value);
    captureAnchor();
    // At the end the rows are measured again and the scroll lands on the target once more, since
    // the final measurement may move it. The id and the highlight flag are copied because reset()
    // destroys the animation.
    if (t >= 1) {
        relayout();
        applyScroll(targetValueFor(a));
        captureAnchor();
        const QString id = a.targetId;
        const bool highlight = a.highlight;
        scrollAnimation.reset();
        if (highlight && !id.isEmpty())
            q->highlightMessage(id);
    }
}

void MessageListView::Private::onTick(bool finish)
{
    stepScrollAnimation(finish);
    if (!q->m_highlightedId.isEmpty() && now() - highlightStart >= highlightMs)
        q->m_highlightedId.clear();
    bool heightsMoving = false;
    for (auto it = collapses.begin(); it != collapses.end();) {
        // `finish` backdates each collapse so that it completes on this tick.
        if (finish)
            it->start = now() - collapseMs;
        const bool done = now() - it->start >= collapseMs * std::abs(it->to - it->from);
        if (!done)
            heightsMoving = true;
        // A finished collapse that ended fully shown is dropped, and its row takes its full height
        // again. One that ended folded keeps its end value.
        if (done && it->to >= 1) {
            it = collapses.erase(it);
            heightsMoving = true;
            continue;
        }
        if (done && it->from != it->to) {
            it->from = it->to;
            heightsMoving = true;
        }
        ++it;
    }
    if (heightsMoving)
        topsValid = std::min(topsValid, 1);
    relayout();
    if (!animating())
        tick.stop();
}

void MessageListView::Private::scheduleStatusTimer()
{
    const auto next = statusClock.nextChangeAt(now());
    if (!next) {
        statusTimer.stop();
        return;
    }
    // Waits at least 1 ms, so a change that is already due still goes through the timer.
    statusTimer.start(int(std::max<std::int64_t>(1, *next - now())));
}

void MessageListView::Private::observeStatus(int i)
{
    const Message &m = model->at(i);
    // Only the user's own messages are tracked by the status clock; others are removed from it.
    if (isOwn(m))
        statusClock.observe(m.id, m.status, now());
    else
        statusClock.forget(m.id);
}

// The map previews of system notices: widgets over the viewport for the notices near it.
void MessageListView::Private::placeMaps()
{
    QSet<QString> wanted;
    if (count() > 0 && layoutWidth > 0) {
        const qint64 offset = paintOffset() - scrollValue();
        // kMapMargin extends the range past the viewport, so widgets exist before their notices
        // scroll in.
        const int first = rowAt(std::max<qint64>(0, scrollValue() - paintOffset() - kMapMargin));
        const int last = rowAt(scrollValue() - paintOffset() + viewportHeight() + kMapMargin);
        for (int i = first; i <= last; ++i) {
            const Message &m = model->at(i);
            if (m.type != MessageType::system)
                continue;
            const MessageRowLayout &row = measure(i);
            if (row.mapRect.isNull())
                continue;
            wanted.insert(m.id);
            QPointer<CachedEventMapWidget> &widget = maps[m.id];
            const bool dark = currentStyle().colors.dark;
            if (!widget) {
                const auto payload = SystemEventData::tryParse(m.metadata);
                // When parsing fails, an empty entry is left in maps; the sweep below erases it.
                if (!payload)
                    continue;
                widget = new CachedEventMapWidget(
                    *payload, m.chatId, m.id, chatKey.isEmpty() ? m.chatId : chatKey, dark, q->viewport());
            } else if (widget->isDark() != dark) {
                widget->setIsDark(dark);
            }
            const qreal collapse = collapseValue(m.id);
            const QRect rect = row.mapRect.toRect().translated(0, int(top(i) + offset));
            widget->move(rect.topLeft());
            // A map is shown only when its notice is fully expanded and the map overlaps the
            // viewport.
            widget->setVisible(collapse >= 1 && rect.bottom() >= 0 && rect.top() < viewportHeight());
        }
    }
    for (auto it = maps.begin(); it != maps.end();) {
        // Deletes the widgets of notices no longer in range, and erases entries whose widget is
        // gone.
        if (!wanted.contains(it.key()) || !it.value()) {
            if (it.value())
                it.value()->deleteLater();
            it = maps.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace moxil
