/*
 * Paints one conversation's messages as rows of a scroll area, with no widget per row, from a
 * MessageListModel held in the private part. The constructor connects the model's reset, insert,
 * remove and change signals so that d->rows (one height entry per model row) and the cached row
 * tops (valid up to topsValid) stay in step with the model. Public setters feed the model or
 * per-message state, then call relayout. Before any change that can shift rows, an anchor row and
 * its offset are captured unless the view is pinned to the bottom, so visible rows stay put. Four
 * timers drive the work: tick steps the animations, statusTimer repaints for send-status marks,
 * measureLater measures rows while idle, and longPress opens the options menu.
 */
#include "presentation/pages/chat/message_list/message_list_view.h"
#include "presentation/pages/chat/message_list/message_list_view_p.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat/message_list/reaction_burst.h"
#include "presentation/widgets/map_preview/cached_event_map_widget.h"

#include <QPainter>
#include <QScrollBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace moxil {

using namespace message_list_detail;

// d is created in the initializer list because every statement in the body below goes through it.
MessageListView::MessageListView(QWidget *parent)
    : QAbstractScrollArea(parent)
    , d(std::make_unique<Private>(this))
{
    setObjectName(QStringLiteral("messageListView"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    // The viewport neither paints opaquely nor fills its background, so the rows are painted over
    // whatever is behind it; mouse tracking delivers move events without a pressed button.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);

    // The default monotonic clock counts milliseconds from construction; setMonotonicClock can
    // swap both clocks for tests.
    d->elapsed.start();
    d->mono = [this] { return d->elapsed.elapsed(); };
    d->wall = [] { return DateTime::now(); };

    d->tick.setInterval(kTickMs);
    connect(&d->tick, &QTimer::timeout, this, [this] { d->onTick(); });
    // Single-shot: each expiry repaints and then lets scheduleStatusTimer pick the next moment a
    // send-status mark changes.
    d->statusTimer.setSingleShot(true);
    connect(&d->statusTimer, &QTimer::timeout, this, [this] {
        viewport()->update();
        d->scheduleStatusTimer();
    });
    // A zero interval runs measureStep once control returns to the event loop; isMeasuringRows
    // reports exactly whether this timer is still active.
    d->measureLater.setSingleShot(true);
    d->measureLater.setInterval(0);
    connect(&d->measureLater, &QTimer::timeout, this, [this] { d->measureStep(); });
    d->longPress.setSingleShot(true);
    d->longPress.setInterval(longPressMs);
    connect(&d->longPress, &QTimer::timeout, this, [this] {
        // A press that already moved, or that hit no row, does not turn into a long press; the
        // flag records that the options were already requested for this press.
        if (d->pressRow < 0 || d->pressMoved)
            return;
        d->longPressFired = true;
        d->requestOptions(d->pressRow);
    });

    MessageListModel *model = d->model;
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The anchor is taken while the old rows still exist, so the reset handler can restore the
        // position.
        if (!d->pinnedBottom)
            d->captureAnchor();
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // Every row starts unmeasured, and topsValid 0 makes every top recomputed.
        d->rows.assign(d->count(), {});
        d->topsValid = 0;
        d->restartMeasuring();
        d->statusClock.clear();
        d->collapses.clear();
        // A reload that no longer holds the anchor row (back to the newest page): start at the newest end.
        if (!d->anchorId.isEmpty() && d->model->rowOf(d->anchorId) < 0) {
            d->anchorId.clear();
            // The view follows the bottom only when no newer page remains; otherwise it stays
            // unpinned.
            d->pinnedBottom = !d->hasNewer;
        }
        // Clamped to at least 1 so estimates still work before the first resize, when layoutWidth
        // can be 0.
        const qreal width = std::max(1, d->layoutWidth);
        for (int i = 0; i < d->count(); ++i) {
            const Message &m = d->model->at(i);
            d->rows[i].height = int(MessageRowLayout::estimateHeight(m, width));
            d->observeStatus(i);
            // A collapse entry of {0, 0, now} holds the row fully collapsed with no animation
            // left.
            if (d->deletingIds.contains(m.id))
                d->collapses.insert(m.id, { 0, 0, d->now() });
        }
        d->scheduleStatusTimer();
    });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        const qreal width = std::max(1, d->layoutWidth);
        // Default entries go in at the same indices, keeping rows parallel to the model.
        d->rows.insert(d->rows.begin() + first, last - first + 1, {});
        d->restartMeasuring();
        for (int i = first; i <= last; ++i) {
            const Message &m = d->model->at(i);
            d->rows[i].height = int(MessageRowLayout::estimateHeight(m, width));
            d->observeStatus(i);
            // New rows appear at full size; one that is already being deleted starts collapsed.
            if (d->deletingIds.contains(m.id))
                d->collapses.insert(m.id, { 0, 0, d->now() });
        }
        // The rows on both sides of the inserted range are re-laid out too; with first 0 this
        // passes -1, and with an insert at the end it passes count().
        d->invalidateRow(first - 1);
        d->invalidateRow(last + 1);
        // Tops from the first inserted row on are stale: with topsValid 10 and rows inserted at 4,
        // it drops to 4.
        d->topsValid = std::min(d->topsValid, first);
        d->scheduleStatusTimer();
    });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // At this point the rows are still in the model, so at(i) still reaches the ids whose
        // collapse and status-clock state is dropped.
        for (int i = first; i <= last; ++i) {
            d->collapses.remove(d->model->at(i).id);
            d->statusClock.forget(d->model->at(i).id);
        }
        // The current message going: the keys go on from its neighbour.
        if (const int current = d->currentRow(); current >= first && current <= last) {
            // The row below the removed range is preferred, then the one above; with no rows left
            // the current id becomes empty.
            d->currentId = last + 1 < d->count() ? d->model->at(last + 1).id
                : first > 0                      ? d->model->at(first - 1).id
                                                 : QString();
        }
        if (d->pinnedBottom || d->anchorId.isEmpty())
            return;
        // An anchor row about to go: anchor on the first row below the removed ones, where the view stays.
        const int anchor = d->model->rowOf(d->anchorId);
        if (anchor < first || anchor > last)
            return;
        if (last + 1 < d->count()) {
            // Tops are read before the removal, while they still include the removed rows. With
            // top(anchor) 500, top(last + 1) 620 and offset 40, the new offset is 40 - 120 = -80.
            d->anchorOffset -= d->top(last + 1) - d->top(anchor);
            d->anchorId = d->model->at(last + 1).id;
        } else if (first > 0) {
            // With no row below, the row above becomes the anchor. With top(anchor) 500 and
            // top(first - 1) 440, the offset grows by 60.
            d->anchorOffset += d->top(anchor) - d->top(first - 1);
            d->anchorId = d->model->at(first - 1).id;
        }
    });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // The model has already dropped these rows, so the parallel entries are erased to match.
        d->rows.erase(d->rows.begin() + first, d->rows.begin() + last + 1);
        d->restartMeasuring();
        d->topsValid = std::min(d->topsValid, first);
        d->invalidateRow(first - 1);
        // After the erase, first is the row that followed the removed range, so together with
        // first - 1 both new neighbours are re-laid out.
        d->invalidateRow(first);
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
            for (int i = topLeft.row(); i <= bottomRight.row(); ++i) {
                // A changed message may change size and send status, so its layout is dropped and
                // its status clock re-checked.
                d->invalidateRow(i);
                d->observeStatus(i);
            }
            d->scheduleStatusTimer();
        });

    // The button is a child of this widget, not of the viewport, so it does not scroll with the
    // rows; resizeEvent places it.
    m_toBottomButton = new QToolButton(this);
    m_toBottomButton->setObjectName(QStringLiteral("scrollToBottomButton"));
    m_toBottomButton->setAutoRaise(false);
    m_toBottomButton->setCursor(Qt::PointingHandCursor);
    m_toBottomButton->setFixedSize(40, 40);
    m_toBottomButton->setIconSize(QSize(24, 24));
    m_toBottomButton->hide();
    connect(m_toBottomButton, &QToolButton::clicked, this, [this] { scrollToBottom(true); });
    // A null event runs the theme and text setup once without a relayout and without calling the
    // base class.
    changeEvent(nullptr);
}

