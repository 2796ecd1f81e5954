#include "presentation/pages/chats/chat_item_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/navigation/shell_actions.h"
#include "presentation/pages/chats/chat_item.h"
#include "presentation/pages/chats/chats_list_model.h"
#include "presentation/pages/map/map_navigation.h"
#include "presentation/widgets/chat_flag_avatar.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

namespace moxil {

namespace {

constexpr int kPadding = 16;
constexpr int kTrailingWidth = 52;
const QColor kDraftRed { 0xF4, 0x43, 0x36 };
const QColor kBadgeBlue { 0x21, 0x96, 0xF3 };
const QColor kBadgeGrey { 0x9E, 0x9E, 0x9E };

QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

} // namespace

QSize ChatItemDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // No width of its own: a list's rows span its viewport, and a fixed width wider than a narrow window's
    // viewport made the list scroll sideways.
    return { 0, kRowHeight };
}

void ChatItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFocusScope rowFocus(painter, option);
    const auto *model = qobject_cast<const ChatsListModel *>(index.model());
    if (!model || index.row() >= model->rowCount())
        return;
    const Chat &chat = model->chatAt(index.row());
    const ColorScheme &scheme = AppTheme::current();
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    const Qt::LayoutDirection direction = option.direction;
    const QRect r = option.rect;
    // Only the wide layout shows the panel, so only there is a row highlighted. The layout is asked last, for the
    // one selected row only: the answer walks up the view's parents.
    const bool selected
        = !m_selectedKey.isEmpty() && m_selectedKey == chatRowKey(chat) && inDesktopLayout(option.widget);

    painter->save();
    // Each text runs in its own direction (a Latin name in an Arabic interface keeps its punctuation);
    // the boxes are already mirrored.
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    QColor background = scheme.surfaceContainerLowest.isValid() ? scheme.surfaceContainerLowest : scheme.surface;
    painter->fillRect(r, background);
    if (selected) {
        QColor fill = scheme.primaryContainer.isValid() ? scheme.primaryContainer : scheme.primary;
        fill.setAlphaF(0.35f);
        painter->fillRect(r, fill);
    } else if (option.state & QStyle::State_MouseOver) {
        QColor hover = scheme.onSurface;
        hover.setAlpha(10);
        painter->fillRect(r, hover);
    }
    painter->setPen(QPen(scheme.outlineVariant, 0.5));
    painter->drawLine(QPointF(r.left(), r.bottom() + 0.75), QPointF(r.right() + 1, r.bottom() + 0.75));

    // Laid out left to right inside the row, each box mirrored for right-to-left.
    const auto place = [&](const QRect &box) { return QStyle::visualRect(direction, r, box); };
    const int avatarWidth = qRound(1.28 * kAvatarSize);
    const QRect avatar
        = place(QRect(r.left() + kPadding, r.top() + (r.height() - kAvatarSize) / 2, avatarWidth, kAvatarSize));
    paintChatFlagAvatar(*painter, QRectF(avatar), chat.color, chat.icon, chat.type == Chat::directType);

    const int textLeft = r.left() + kPadding + avatarWidth + kPadding;
    const int trailingLeft = r.right() - kPadding - kTrailingWidth;
    const int textWidth = std::max(0, trailingLeft - 8 - textLeft);
    const Qt::Alignment leading = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter);

    // Title.
    const QFont titleFont = sized(option.font, 15, 700);
    painter->setFont(titleFont);
    painter->setPen(selected ? scheme.primary : scheme.onSurface);
    const QRect titleBox = place(QRect(textLeft, r.top() + 14, textWidth, 22));
    painter->drawText(titleBox, leading | Qt::TextSingleLine,
        QFontMetrics(titleFont).elidedText(chatShownName(chat), Qt::ElideRight, textWidth));

    // Subtitle: the red draft prefix, then the text on one line.
    const ChatSubtitle subtitle = chatSubtitle(chat, l10n);
    const QFont bodyFont = sized(option.font, 13, 400);
    QRect subtitleBox(textLeft, r.top() + 38, textWidth, 20);
    int used = 0;
    if (subtitle.isDraft) {
        const QFont prefixFont = sized(option.font, 13, 600);
        const QString prefix = l10n.chatsDraftPrefix();
        used = std::min(textWidth, QFontMetrics(prefixFont).horizontalAdvance(prefix));
        painter->setFont(prefixFont);
        painter->setPen(kDraftRed);
        painter->drawText(place(QRect(subtitleBox.left(), subtitleBox.top(), used, subtitleBox.height())),
            leading | Qt::TextSingleLine, prefix);
    }
    painter->setFont(bodyFont);
    painter->setPen(scheme.onSurfaceVariant);
    const int rest = std::max(0, textWidth - used);
    painter->drawText(place(QRect(subtitleBox.left() + used, subtitleBox.top(), rest, subtitleBox.height())),
        leading | Qt::TextSingleLine, QFontMetrics(bodyFont).elidedText(subtitle.text, Qt::ElideRight, rest));

    // Trailing: the time, and the badge 4 pixels below it.
    const QFont timeFont = sized(option.font, 11, 400);
    painter->setFont(timeFont);
    painter->setPen(scheme.onSurfaceVariant);
    const QRect timeBox = place(QRect(trailingLeft, r.top() + 14, kTrailingWidth, 16));
    painter->drawText(
        timeBox, trailing | Qt::TextSingleLine, activityTimeLabel(chat.lastActivityAt(), QDateTime::currentDateTime()));
    const UnreadBadge badge = unreadBadge(chat);
    if (badge.kind != UnreadBadge::Kind::None) {
        const QRect circle = place(QRect(r.right() - kPadding - 24, r.top() + 14 + 16 + 4, 24, 24));
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(badge.kind == UnreadBadge::Kind::Active ? kBadgeBlue : kBadgeGrey);
        painter->drawEllipse(circle);
        painter->setFont(sized(option.font, 12, 600));
        painter->setPen(Qt::white);
        painter->drawText(circle, Qt::AlignCenter, badge.text);
    }
    painter->restore();
}

} // namespace moxil
