/*
 * Turns a vector of leaderboard JSON entries into list rows and paints each row. setEntries swaps
 * the whole vector under a model reset, and data reads one entry per row through the leaderboard
 * helpers. The position comes from the row index, not from the entry. The delegate reads the model
 * only through its roles. A non-empty username role marks a row as linked, which adds a hover
 * tint, a bolder title in the primary colour and a second "@username" line. Geometry is measured
 * from the leading edge and mirrored by hand for right-to-left rows.
 */
#include "presentation/pages/chat_info/chat_leaderboard_model.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "core/utils/bidi_text.h"
#include "presentation/pages/chat_info/chat_info_rules.h"

#include <QPainter>
#include <QPainterPath>

namespace moxil {

// A full reset instead of row inserts: views drop every row and re-query, so an empty vector
// leaves a list with zero rows.
void ChatLeaderboardModel::setEntries(std::vector<nlohmann::json> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

int ChatLeaderboardModel::rowCount(const QModelIndex &parent) const
{
    // A flat list, so only the invisible root has children; any valid parent reports zero rows.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ChatLeaderboardModel::data(const QModelIndex &index, int role) const
{
    // Guards against indexes left over from before a reset that shrank the vector.
    if (!index.isValid() || index.row() >= int(m_entries.size()))
        return {};
    const nlohmann::json &entry = m_entries[size_t(index.row())];
    switch (role) {
    case PositionRole:
        // One-based rank from the row, so the backend's order is the ranking: row 0 gives 1, row 2
        // gives 3.
        return index.row() + 1;
    // The view's default text and the title role give the same string.
    case Qt::DisplayRole:
    case TitleRole:
        return leaderboard::title(entry);
    case UsernameRole:
        return leaderboard::username(entry);
    case ScoreRole:
        // Widened to qint64 so the QVariant carries a 64-bit integer, which the delegate reads
        // back with toLongLong.
        return qint64(leaderboard::score(entry));
    case AvatarColorRole:
        return leaderboard::avatarColor(entry);
    case AvatarEmojiRole:
        return leaderboard::avatarEmoji(entry);
    case Qt::ToolTipRole: {
        const QString user = leaderboard::username(entry);
        // No tooltip at all for a row without a username, instead of a bare "@".
        return user.isEmpty() ? QVariant() : QVariant(QStringLiteral("@") + user);
    }
    default:
        return {};
    }
}

// Always the full view width and a fixed 64 px height, which lets the list use uniform item sizes.
QSize ChatLeaderboardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), rowHeight };
}

void ChatLeaderboardDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFocusScope rowFocus(painter, option);
    const ColorScheme &scheme = AppTheme::current();
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;
    const int position = index.data(ChatLeaderboardModel::PositionRole).toInt();
    const QString username = index.data(ChatLeaderboardModel::UsernameRole).toString();
    const bool linked = !username.isEmpty();

    // Render hints, pen, brush and font all change below; the restore at the end hands the painter
    // back in the caller's state.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // Only linked rows open a profile, so only they show the faint hover fill (onSurface at alpha
    // 14 of 255).
    if (linked && (option.state & QStyle::State_MouseOver))
        painter->fillRect(row, QColor(scheme.onSurface.red(), scheme.onSurface.green(), scheme.onSurface.blue(), 14));

    // Lays a box of `width` from the leading edge at `x` (mirrored for right-to-left).
    auto box = [&](int x, int width) {
        // Example: a row from x 0 to 399 with box(16, 32) spans x 16 to 47 left-to-right, and 352
        // to 383 right-to-left, where 399 − 16 − 32 + 1 = 352, so both sit 16 px from the leading
        // edge.
        return rtl ? QRect(row.right() - x - width + 1, row.top(), width, row.height())
                   : QRect(row.left() + x, row.top(), width, row.height());
    };

    // Position.
    const QRect positionBox = box(16, 32);
    QFont font = option.font;
    // Medal positions get a larger bold label in the main text colour; plain numbers a smaller one
    // in the secondary colour.
    if (leaderboard::isMedal(position)) {
        font.setPixelSize(24);
        font.setBold(true);
        painter->setPen(scheme.onSurface);
    } else {
        font.setPixelSize(15);
        painter->setPen(scheme.onSurfaceVariant);
    }
    painter->setFont(font);
    painter->drawText(positionBox, Qt::AlignCenter, leaderboard::positionLabel(position));

    // Avatar.
    const QRect avatarBox = box(56, 40);
    // A 40 px circle centred on the row's middle, whatever the row height, starting at the avatar
    // box's left edge in either direction.
    const QRect circle(avatarBox.left(), row.center().y() - 20, 40, 40);
    painter->setPen(Qt::NoPen);
    painter->setBrush(index.data(ChatLeaderboardModel::AvatarColorRole).value<QColor>());
    painter->drawEllipse(circle);
    const QString emoji = index.data(ChatLeaderboardModel::AvatarEmojiRole).toString();
    // The entry's emoji is drawn on the colour circle when present; otherwise a white "person"
    // icon is drawn.
    if (!emoji.isEmpty()) {
        QFont emojiFont = option.font;
        emojiFont.setPixelSize(20);
        painter->setFont(emojiFont);
        painter->setPen(Qt::white);
        painter->drawText(circle, Qt::AlignCenter, emoji);
    } else {
        // Rendered at the device's pixel ratio so it stays sharp; its 20 px logical size is why it
        // is offset by 10 px from the circle's centre.
        const QPixmap person
            = materialPixmap(QStringLiteral("person"), Qt::white, 20, painter->device()->devicePixelRatioF());
        painter->drawPixmap(circle.center() - QPoint(10, 10), person);
    }

    // Score pill.
    QFont scoreFont = option.font;
    scoreFont.setPixelSize(14);
    scoreFont.setBold(true);
    const QString score = QString::number(index.data(ChatLeaderboardModel::ScoreRole).toLongLong());
    // The pill hugs the number with 12 px of padding on each side, e.g. a score 30 px wide gives a
    // 54 px pill.
    const int pillWidth = QFontMetrics(scoreFont).horizontalAdvance(score) + 24;
    // The pill sits on the trailing edge, 16 px in, so it is placed by hand instead of through
    // box, which measures from the leading edge.
    const QRect pill = rtl ? QRect(row.left() + 16, row.center().y() - 14, pillWidth, 28)
                           : QRect(row.right() - 16 - pillWidth + 1, row.center().y() - 14, pillWidth, 28);
    QColor pillColor = scheme.primaryContainer;
    pillColor.setAlphaF(0.6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(pillColor);
    painter->drawRoundedRect(pill, 12, 12);
    painter->setFont(scoreFont);
    painter->setPen(scheme.onPrimaryContainer);
    painter->drawText(pill, Qt::AlignCenter, score);

    // Title and the username line.
    const int textStart = 56 + 40 + 12;
    // What is left between the avatar and the pill: a 400 px row with a 54 px pill gives 400 − 108
    // − 54 − 16 − 12 = 210 px.
    const int textWidth = row.width() - textStart - pillWidth - 16 - 12;
    // Clamped at zero so a very narrow row yields an empty box instead of a negative width.
    QRect textBox = box(textStart, qMax(0, textWidth));
    QFont titleFont = option.font;
    titleFont.setPixelSize(15);
    // The bolder title weight, like the primary colour below, marks a row that can be clicked.
    if (linked)
        titleFont.setWeight(QFont::DemiBold);
    QFont userFont = option.font;
    userFont.setPixelSize(12);
    const QFontMetrics titleMetrics(titleFont);
    const QFontMetrics userMetrics(userFont);
    // Height of the text block: the title alone, or the title plus a 2 px gap and the username
    // line for a linked row.
    const int block = titleMetrics.height() + (linked ? userMetrics.height() + 2 : 0);
    // Starts the block so it is centred on the row's middle.
    int y = row.center().y() - block / 2;
    // Absolute: the painter would mirror a plain right alignment back to the left in a right-to-left row.
    const Qt::Alignment align = Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    painter->setFont(titleFont);
    painter->setPen(linked ? scheme.primary : scheme.onSurface);
    const QString title = index.data(ChatLeaderboardModel::TitleRole).toString();
    painter->drawText(QRect(textBox.left(), y, textBox.width(), titleMetrics.height()), align,
        titleMetrics.elidedText(title, Qt::ElideRight, textBox.width()));
    // The username line goes 2 px under the title; "@" + username is elided to the text box before
    // leftToRight receives it.
    if (linked) {
        y += titleMetrics.height() + 2;
        painter->setFont(userFont);
        painter->setPen(scheme.onSurfaceVariant);
        painter->drawText(QRect(textBox.left(), y, textBox.width(), userMetrics.height()), align,
            leftToRight(userMetrics.elidedText(QStringLiteral("@") + username, Qt::ElideRight, textBox.width())));
    }
    // Pairs with the save above; leaving it out would leak the fonts and pens into the next row.
    painter->restore();
}

} // namespace moxil