// Defined here, where Private is a complete type, as unique_ptr's deleter requires.
MessageListView::~MessageListView() = default;

MessageListModel *MessageListView::model() const
{
    return d->model;
}

int MessageListView::messageCount() const
{
    return d->count();
}

bool MessageListView::containsMessage(const QString &messageId) const
{
    return d->model->rowOf(messageId) >= 0;
}

void MessageListView::setMessages(const QList<Message> &newestFirst)
{
    // Follow the newest end only while at it, and only when no newer page is still to come.
    const bool follow = m_atBottom && !d->hasNewer && !d->scrollAnimation;
    // The model keeps the newest message in the last row, so comparing that id before and after
    // shows whether a newer message arrived.
    const QString oldNewest = d->count() > 0 ? d->model->at(d->count() - 1).id : QString();
    // The anchor is captured before the diff, while the rows it refers to are still laid out.
    if (!d->pinnedBottom)
        d->captureAnchor();
    d->model->setMessages(newestFirst);
    const QString newNewest = d->count() > 0 ? d->model->at(d->count() - 1).id : QString();
    // Only a changed newest message pins the view; edits to older rows leave it where it is.
    if (follow && newNewest != oldNewest)
        d->pinnedBottom = true;
    d->relayout();
    d->startTicking();
    // After new content the edge check may ask for older or newer pages.
    d->queueEdgeCheck();
}

