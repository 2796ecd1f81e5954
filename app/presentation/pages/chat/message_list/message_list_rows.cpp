// MessageListView's rows: measuring, the prefix sums of their tops, the scroll anchor and the background
// measuring of the rows away from the viewport.

#include "presentation/pages/chat/message_list/message_list_view_p.h"

#include "core/theme/app_theme.h"
#include "generated/l10n/app_localizations.h"

#include <QDateTime>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace moxil {

using namespace message_list_detail;

const MessageRowStyle &MessageListView::Private::currentStyle()
{
    if (!styleValid) {
        style = MessageRowStyle::make(q->font(), AppTheme::current(), q->layoutDirection());
        styleValid = true;
    }
    return style;
}

// The rows go back to their estimates at the current width, as a list built afresh starts, so the rows
// measured next (those near the viewport) give the same content height, and scroll bar, as a fresh start
// would.
void MessageListView::Private::invalidateAllLayouts()
{
    const qreal width = std::max(1, layoutWidth);
    for (int i = 0; i < int(rows.size()); ++i) {
        Row &row = rows[i];
        row.layout.reset();
        row.measured = false;
        row.height = int(MessageRowLayout::estimateHeight(model->at(i), width));
    }
    topsValid = 0;
    layoutDate = QDate(); // taken again by the next measurement
    painter.clearCache();
    restartMeasuring();
}

void MessageListView::Private::invalidateRow(int i)
{
    if (i < 0 || i >= int(rows.size()))
        return;
    rows[i].layout.reset();
    rows[i].measured = false;
    // A pass that already went by this row comes round once more.
    if (i > measureCursor)
        restartMeasuring();
}

bool MessageListView::Private::isOwn(const Message &message) const
{
    return q->m_currentUserId && message.senderId == *q->m_currentUserId;
}

RunFlags MessageListView::Private::runOf(int i) const
{
    const Message &m = model->at(i);
    const Message *older = i > 0 ? &model->at(i - 1) : nullptr;
    const Message *newer = i + 1 < count() ? &model->at(i + 1) : nullptr;
    return runFlags(m, newer, older);
}

qreal MessageListView::Private::collapseValue(const QString &id) const
{
    const auto it = collapses.constFind(id);
    if (it == collapses.cend())
        return 1;
    const qreal span = std::abs(it->to - it->from);
    if (span <= 0)
        return it->to;
    const qreal t = std::clamp(qreal(now() - it->start) / (collapseMs * span), 0.0, 1.0);
    return it->from + (it->to - it->from) * t;
}

int MessageListView::Private::effectiveHeight(int i) const
{
    const int h = rows[i].height;
    if (collapses.isEmpty())
        return h;
    const qreal v = collapseValue(model->at(i).id);
    return v >= 1 ? h : int(std::round(h * v));
}

QDate MessageListView::Private::today() const
{
    return QDateTime::fromMSecsSinceEpoch(wall().toMillis(), Qt::LocalTime).date();
}

const MessageRowLayout &MessageListView::Private::measure(int i)
{
    Row &row = rows[i];
    if (!row.layout) {
        if (!layoutDate.isValid())
            layoutDate = today();
        const Message &message = model->at(i);
        const AppLocalizations l10n = AppLocalizations::of();
        row.layout = std::make_shared<MessageRowLayout>(MessageRowLayout::build(
            message, runOf(i), isOwn(message), q->m_currentUserId, layoutWidth, currentStyle(), wall(), l10n));
        const int h = int(std::ceil(row.layout->height));
        if (!row.measured || h != row.height) {
            row.height = h;
            topsValid = std::min(topsValid, i + 1);
        }
        row.measured = true;
    }
    return *row.layout;
}

const MessageRowLayout &MessageListView::Private::measureAnchored(int i)
{
    if (!rows[i].measured) {
        measure(i);
        applyScroll(anchoredValue());
    }
    return measure(i);
}

qint64 MessageListView::Private::top(int i)
{
    const int n = count();
    if (int(tops.size()) != n + 1) {
        tops.resize(n + 1);
        topsValid = std::min(topsValid, n);
    }
    if (topsValid == 0) {
        tops[0] = 0;
        topsValid = 1;
    }
    for (int k = topsValid; k <= i; ++k)
        tops[k] = tops[k - 1] + effectiveHeight(k - 1);
    topsValid = std::max(topsValid, i + 1);
    return tops[i];
}

