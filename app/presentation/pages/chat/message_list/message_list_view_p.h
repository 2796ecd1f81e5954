#pragma once

// The inner state of MessageListView: per-row heights and layouts, the prefix sums of the row tops, the
// scroll anchor, the current message, the animations and the map previews of system notices. Only the
// view's own sources use it: message_list_rows.cpp (measuring, anchoring, the background measuring),
// message_list_motion.cpp (edges, animations, send-status clock, map previews) and message_list_input.cpp
// (hits, the current message and the keys).

#include "presentation/pages/chat/message_list/message_list_view.h"

#include "map/map_view.h"
#include "presentation/pages/chat/message_list/message_list_model.h"
#include "presentation/pages/chat/message_list/message_row_layout.h"
#include "presentation/pages/chat/message_list/message_row_painter.h"
#include "presentation/pages/chat/message_list/message_row_style.h"
#include "presentation/pages/chat/message_list/send_status_clock.h"
#include "presentation/widgets/map_preview/cached_event_map_widget.h"

#include <QDate>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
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

qreal highlightAt(qreal t);

} // namespace message_list_detail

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
    struct Hit {
        int row = -1;
        MessageRowLayout::HitResult hit;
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
    // The background measuring walks from the newest row towards the oldest; rows at and below this one are
    // still to be looked at in the current pass (-1: the pass is over).
    int measureCursor = -1;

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

    // The message the keys act on while the list has the focus (empty: none chosen yet).
    QString currentId;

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

    // --- style and measurement (message_list_rows.cpp) ---
    const MessageRowStyle &currentStyle();
    // The style, the width or the day changed: every measurement is stale.
    void invalidateAllLayouts();
    void invalidateRow(int i);
    bool isOwn(const Message &message) const;
    RunFlags runOf(int i) const;
    qreal collapseValue(const QString &id) const;
    int effectiveHeight(int i) const;
    // The day the time labels are written for.
    QDate today() const;
    const MessageRowLayout &measure(int i);
    // Measures a row outside the layout pass (a query, a click) without moving what is on screen.
    const MessageRowLayout &measureAnchored(int i);
    qint64 top(int i);
    qint64 rowsHeight() { return top(count()); }
    int spinnerHeight() const;
    qint64 contentHeight() { return rowsHeight() + spinnerHeight(); }
    int viewportHeight() const;
    qint64 maxScroll() { return std::max<qint64>(0, contentHeight() - viewportHeight()); }
    // Rows sit at the bottom while they do not fill the viewport.
    qint64 paintOffset() { return std::max<qint64>(0, viewportHeight() - contentHeight()); }
    // The row containing content position y (clamped to the rows).
    int rowAt(qint64 y);
    qint64 scrollValue() const;

    // --- anchoring and measuring passes (message_list_rows.cpp) ---
    void captureAnchor();
    // The scroll position the anchor asks for.
    qint64 anchoredValue();
    void applyScroll(qint64 value);
    void relayout();
    // Starts a background pass over every row from the newest one.
    void restartMeasuring();
    void measureStep();
    void dropFarLayouts();

    // --- edges, animations, status, maps (message_list_motion.cpp) ---
    void updateAtBottom();
    void queueEdgeCheck();
    bool animating() const;
    void startTicking();
    qint64 targetValueFor(const ScrollAnimation &a);
    void stepScrollAnimation(bool finish);
    void onTick(bool finish = false);
    void scheduleStatusTimer();
    void observeStatus(int i);
    void placeMaps();

    // --- input and the current message (message_list_input.cpp) ---
    Hit hitAt(const QPoint &pos);
    QRect globalRowRect(int i);
    QRect partRect(const QString &id, const std::function<QRectF(const MessageRowLayout &)> &part);
    void requestOptions(int i);
    int currentRow() const;
    // Chooses the newest fully visible message when there is no current one.
    void ensureCurrent();
    // Makes row i current and scrolls it into view.
    void makeCurrent(int i);
    // The current row for a key, or -1 when the key does not move it.
    int rowForKey(int key);
    // Where the focus ring of the current row goes, in viewport coordinates (empty: none drawn).
    QRect currentRingRect();
};

} // namespace moxil