void MessageListView::setCurrentUserId(std::optional<std::int64_t> userId)
{
    if (m_currentUserId == userId)
        return;
    m_currentUserId = userId;
    // Which messages are own changes both status tracking and layout, so every row is re-observed
    // and invalidated.
    for (int i = 0; i < d->count(); ++i)
        d->observeStatus(i);
    d->scheduleStatusTimer();
    d->invalidateAllLayouts();
    d->relayout();
}

void MessageListView::setDeletingIds(const QSet<QString> &ids)
{
    // All collapses started by one call share a start time and so run in step.
    const std::int64_t now = d->now();
    auto animateTo = [&](const QString &id, qreal to) {
        if (d->model->rowOf(id) < 0)
            return;
        // Starting from the current value lets a reversed collapse continue from where it is: a
        // row at 0.4 whose id leaves the set animates 0.4 to 1.
        const qreal from = d->collapseValue(id);
        // No entry is added for a row already resting at the target with no animation running.
        if (from == to && !d->collapses.contains(id))
            return;
        d->collapses.insert(id, { from, to, now });
    };
    for (const QString &id : ids)
        if (!d->deletingIds.contains(id))
            animateTo(id, 0);
    for (const QString &id : std::as_const(d->deletingIds))
        if (!ids.contains(id))
            animateTo(id, 1);
    d->deletingIds = ids;
    // Dropping topsValid to at most 1 makes every top after the first row be recomputed, since
    // collapsing heights can move any of them.
    d->topsValid = std::min(d->topsValid, 1);
    d->relayout();
    d->startTicking();
}

void MessageListView::setLoadingOlder(bool loading)
{
    if (d->loadingOlder == loading)
        return;
    d->loadingOlder = loading;
    // The older-page bar is drawn over the rows and changes no layout, so a repaint is enough.
    viewport()->update();
    d->startTicking();
}

void MessageListView::setLoadingNewer(bool loading)
{
    if (d->loadingNewer == loading)
        return;
    d->loadingNewer = loading;
    // The newer-page spinner adds a row at the bottom, which changes the content height and so
    // needs a relayout.
    d->relayout();
    d->startTicking();
}

void MessageListView::setHasNewer(bool hasNewer)
{
    d->hasNewer = hasNewer;
    if (hasNewer && d->pinnedBottom) {
        // With newer pages still to come the view stops following the bottom and holds its current
        // position through the anchor.
        d->pinnedBottom = false;
        d->captureAnchor();
    }
}