int MessageListView::Private::spinnerHeight() const
{
    return loadingNewer ? int(MessageRowLayout::spinner(0).height) : 0;
}

int MessageListView::Private::viewportHeight() const
{
    return q->viewport()->height();
}

int MessageListView::Private::rowAt(qint64 y)
{
    const int n = count();
    if (n == 0)
        return -1;
    top(n);
    auto it = std::upper_bound(tops.begin(), tops.begin() + n + 1, y);
    int i = int(it - tops.begin()) - 1;
    return std::clamp(i, 0, n - 1);
}

qint64 MessageListView::Private::scrollValue() const
{
    return q->verticalScrollBar()->value();
}

void MessageListView::Private::captureAnchor()
{
    const qint64 value = scrollValue();
    // With newer pages still to load, the bottom is not the newest end: rows arriving there stay below.
    pinnedBottom = value >= maxScroll() && !hasNewer;
    const int i = rowAt(value);
    if (i < 0) {
        anchorId.clear();
        return;
    }
    anchorId = model->at(i).id;
    anchorOffset = value - top(i);
}

qint64 MessageListView::Private::anchoredValue()
{
    if (pinnedBottom)
        return maxScroll();
    const int i = anchorId.isEmpty() ? -1 : model->rowOf(anchorId);
    if (i < 0)
        return std::clamp<qint64>(scrollValue(), 0, maxScroll());
    return std::clamp<qint64>(top(i) + anchorOffset, 0, maxScroll());
}

void MessageListView::Private::applyScroll(qint64 value)
{
    QScrollBar *bar = q->verticalScrollBar();
    settingScroll = true;
    const qint64 max = maxScroll();
    bar->setRange(0, int(std::min<qint64>(max, INT_MAX)));
    bar->setPageStep(std::max(1, viewportHeight()));
    bar->setSingleStep(40);
    bar->setValue(int(std::clamp<qint64>(value, 0, max)));
    settingScroll = false;
}

// Measures the rows in and near the viewport and puts the scroll position back on the anchor; repeats while
// measuring moved the rows (estimates replaced by real heights).
void MessageListView::Private::relayout()
{
    if (layoutWidth <= 0)
        return;
    for (int pass = 0; pass < 4; ++pass) {
        applyScroll(anchoredValue());
        bool changed = false;
        if (count() > 0) {
            const qint64 value = scrollValue() - paintOffset();
            const int first = rowAt(std::max<qint64>(0, value - kMeasureMargin));
            const int last = rowAt(value + viewportHeight() + kMeasureMargin);
            for (int i = first; i <= last; ++i) {
                if (!rows[i].measured) {
                    measure(i);
                    changed = true;
                }
            }
        }
        if (!changed)
            break;
    }
    applyScroll(anchoredValue());
    dropFarLayouts();
    updateAtBottom();
    placeMaps();
    q->viewport()->update();
    if (measureCursor >= 0 && !measureLater.isActive())
        measureLater.start();
}

void MessageListView::Private::restartMeasuring()
{
    measureCursor = count() - 1;
}

// One step of measuring the rows away from the viewport, newest first, for a few milliseconds: once all are
// measured the scroll bar is exact, and it no longer depends on which rows the reader happened to pass. The
// step goes on where the last one stopped; the rows on screen stay where they are (the anchor holds them), and
// rows far from them keep only their height.
void MessageListView::Private::measureStep()
{
    if (layoutWidth <= 0)
        return;
    measureCursor = std::min(measureCursor, count() - 1);
    const int first = rowAt(scrollValue());
    QElapsedTimer budget;
    budget.start();
    for (; measureCursor >= 0 && budget.elapsed() < kMeasureStepMs; --measureCursor) {
        Row &row = rows[measureCursor];
        if (row.measured)
            continue;
        measure(measureCursor);
        if (std::abs(measureCursor - first) > kKeepLayouts)
            row.layout.reset(); // the height stays measured
    }
    applyScroll(anchoredValue());
    updateAtBottom();
    placeMaps();
    q->viewport()->update();
    if (measureCursor >= 0)
        measureLater.start();
}

void MessageListView::Private::dropFarLayouts()
{
    const int n = count();
    if (n <= 2 * kKeepLayouts)
        return;
    const int first = rowAt(scrollValue());
    const int lo = first - kKeepLayouts;
    const int hi = first + kKeepLayouts;
    for (int i = 0; i < n; ++i)
        if ((i < lo || i > hi) && rows[i].layout)
            rows[i].layout.reset(); // the height stays measured
}

} // namespace moxil
