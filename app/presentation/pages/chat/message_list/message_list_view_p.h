#pragma once

// The inner state of MessageListView: per-row heights and layouts, the prefix sums of the row tops, the
// scroll anchor, the animations and the map previews of system notices. Only message_list_view.cpp uses it.

#include "presentation/pages/chat/message_list/message_list_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "domain/entities/system_event_data.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "presentation/pages/chat/message_list/message_list_model.h"
#include "presentation/pages/chat/message_list/message_row_layout.h"
#include "presentation/pages/chat/message_list/message_row_painter.h"
#include "presentation/pages/chat/message_list/message_row_style.h"
#include "presentation/pages/chat/message_list/reaction_burst.h"
#include "presentation/pages/chat/message_list/send_status_clock.h"
#include "presentation/widgets/map_preview/cached_event_map_widget.h"

#include <QDateTime>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace moxil {

namespace message_list_detail {

constexpr int kMeasureMargin = 1000; // pixels measured beyond the viewport on either side
constexpr int kKeepLayouts = 400; // rows whose layouts are kept around the visible ones
constexpr int kMapMargin = 600; // map previews live this far beyond the viewport
constexpr int kScrollToMessageMs = 400;
constexpr int kScrollToBottomMs = 300;
constexpr int kCentreMs = 300;
constexpr int kTickMs = 16;
constexpr int kMeasureStepMs = 4; // the time one background measuring step may take before it yields

inline qreal highlightAt(qreal t)
{
    if (t <= 0 || t >= 1)
        return 0;
    if (t < 0.2)
        return t / 0.2;
    if (t < 0.6)
        return 1;
    return (1 - t) / 0.4;
}

} // namespace message_list_detail

using namespace message_list_detail;

struct MessageListView::Private {
    struct Row {
        int height = 0; // measured, or estimated while layout is null
        bool measured = false;
        std::shared_ptr<MessageRowLayout> layout;
    };
    struct Collapse {
        qreal from = 1;
        qreal to = 1;
        std::int64_t start = 0;
    };
    struct ScrollAnimation {
        QString targetId; // empty: the newest end
        Alignment alignment = Alignment::center;
        std::int64_t start = 0;
        int duration = 0;
        qint64 from = 0;
        bool highlight = false;
        QEasingCurve curve;
    };

    MessageListView *q;
    MessageListModel *model;
    MessageRowStyle style;
    bool styleValid = false;
    MessageRowPainter painter;
    std::vector<Row> rows;
    std::vector<qint64> tops; // tops[i] = top of row i; tops[n] = content height without the spinner
    int topsValid = 0; // tops[0..topsValid) are current
    int layoutWidth = 0;
    QDate layoutDate;

    bool loadingOlder = false;
    bool loadingNewer = false;
    bool hasNewer = false;
    QSet<QString> deletingIds;
    QHash<QString, Collapse> collapses;
    std::int64_t highlightStart = 0;
    std::optional<ScrollAnimation> scrollAnimation;

    // The scroll position is kept as an anchor: the row at the top of the viewport and how far its top is above
    // the viewport's top; or "pinned" to the newest end.
    bool pinnedBottom = true;
    QString anchorId;
    qint64 anchorOffset = 0;
    bool settingScroll = false;
    bool edgeCheckQueued = false;

    SendStatusClock statusClock;
    std::function<std::int64_t()> mono;
    std::function<DateTime()> wall;
    QElapsedTimer elapsed;
    QTimer tick;
    QTimer statusTimer;
    QTimer measureLater; // the next background measuring step
    QTimer longPress;

    QHash<QString, QPointer<CachedEventMapWidget>> maps;
    QString chatKey;

    // Press tracking.
    int pressRow = -1;
    MessageRowLayout::HitResult pressHit;
    QPoint pressPos;
    bool pressMoved = false;
    bool longPressFired = false;

    explicit Private(MessageListView *view)
        : q(view)
        , model(new MessageListModel(view))
    {
    }

    std::int64_t now() const { return mono(); }
    int count() const { return model->size(); }