void MessageListView::setChatIdForNavigation(const QString &chatKey)
{
    d->chatKey = chatKey;
}

bool MessageListView::isMeasuringRows() const
{
    return d->measureLater.isActive();
}

int MessageListView::distanceFromBottom() const
{
    // 0 at the newest end; it grows as the view scrolls up.
    return int(d->maxScroll() - d->scrollValue());
}

void MessageListView::scrollToBottom(bool animated)
{
    if (!animated) {
        // An instant jump drops any running scroll animation and pins the view, and relayout then
        // places it at the bottom.
        d->scrollAnimation.reset();
        d->pinnedBottom = true;
        d->relayout();
        d->queueEdgeCheck();
        return;
    }
    // The animation carries no target id, only its start, duration, origin and curve.
    Private::ScrollAnimation a;
    a.start = d->now();
    a.duration = kScrollToBottomMs;
    a.from = d->scrollValue();
    a.curve = QEasingCurve(QEasingCurve::OutCubic);
    d->scrollAnimation = a;
    d->startTicking();
}

bool MessageListView::scrollToMessage(const QString &messageId, Alignment alignment, bool highlight)
{
    if (d->model->rowOf(messageId) < 0)
        return false;
    Private::ScrollAnimation a;
    a.targetId = messageId;
    a.alignment = alignment;
    a.start = d->now();
    a.duration = kScrollToMessageMs;
    a.from = d->scrollValue();
    a.highlight = highlight;
    a.curve = QEasingCurve(QEasingCurve::InOutCubic);
    // Unpinned so that new messages during the scroll do not pull the view back to the bottom.
    d->pinnedBottom = false;
    d->scrollAnimation = a;
    d->startTicking();
    return true;
}

bool MessageListView::jumpToMessage(const QString &messageId)
{
    const int i = d->model->rowOf(messageId);
    if (i < 0)
        return false;
    // A jump from afar lands on the estimate first, so only the target's neighbourhood gets measured.
    d->scrollAnimation.reset();
    d->pinnedBottom = false;
    // Unmeasured rows count with their estimated heights, so this position is approximate; the
    // centring animation below corrects it.
    const qint64 estimate = d->top(i) - d->paintOffset() + d->rows[i].height / 2 - d->viewportHeight() / 2;
    d->applyScroll(estimate);
    // The anchor is set at the landed position, so measuring the rows around the target does not
    // move it.
    d->captureAnchor();
    d->relayout();
    Private::ScrollAnimation a;
    a.targetId = messageId;
    a.alignment = Alignment::center;
    a.start = d->now();
    a.duration = kCentreMs;
    a.from = d->scrollValue();
    a.highlight = true;
    a.curve = QEasingCurve(QEasingCurve::InOutCubic);
    // The second stage starts from the estimated position and centres the now measured target.
    d->scrollAnimation = a;
    d->startTicking();
    return true;
}

void MessageListView::highlightMessage(const QString &messageId)
{
    m_highlightedId = messageId;
    // The pulse runs from this start time; ticking drives its repaints.
    d->highlightStart = d->now();
    viewport()->update();
    d->startTicking();
}

QRect MessageListView::messageRect(const QString &messageId)
{
    const int i = d->model->rowOf(messageId);
    if (i < 0)
        return {};
    // Measuring first makes the rectangle use the real height rather than the estimate.
    d->measureAnchored(i);
    // Content tops become viewport coordinates through paintOffset minus the scroll value; the
    // height is the collapsed one.
    return QRect(0, int(d->top(i) + d->paintOffset() - d->scrollValue()), viewport()->width(), d->effectiveHeight(i));
}

QRect MessageListView::bubbleRect(const QString &messageId)
{
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.bubbleRect; });
}

QRect MessageListView::reactionChipRect(const QString &messageId, const QString &emoji)
{
    return d->partRect(messageId, [&emoji](const MessageRowLayout &row) {
        // The first chip with a matching emoji wins; without one the result is an empty rectangle.
        for (const ReactionChipGeometry &chip : row.chips)
            if (chip.emoji == emoji)
                return chip.rect;
        return QRectF();
    });
}

