#pragma once

// The measured geometry of one row of the message list, in row coordinates (origin at the row's top left,
// the row as wide as the list), already mirrored for right-to-left layouts. Built once per message, width,
// style and day; painting and hit-testing read it, so they always agree.

#include "domain/entities/message.h"
#include "presentation/pages/chat/message_list/message_runs.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>

namespace moxil {

struct MessageRowStyle;
class AppLocalizations;

struct ReactionChipGeometry {
    QString emoji;
    int count = 0;
    bool mine = false;
    QRectF rect;
};

struct MessageRowLayout {
    enum class Kind { bubble, system, spinner };
    enum class Hit { none, row, bubble, chip, quote, sender, avatar, failedMark, openPoint, map };

    // Rows longer than this are cut for display (a pathological text must not stall the list).
    static constexpr int maxShownLength = 12000;

    Kind kind = Kind::bubble;
    qreal width = 0;
    qreal height = 0;
    bool mirrored = false;

    // Ordinary messages.
    bool own = false;
    bool tail = false;
    bool showAvatar = false;
    bool avatarTappable = false;
    QRectF avatarRect;
    QColor avatarColor;
    QString avatarEmoji;
    QRectF bubbleRect;
    QRectF senderRect;
    QString senderText;
    bool senderTappable = false;
    QRectF quoteRect;
    QString quoteAuthor; // "@" and the author
    QString quoteAuthorRaw;
    QString quotedText;
    std::shared_ptr<QTextLayout> quoteLayout; // at most two lines, the second elided
    QPointF quoteTextPos;
    qreal quoteTextWidth = 0;
    std::shared_ptr<QTextLayout> bodyLayout;
    QPointF bodyPos;
    qreal bodyWidth = 0;
    QRectF pinRect;
    QRectF timeRect;
    QString timeText;
    QRectF statusRect; // reserved while the message is sending or failed, so the clock never reflows the bubble
    QList<ReactionChipGeometry> chips;

    // System notices.
    std::shared_ptr<QTextLayout> noticeLayout;
    QRectF noticeRect;
    QPointF noticePos;
    qreal noticeTextWidth = 0;
    QRectF mapRect;
    QRectF openPointRect;
    QString openPointText;
    QString pointId;

    struct HitResult {
        Hit hit = Hit::none;
        int chip = -1;
    };
    HitResult hitTest(const QPointF &point) const;

    // The row of `message`, `width` wide; `newer`/`older` are its neighbours, `now` dates the time label.
    static MessageRowLayout build(const Message &message, const RunFlags &run, bool own,
        std::optional<std::int64_t> currentUserId, qreal width, const MessageRowStyle &style, const DateTime &now,
        const AppLocalizations &l10n);
    static MessageRowLayout spinner(qreal width);
    // A cheap guess of the height before the row is measured.
    static qreal estimateHeight(const Message &message, qreal width);
};

} // namespace moxil