    // --- style and measurement ---
    const MessageRowStyle &currentStyle()
    {
        if (!styleValid) {
            style = MessageRowStyle::make(q->font(), AppTheme::current(), q->layoutDirection());
            styleValid = true;
        }
        return style;
    }

    // The style, the width or the day changed: every measurement is stale. The rows go back to their estimates
    // at the current width, as a list built afresh starts, so the rows measured next (those near the viewport)
    // give the same content height, and scroll bar, as a fresh start would.
    void invalidateAllLayouts()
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
    }

    void invalidateRow(int i)
    {
        if (i < 0 || i >= int(rows.size()))
            return;
        rows[i].layout.reset();
        rows[i].measured = false;
    }

    bool isOwn(const Message &message) const { return q->m_currentUserId && message.senderId == *q->m_currentUserId; }

    RunFlags runOf(int i) const
    {
        const Message &m = model->at(i);
        const Message *older = i > 0 ? &model->at(i - 1) : nullptr;
        const Message *newer = i + 1 < count() ? &model->at(i + 1) : nullptr;
        return runFlags(m, newer, older);
    }

    qreal collapseValue(const QString &id) const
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

    int effectiveHeight(int i) const
    {
        const int h = rows[i].height;
        if (collapses.isEmpty())
            return h;
        const qreal v = collapseValue(model->at(i).id);
        return v >= 1 ? h : int(std::round(h * v));
    }

    // The day the time labels are written for.
    QDate today() const { return QDateTime::fromMSecsSinceEpoch(wall().toMillis(), Qt::LocalTime).date(); }

    const MessageRowLayout &measure(int i)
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

    // Measures a row outside the layout pass (a query, a click) without moving what is on screen.
    const MessageRowLayout &measureAnchored(int i)
    {
        if (!rows[i].measured) {
            measure(i);
            applyScroll(anchoredValue());
        }
        return measure(i);
    }

    qint64 top(int i)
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

    qint64 rowsHeight() { return top(count()); }
    int spinnerHeight() const { return loadingNewer ? int(MessageRowLayout::spinner(0).height) : 0; }
    qint64 contentHeight() { return rowsHeight() + spinnerHeight(); }
    int viewportHeight() const { return q->viewport()->height(); }
    qint64 maxScroll() { return std::max<qint64>(0, contentHeight() - viewportHeight()); }
    // Rows sit at the bottom while they do not fill the viewport.
    qint64 paintOffset() { return std::max<qint64>(0, viewportHeight() - contentHeight()); }

    // The row containing content position y (clamped to the rows).
    int rowAt(qint64 y)
    {
        const int n = count();
        if (n == 0)
            return -1;
        top(n);
        auto it = std::upper_bound(tops.begin(), tops.begin() + n + 1, y);
        int i = int(it - tops.begin()) - 1;
        return std::clamp(i, 0, n - 1);
    }

    qint64 scrollValue() const { return q->verticalScrollBar()->value(); }

    // --- anchoring ---
    void captureAnchor()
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

    // The scroll position the anchor asks for.
    qint64 anchoredValue()
    {
        if (pinnedBottom)
            return maxScroll();
        const int i = anchorId.isEmpty() ? -1 : model->rowOf(anchorId);
        if (i < 0)
            return std::clamp<qint64>(scrollValue(), 0, maxScroll());
        return std::clamp<qint64>(top(i) + anchorOffset, 0, maxScroll());
    }

    void applyScroll(qint64 value)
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

    // Measures the rows in and near the viewport and puts the scroll position back on the anchor; repeats
    // while measuring moved the rows (estimates replaced by real heights).
    void relayout()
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
        if (!measureLater.isActive() && firstUnmeasured() >= 0)
            measureLater.start();
    }

    // The newest row still counted with its estimate, or -1.
    int firstUnmeasured() const
    {
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            if (!rows[i].measured)
                return i;
        return -1;
    }

    // One step of measuring the rows away from the viewport, newest first, for a few milliseconds: once all are
    // measured the scroll bar is exact, and it no longer depends on which rows the reader happened to pass.
    // The rows on screen stay where they are (the anchor holds them); far rows keep only their height.
    void measureStep()
    {
        if (layoutWidth <= 0)
            return;
        QElapsedTimer budget;
        budget.start();
        for (int i = firstUnmeasured(); i >= 0 && budget.elapsed() < kMeasureStepMs; --i) {
            if (!rows[i].measured)
                measure(i);
        }
        relayout(); // puts the view back on its anchor and schedules the next step while rows remain
    }

    void dropFarLayouts()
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

    // --- edges and bottom ---
    void updateAtBottom()
    {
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
    void queueEdgeCheck()
    {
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

    // --- animations ---
    bool animating() const
    {
        if (scrollAnimation || !q->m_highlightedId.isEmpty() || loadingNewer || loadingOlder)
            return true;
        for (const Collapse &c : collapses)
            if (c.from != c.to && now() - c.start < collapseMs)
                return true;
        return false;
    }

    void startTicking()
    {
        if (!tick.isActive() && animating())
            tick.start();
    }

    qint64 targetValueFor(const ScrollAnimation &a)
    {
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
        return rowTop + h / 2 - v / 2;
    }

    void stepScrollAnimation(bool finish)
    {
        if (!scrollAnimation)
            return;
        ScrollAnimation &a = *scrollAnimation;
        const qreal t = finish || a.duration <= 0 ? 1.0 : std::clamp(qreal(now() - a.start) / a.duration, 0.0, 1.0);
        // Measure the target's neighbourhood, so the landing spot is exact.
        const qint64 target = targetValueFor(a);
        const qint64 value = a.from + qint64(std::round((target - a.from) * a.curve.valueForProgress(t)));
        applyScroll(value);
        captureAnchor();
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

    void onTick(bool finish = false)
    {
        stepScrollAnimation(finish);
        if (!q->m_highlightedId.isEmpty() && now() - highlightStart >= highlightMs)
            q->m_highlightedId.clear();
        bool heightsMoving = false;
        for (auto it = collapses.begin(); it != collapses.end();) {
            if (finish)
                it->start = now() - collapseMs;
            const bool done = now() - it->start >= collapseMs * std::abs(it->to - it->from);
            if (!done)
                heightsMoving = true;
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

    void scheduleStatusTimer()
    {
        const auto next = statusClock.nextChangeAt(now());
        if (!next) {
            statusTimer.stop();
            return;
        }
        statusTimer.start(int(std::max<std::int64_t>(1, *next - now())));
    }

    void observeStatus(int i)
    {
        const Message &m = model->at(i);
        if (isOwn(m))
            statusClock.observe(m.id, m.status, now());
        else
            statusClock.forget(m.id);
    }

    // --- map previews of system notices ---
    void placeMaps()
    {
        QSet<QString> wanted;
        if (count() > 0 && layoutWidth > 0) {
            const qint64 offset = paintOffset() - scrollValue();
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
                widget->setVisible(collapse >= 1 && rect.bottom() >= 0 && rect.top() < viewportHeight());
            }
        }
        for (auto it = maps.begin(); it != maps.end();) {
            if (!wanted.contains(it.key()) || !it.value()) {
                if (it.value())
                    it.value()->deleteLater();
                it = maps.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- input ---
    struct Hit {
        int row = -1;
        MessageRowLayout::HitResult hit;
    };

    Hit hitAt(const QPoint &pos)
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

    QRect globalRowRect(int i)
    {
        const QRect local(0, int(top(i) + paintOffset() - scrollValue()), q->viewport()->width(), effectiveHeight(i));
        return QRect(q->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QRect partRect(const QString &id, const std::function<QRectF(const MessageRowLayout &)> &part)
    {
        const int i = model->rowOf(id);
        if (i < 0 || layoutWidth <= 0)
            return {};
        const QRectF rect = part(measureAnchored(i));
        if (rect.isNull() || rect.isEmpty())
            return {};
        return rect.translated(0, qreal(top(i) + paintOffset() - scrollValue())).toAlignedRect();
    }

    void requestOptions(int i)
    {
        if (i < 0 || i >= count() || model->at(i).type == MessageType::system)
            return;
        emit q->messageOptionsRequested(model->at(i), globalRowRect(i));
    }
};

} // namespace moxil