QRect MessageListView::replyQuoteRect(const QString &messageId)
{
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.quoteRect; });
}

QRect MessageListView::avatarRect(const QString &messageId)
{
    // A hidden avatar yields an empty rectangle even though its geometry is present.
    return d->partRect(
        messageId, [](const MessageRowLayout &row) { return row.showAvatar ? row.avatarRect : QRectF(); });
}

QRect MessageListView::senderLabelRect(const QString &messageId)
{
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.senderRect; });
}

QRect MessageListView::failedMarkRect(const QString &messageId)
{
    const int i = d->model->rowOf(messageId);
    // statusRect also holds other send statuses, so only a failed message reports it as the
    // failure mark.
    if (i < 0 || d->model->at(i).status != MessageStatus::failed)
        return {};
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.statusRect; });
}

QRect MessageListView::openPointButtonRect(const QString &messageId)
{
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.openPointRect; });
}

QRect MessageListView::mapPreviewRect(const QString &messageId)
{
    return d->partRect(messageId, [](const MessageRowLayout &row) { return row.mapRect; });
}

void MessageListView::showReactionBurst(const QString &emoji)
{
    if (emoji.isEmpty())
        return;
    // The burst is not stored; the window, as its Qt parent, owns it.
    new ReactionBurst(emoji, window());
}

void MessageListView::setMonotonicClock(std::function<std::int64_t()> clock)
{
    // A null clock restores the default elapsed timer.
    d->mono = clock ? std::move(clock) : std::function<std::int64_t()>([this] { return d->elapsed.elapsed(); });
}

void MessageListView::setWallClock(std::function<DateTime()> clock)
{
    d->wall = clock ? std::move(clock) : std::function<DateTime()>([] { return DateTime::now(); });
    // Time labels depend on the wall clock, so every row is re-laid out.
    d->invalidateAllLayouts();
    d->relayout();
}

void MessageListView::finishAnimations()
{
    // Passing true makes the tick end every running animation at once.
    d->onTick(true);
}

void MessageListView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    // The day changed since the rows were measured: their time labels read differently now.
    const QDate today = d->today();
    // A valid layoutDate that differs from today means the date changed since the rows were laid
    // out.
    if (d->layoutDate.isValid() && today != d->layoutDate) {
        d->layoutDate = today;
        d->invalidateAllLayouts();
        d->relayout();
    }
    const MessageRowStyle &style = d->currentStyle();
    // Adding offset turns a content y into a viewport y.
    const qint64 offset = d->paintOffset() - d->scrollValue();
    const int height = viewport()->height();
    const std::int64_t now = d->now();
    // Progress is elapsed time over highlightMs: 900 ms into the pulse gives 0.5.
    const qreal highlight = m_highlightedId.isEmpty() ? 0.0 : highlightAt(qreal(now - d->highlightStart) / highlightMs);
    // Rows whose live map widget is visible skip painting the map placeholder, so the two are not
    // drawn twice.
    const QSet<QString> mapsShown = [this] {
        QSet<QString> shown;
        for (auto it = d->maps.cbegin(); it != d->maps.cend(); ++it)
            if (it.value() && it.value()->isVisible())
                shown.insert(it.key());
        return shown;
    }();

    if (d->count() > 0) {
        // Painting starts at the row under the viewport's top edge, clamped to content y 0.
        const int first = d->rowAt(std::max<qint64>(0, -offset));
        for (int i = first; i < d->count(); ++i) {
            const qint64 y = d->top(i) + offset;
            // Tops only grow, so the first row starting below the viewport ends the loop.
            if (y >= height)
                break;
            const int h = d->effectiveHeight(i);
            // Fully collapsed rows take no space and are skipped.
            if (h <= 0)
                continue;
            const Message &m = d->model->at(i);
            const MessageRowLayout &row = d->measure(i);
            MessageRowPainter::State state;
            state.highlight = m.id == m_highlightedId ? highlight : 0;
            state.mark = d->statusClock.mark(m.id, now);
            state.paintMapPlaceholder = !mapsShown.contains(m.id);
            painter.save();
            painter.translate(0, qreal(y));
            const qreal collapse = d->collapseValue(m.id);
            // A collapsing row is clipped to its effective height, faded and squeezed vertically
            // by the same factor: at 0.5 it is drawn at half height and half opacity.
            if (collapse < 1) {
                painter.setClipRect(QRectF(0, 0, row.width, h));
                painter.setOpacity(collapse);
                painter.scale(1, collapse);
            }
            d->painter.paint(painter, row, style, state);
            painter.restore();
        }
    }
    if (d->loadingNewer) {
        // The spinner row sits right after the last message row.
        const qint64 y = d->rowsHeight() + offset;
        if (y < height) {
            painter.save();
            painter.translate(0, qreal(y));
            MessageRowPainter::State state;
            // One turn per second: at 2350 ms the spinner is 0.35 of a turn in.
            state.spinnerTurn = std::fmod(now / 1000.0, 1.0);
            d->painter.paint(painter, MessageRowLayout::spinner(viewport()->width()), style, state);
            painter.restore();
        }
    }
    if (d->loadingOlder) {
        // A thin indeterminate bar along the top edge.
        const int w = viewport()->width();
        painter.fillRect(QRect(0, 0, w, 2), style.colors.primaryContainer);
        const qreal phase = std::fmod(now / 1200.0, 1.0);
        const int barWidth = w / 3;
        // The bar sweeps from -barWidth to w every 1.2 s: with w 600 the bar is 200 wide, and at
        // phase 0.5 x is 800 * 0.5 - 200 = 200.
        const int x = int((w + barWidth) * phase) - barWidth;
        painter.fillRect(QRect(x, 0, barWidth, 2), style.colors.primary);
    }
    // Painted last, so the focus ring lies over the rows.
    paintCurrentRing(painter);
}

