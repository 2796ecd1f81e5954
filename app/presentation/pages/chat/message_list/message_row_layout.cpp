/*
 * Builds the geometry of one message-list row from a message, its run position, the style and the
 * current day. Ordinary messages become a bubble column: an optional sender line, a reply quote,
 * the wrapped body and a footer of pin, time and send status, with reaction chips wrapped below.
 * System messages become a centred notice with an optional map preview and an open-point button.
 * Parts are measured at x = 0 first, then moved into the bubble, and for right-to-left styles
 * every rect is reflected across the row width. estimateHeight gives a cheap guess before build
 * runs, and hitTest answers clicks from the same rects the painter reads.
 */
#include "presentation/pages/chat/message_list/message_row_layout.h"

#include "core/utils/color_utils.h"
#include "domain/entities/system_event_data.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/reply_format.h"
#include "presentation/pages/chat/message_list/message_row_style.h"
#include "presentation/pages/chat/message_list/message_time_label.h"
#include "presentation/pages/chat/message_list/reaction_groups.h"

#include <QFontMetricsF>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace moxil {

namespace {

constexpr qreal kRightFree = 52; // kept free at the list's right edge
constexpr qreal kRowSide = 8; // row padding left and right
constexpr qreal kAvatar = 36; // avatar slot, also left empty inside a run
constexpr qreal kSlotGap = 8; // between the slot and the bubble column
constexpr qreal kInsetLeft = 20; // 8 of tail room and 12 of space
constexpr qreal kInsetRight = 12;
constexpr qreal kInsetV = 8;
constexpr qreal kChipHeight = 24;
constexpr qreal kChipGap = 4;
constexpr qreal kNoticeSide = 32;
constexpr qreal kMapWidth = 220;
constexpr qreal kMapHeight = 150;
// The status slot is a 4 px gap plus the 14 px icon, matching the x + 4 offset of statusRect in
// build.
constexpr qreal kStatusWidth = 4 + 14;
constexpr qreal kPinWidth = 12 + 2;

// Used when the sender gives no avatar colour, and passed as the fallback to hexToColorOr.
const QColor kDefaultAvatarColor(0x90, 0xA4, 0xAE);

// Text longer than maxShownLength keeps its first maxShownLength UTF-16 units and gains an
// ellipsis. For example, 12001 units become 12000 plus the ellipsis. Newlines and carriage returns
// then become QChar::LineSeparator, so the text layout breaks lines there.
QString shownText(const QString &text)
{
    // After a cut, the unit at shown.size() - 2 is the last kept one, just before the ellipsis;
    // the next check tests it.
    QString shown = text.size() > MessageRowLayout::maxShownLength
        ? text.left(MessageRowLayout::maxShownLength) + QChar(0x2026)
        : text;
    // A cut must not leave half of a surrogate pair behind.
    if (text.size() > MessageRowLayout::maxShownLength && shown.size() >= 2
        && shown.at(shown.size() - 2).isHighSurrogate())
        shown.remove(shown.size() - 2, 1);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return shown;
}

// Lays the text out in lines of at most `maxWidth`; the lines then take the width of the widest one, so a
// right-to-left paragraph sits at the right edge of a bubble that is narrower than the maximum.
std::shared_ptr<QTextLayout> layOut(
    const QString &text, const QFont &font, qreal maxWidth, Qt::Alignment align, qreal *naturalWidth, qreal *height)
{
    auto layout = std::make_shared<QTextLayout>(text, font);
    QTextOption option;
    const bool rtl = text.isRightToLeft();
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Centred text stays centred; other text goes right for right-to-left and left otherwise.
    // AlignAbsolute stops the text direction from swapping Left and Right.
    option.setAlignment(
        align == Qt::AlignHCenter ? Qt::AlignHCenter : (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    // Breaks at word boundaries, but also inside a word that is too wide for one line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);

    // Lays out every line at lineWidth, stacking them from y = 0. Reports the widest natural line
    // width, rounded up and capped at maxWidth, and the total height, rounded up.
    auto run = [&](qreal lineWidth) {
        qreal y = 0;
        qreal widest = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(lineWidth);
            line.setPosition(QPointF(0, y));
            y += line.height();
            widest = std::max(widest, line.naturalTextWidth());
        }
        layout->endLayout();
        *naturalWidth = std::min(maxWidth, std::ceil(widest));
        *height = std::ceil(y);
    };
    run(maxWidth);
    if ((rtl || align == Qt::AlignHCenter) && *naturalWidth < maxWidth && layout->lineCount() > 0)
        run(std::max<qreal>(1, *naturalWidth));
    return layout;
}

// Prefers a non-empty name, then a non-empty username, and falls back to the numeric sender id as
// text.
QString displayName(const Message &message)
{
    if (message.sender) {
        if (message.sender->name && !message.sender->name->isEmpty())
            return *message.sender->name;
        if (message.sender->username && !message.sender->username->isEmpty())
            return *message.sender->username;
    }
    return QString::number(message.senderId);
}

// Only a sender with a non-empty username makes the sender line and the avatar tappable.
bool hasUsername(const std::optional<MessageSender> &sender)
{
    return sender && sender->username && !sender->username->isEmpty();
}

// Reflects a rect horizontally within the row. Example: width 400 and x 10, w 36 give x 354. Null
// rects stay null, so later isNull checks still mean the part is absent.
QRectF mirroredRect(const QRectF &rect, qreal width)
{
    return rect.isNull() ? rect : QRectF(width - rect.right(), rect.top(), rect.width(), rect.height());
}

void mirror(MessageRowLayout &row)
{
    // Setting mirrored tells the painter to flip the bubble tail, the quote box and its leading
    // alignment.
    const qreal w = row.width;
    row.mirrored = true;
    for (QRectF *rect : { &row.avatarRect, &row.bubbleRect, &row.senderRect, &row.quoteRect, &row.pinRect,
             &row.timeRect, &row.statusRect, &row.noticeRect, &row.mapRect, &row.openPointRect })
        *rect = mirroredRect(*rect, w);
    for (ReactionChipGeometry &chip : row.chips)
        chip.rect = mirroredRect(chip.rect, w);
    // Text blocks keep their own direction: only their boxes move.
    auto moveText = [w](QPointF &pos, qreal textWidth) { pos.setX(w - pos.x() - textWidth); };
    if (row.bodyLayout)
        moveText(row.bodyPos, row.bodyWidth);
    if (row.quoteLayout)
        moveText(row.quoteTextPos, row.quoteTextWidth);
    if (row.noticeLayout)
        moveText(row.noticePos, row.noticeTextWidth);
}

// Lays out a notice in the small font with 12/6 padding, centred, starting 4 px down. An optional
// fixed-size map follows 6 px below, then an optional 28 px open-point button. The row height adds
// 4 px under the last part.
MessageRowLayout buildSystem(
    const Message &message, qreal width, const MessageRowStyle &style, const AppLocalizations &l10n)
{
    MessageRowLayout row;
    row.kind = MessageRowLayout::Kind::system;
    row.width = width;
    // Keeps 32 px free on each side, but leaves at least 40 px. Example: width 400 gives avail 336
    // and a text width of at most 312.
    const qreal avail = std::max<qreal>(40, width - 2 * kNoticeSide);
    const qreal padH = 12;
    const qreal padV = 6;
    qreal textWidth = 0;
    qreal textHeight = 0;
    row.noticeLayout = layOut(shownText(message.content), style.small, std::max<qreal>(1, avail - 2 * padH),
        Qt::AlignHCenter, &textWidth, &textHeight);
    row.noticeTextWidth = textWidth;
    const qreal boxWidth = textWidth + 2 * padH;
    qreal y = 4;
    row.noticeRect = QRectF((width - boxWidth) / 2, y, boxWidth, textHeight + 2 * padV);
    row.noticePos = QPointF(row.noticeRect.left() + padH, y + padV);
    y = row.noticeRect.bottom();

    // The map and the button depend on the parsed metadata. Unparseable metadata leaves only the
    // notice.
    const auto payload = SystemEventData::tryParse(message.metadata);
    if (payload && payload->hasMap()) {
        const qreal mapWidth = kMapWidth; // the preview has a fixed size
        y += 6;
        row.mapRect = QRectF((width - mapWidth) / 2, y, mapWidth, kMapHeight);
        y = row.mapRect.bottom();
    }
    if (payload && payload->pointId) {
        row.pointId = QString::number(*payload->pointId);
        row.openPointText = l10n.openPoint();
        const QFontMetricsF fm(style.small);
        // Leading pad 8, icon 16, gap 4, the text, trailing pad 12. The painter puts the icon 8 px
        // in and the text 28 px in, to match.
        const qreal buttonWidth = 8 + 16 + 4 + fm.horizontalAdvance(row.openPointText) + 12;
        y += 6;
        row.openPointRect = QRectF((width - buttonWidth) / 2, y, buttonWidth, 28);
        y = row.openPointRect.bottom();
    }
    row.height = y + 4;
    return row;
}

} // namespace

MessageRowLayout MessageRowLayout::spinner(qreal width)
{
    MessageRowLayout row;
    row.kind = Kind::spinner;
    row.width = width;
    // A 20 px arc box plus an 8 px margin; the painter draws the box 4 px from the top.
    row.height = 20 + 8;
    return row;
}

qreal MessageRowLayout::estimateHeight(const Message &message, qreal width)
{
    // 112 is the sum of kRightFree, both kRowSide paddings, kAvatar and kSlotGap, which build also
    // subtracts. Example: width 600 gives min(488, 390) minus 32 insets, so 358, and 44 characters
    // per line.
    const qreal column = std::max<qreal>(60, std::min(width - 112, 0.65 * width) - kInsetLeft - kInsetRight);
    const qreal perLine = std::max<qreal>(1, std::floor(column / 8)); // about 8 px a character
    // The cut length is divided by characters per line, rounded up with a minimum of 1, plus one
    // line per newline. Example: 100 characters with no newline give 3 lines, so an ordinary row
    // estimates 2 + 16 + 60 + 4 + 14 = 96.
    const qreal lines
        = std::max<qreal>(1, std::ceil(std::min<qsizetype>(message.content.size(), maxShownLength) / perLine))
        + message.content.count(QLatin1Char('\n'));
    if (message.type == MessageType::system) {
        qreal h = 8 + 12 + 16 * lines;
        // Metadata with a "lat" key is taken as a map preview, adding its gap and height.
        if (message.metadata && message.metadata->contains(QLatin1String("lat")))
            h += 6 + kMapHeight;
        return h;
    }
    qreal h = 2 + 2 * kInsetV + 20 * lines + 4 + 14;
    // Content starting with "> @" is guessed to be a reply and gets 40 px for the quote.
    if (message.content.startsWith(QLatin1String("> @")))
        h += 40;
    if (!message.reactions.isEmpty())
        h += kChipGap + kChipHeight;
    return h;
}

MessageRowLayout MessageRowLayout::build(const Message &message, const RunFlags &run, bool own,
    std::optional<std::int64_t> currentUserId, qreal width, const MessageRowStyle &style, const DateTime &now,
    const AppLocalizations &l10n)
{
    if (message.type == MessageType::system) {
        MessageRowLayout row = buildSystem(message, width, style, l10n);
        if (style.rightToLeft)
            mirror(row);
        return row;
    }

    MessageRowLayout row;
    row.kind = Kind::bubble;
    row.width = width;
    row.own = own;
    // Only the newest message of a run gets the tail and the avatar; older ones leave the avatar
    // slot empty.
    row.tail = run.newestOfRun;
    row.showAvatar = run.newestOfRun;

    const qreal columnX = kRowSide + kAvatar + kSlotGap;
    // Example: width 600 gives a column of 600 - 52 - 52 - 8 = 488, a bubble of min(488, 390) =
    // 390 and content of 358. The floors of 60 keep very narrow lists usable.
    const qreal columnMax = std::max<qreal>(60, width - kRightFree - columnX - kRowSide);
    const qreal bubbleMax = std::max<qreal>(60, std::min(columnMax, 0.65 * width));
    const qreal contentMax = bubbleMax - kInsetLeft - kInsetRight;
    // padTop is added both above and below the content, so a run's newest row is 6 px taller than
    // the others.
    const qreal padTop = run.newestOfRun ? 4 : 1;

    // Content, top to bottom, measured at x = 0 first.
    qreal y = 0;
    qreal contentWidth = 0;
    // The sender line appears only on others' messages and only at the oldest of a run, elided to
    // the content width.
    if (!own && run.oldestOfRun) {
        const QFontMetricsF fm(style.label);
        row.senderText = fm.elidedText(displayName(message), Qt::ElideRight, contentMax);
        row.senderTappable = hasUsername(message.sender);
        const qreal w = std::ceil(fm.horizontalAdvance(row.senderText));
        row.senderRect = QRectF(0, y, w, std::ceil(fm.height()));
        contentWidth = std::max(contentWidth, w);
        y += row.senderRect.height() + 4;
    }

    // When the content parses as a reply, only the reply body is laid out as the message text.
    const auto reply = parseReply(message.content);
    const QString body = reply ? reply->body : message.content;
    if (reply) {
        row.quoteAuthorRaw = reply->author;
        row.quotedText = reply->quotedText;
        const QFontMetricsF authorFm(style.smallBold);
        // Subtracts the 3 px bar, the 8 px gap and the 6 px right pad that quoteRect adds back
        // around the inner width.
        const qreal textMax = std::max<qreal>(20, contentMax - 3 - 8 - 6);
        row.quoteAuthor = authorFm.elidedText(QStringLiteral("@") + reply->author, Qt::ElideRight, textMax);
        // The quoted text: at most two lines, the second cut with an ellipsis.
        const QFontMetricsF fm(style.small);
        qreal quotedWidth = 0;
        qreal quotedHeight = 0;
        QString quoted = shownText(reply->quotedText);
        auto probe = layOut(quoted, style.small, textMax, Qt::AlignLeft, &quotedWidth, &quotedHeight);
        // For more than two lines, the first line's text is kept and the rest is elided to one
        // line width. They are joined with a forced break and laid out again, so the second line
        // holds the elided remainder.
        if (probe->lineCount() > 2) {
            const QTextLine second = probe->lineAt(1);
            const QString head = quoted.left(second.textStart());
            const QString tail = fm.elidedText(quoted.mid(second.textStart()), Qt::ElideRight, textMax);
            quoted = head + QChar::LineSeparator + tail;
            probe = layOut(quoted, style.small, textMax, Qt::AlignLeft, &quotedWidth, &quotedHeight);
        }
        row.quoteLayout = probe;
        row.quoteTextWidth = quotedWidth;
        const qreal authorWidth = std::ceil(authorFm.horizontalAdvance(row.quoteAuthor));
        const qreal innerWidth = std::max(authorWidth, quotedWidth);
        const qreal authorHeight = std::ceil(authorFm.height());
        // 4 px of padding above the author and below the quoted text.
        row.quoteRect = QRectF(0, y, 3 + 8 + innerWidth + 6, 4 + authorHeight + quotedHeight + 4);
        row.quoteTextPos = QPointF(3 + 8, y + 4 + authorHeight);
        contentWidth = std::max(contentWidth, row.quoteRect.width());
        y += row.quoteRect.height() + 6;
    }

    qreal bodyWidth = 0;
    qreal bodyHeight = 0;
    row.bodyLayout = layOut(shownText(body), style.body, contentMax, Qt::AlignLeft, &bodyWidth, &bodyHeight);
    row.bodyPos = QPointF(0, y);
    row.bodyWidth = bodyWidth;
    contentWidth = std::max(contentWidth, bodyWidth);
    y += bodyHeight + 4;

    // Footer: pin, time, send status.
    const QFontMetricsF footerFm(style.footer);
    row.timeText = formatMessageTime(message.sentAt, now, l10n);
    // At least 14 px, so the 14 px status icon fits the footer.
    const qreal footerHeight = std::max<qreal>(14, std::ceil(footerFm.height()));
    qreal x = 0;
    if (message.isPinned) {
        row.pinRect = QRectF(x, y + (footerHeight - 12) / 2, 12, 12);
        x += kPinWidth;
    }
    const qreal timeWidth = std::ceil(footerFm.horizontalAdvance(row.timeText));
    row.timeRect = QRectF(x, y, timeWidth, footerHeight);
    x += timeWidth;
    // The slot is reserved for own messages while their status is anything but sent.
    if (own && message.status != MessageStatus::sent) {
        row.statusRect = QRectF(x + 4, y + (footerHeight - 14) / 2, 14, 14);
        x += kStatusWidth;
    }
    contentWidth = std::max(contentWidth, x);
    y += footerHeight;

    // Content width plus insets, capped at bubbleMax; the footer width x counts towards the
    // content width.
    const qreal bubbleWidth = std::min(bubbleMax, contentWidth + kInsetLeft + kInsetRight);
    const qreal bubbleHeight = y + 2 * kInsetV;

    // Chips under the bubble, wrapping within the column.
    const QList<ReactionGroup> groups = groupReactions(message.reactions, currentUserId);
    const QFontMetricsF emojiFm(style.chipEmoji);
    const QFontMetricsF countFm(style.chipCount);
    qreal chipX = 0;
    qreal chipY = 0;
    // A chip is the emoji with 8 px on each side, plus 3 px and the count when the count exceeds
    // 1, capped at the column width. A chip that would cross columnMax starts a new line unless it
    // is already first on its line. Example: chipX 470 and w 40 with columnMax 488 move to x 0, y
    // 28.
    for (const ReactionGroup &group : groups) {
        qreal w = 8 + std::ceil(emojiFm.horizontalAdvance(group.emoji)) + 8;
        if (group.count > 1)
            w += 3 + std::ceil(countFm.horizontalAdvance(QString::number(group.count)));
        w = std::min(w, columnMax);
        if (chipX > 0 && chipX + w > columnMax) {
            chipX = 0;
            chipY += kChipHeight + kChipGap;
        }
        row.chips.append({ group.emoji, group.count, group.mine, QRectF(chipX, chipY, w, kChipHeight) });
        chipX += w + kChipGap;
    }
    const qreal chipsHeight = groups.isEmpty() ? 0 : kChipGap + chipY + kChipHeight;

    const qreal columnHeight = bubbleHeight + chipsHeight;
    // With an avatar the content is at least 36 px tall. The column sits at its bottom, so bubble
    // and avatar bottoms line up. Example: a 30 px bubble in a run's newest row gives columnTop 4
    // + 6 = 10 and a row height of 44.
    const qreal contentHeight = std::max(columnHeight, row.showAvatar ? kAvatar : 0.0);
    row.height = padTop + contentHeight + padTop;
    const qreal columnTop = padTop + contentHeight - columnHeight;

    // Place everything: bubble column at columnX, aligned at the row's bottom with the avatar.
    row.bubbleRect = QRectF(columnX - 8, columnTop, bubbleWidth, bubbleHeight);
    const QPointF contentOrigin(row.bubbleRect.left() + kInsetLeft, columnTop + kInsetV);
    // Absent parts are left as they are, so they still read as null.
    for (QRectF *rect : { &row.senderRect, &row.quoteRect, &row.pinRect, &row.timeRect, &row.statusRect })
        if (!rect->isNull())
            rect->translate(contentOrigin);
    row.bodyPos += contentOrigin;
    if (row.quoteLayout)
        row.quoteTextPos += contentOrigin;
    // Chips were laid out relative to the column; they move below the bubble with a gap.
    for (ReactionChipGeometry &chip : row.chips)
        chip.rect.translate(columnX, columnTop + bubbleHeight + kChipGap);

    if (row.showAvatar) {
        row.avatarRect = QRectF(kRowSide, padTop + contentHeight - kAvatar, kAvatar, kAvatar);
        row.avatarColor = kDefaultAvatarColor;
        if (message.sender && message.sender->avatarColor)
            row.avatarColor = hexToColorOr(*message.sender->avatarColor, kDefaultAvatarColor);
        if (message.sender && message.sender->avatarEmoji)
            row.avatarEmoji = *message.sender->avatarEmoji;
        row.avatarTappable = hasUsername(message.sender);
    }

    if (style.rightToLeft)
        mirror(row);
    return row;
}

MessageRowLayout::HitResult MessageRowLayout::hitTest(const QPointF &point) const
{
    // Points above or below the row hit nothing; spinner rows never take hits.
    if (point.y() < 0 || point.y() >= height)
        return {};
    if (kind == Kind::spinner)
        return {};
    if (kind == Kind::system) {
        if (openPointRect.contains(point))
            return { Hit::openPoint };
        if (mapRect.contains(point))
            return { Hit::map };
        return { Hit::row };
    }
    // Order matters: the sender, quote and status rects lie inside bubbleRect, so they are tested
    // before the bubble itself.
    for (int i = 0; i < chips.size(); ++i)
        if (chips.at(i).rect.contains(point))
            return { Hit::chip, i };
    if (showAvatar && avatarRect.contains(point))
        return { Hit::avatar };
    if (!senderRect.isNull() && senderRect.contains(point))
        return { Hit::sender };
    if (!quoteRect.isNull() && quoteRect.contains(point))
        return { Hit::quote };
    // The status target grows by 4 px on each side, from 14 to 22 px, to be easier to press.
    if (!statusRect.isNull() && statusRect.adjusted(-4, -4, 4, 4).contains(point))
        return { Hit::failedMark };
    if (bubbleRect.contains(point))
        return { Hit::bubble };
    return { Hit::row };
}

} // namespace moxil