void MessageListView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const int width = viewport()->width();
    // Only a width change re-lays out the rows; a height change keeps their layouts.
    if (width != d->layoutWidth) {
        d->layoutWidth = width;
        d->invalidateAllLayouts();
    }
    // The button sits 8 pixels in from the viewport's bottom-right corner, in this widget's
    // coordinates.
    m_toBottomButton->move(viewport()->geometry().right() - 8 - m_toBottomButton->width(),
        viewport()->geometry().bottom() - 8 - m_toBottomButton->height());
    d->relayout();
}

void MessageListView::scrollContentsBy(int, int)
{
    // Scroll positions set by the view itself come through here too; this flag keeps them from
    // cancelling animations or moving the anchor.
    if (d->settingScroll)
        return;
    // A scroll step of the user (wheel, bar, keys): the new position becomes the anchor.
    d->scrollAnimation.reset();
    d->captureAnchor();
    d->relayout();
    d->queueEdgeCheck();
}

void MessageListView::changeEvent(QEvent *event)
{
    // A null event is the first setup from the constructor.
    if (!event || event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange || event->type() == QEvent::LayoutDirectionChange
        || event->type() == QEvent::LanguageChange) {
        d->styleValid = false;
        d->invalidateAllLayouts();
        const ColorScheme &c = AppTheme::current();
        // Without loaded localizations the tooltip and accessible name are left as they are.
        if (AppLocalizations::maybeOf()) {
            m_toBottomButton->setToolTip(AppLocalizations::of().messageListScrollToNewest());
            m_toBottomButton->setAccessibleName(m_toBottomButton->toolTip());
        }
        m_toBottomButton->setIcon(materialIcon(QStringLiteral("keyboard_arrow_down"), c.onSurface, 24));
        m_toBottomButton->setStyleSheet(QStringLiteral("QToolButton#scrollToBottomButton { background: %1; "
                                                       "border: none; border-radius: 20px; }")
                                            .arg(c.surfaceContainerHigh.name()));
        // Skipped during construction, where the event is null.
        if (event)
            d->relayout();
    }
    if (event)
        QAbstractScrollArea::changeEvent(event);
}

} // namespace moxil
