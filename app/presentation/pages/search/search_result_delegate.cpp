/*
 * Paints the rows of a SearchResultsModel in three forms. Section headers are one small muted
 * line. Message hits get a chat avatar, a bold title, two lines of message text and a day.month
 * date. Any other hit gets an icon with one or two text lines. sizeHint gives each form a fixed
 * height. paint lays out boxes in left-to-right coordinates and mirrors each through
 * QStyle::visualRect for right-to-left interfaces. Both reach the row through rowOf.
 */
#include "presentation/pages/search/search_result_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "presentation/pages/search/search_results_model.h"
#include "presentation/pages/search/search_rows.h"
#include "presentation/widgets/chat_flag_avatar.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace moxil {

namespace {

// Inset from both row edges; the same amount sits before the avatar or icon and after the text or
// date.
constexpr int kPadding = 16;

// Returns a copy of font with a pixel size and a numeric weight, e.g. 600 for titles.
QFont sized(QFont font, int pixels, int weight)
{
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    return font;
}

const SearchRow *rowOf(const QModelIndex &index)
{
    // Null when the index belongs to another model or its row is out of range. sizeHint then gives
    // the hit height and paint draws nothing.
    const auto *model = qobject_cast<const SearchResultsModel *>(index.model());
    if (!model || index.row() < 0 || index.row() >= model->rowCount())
        return nullptr;
    return &model->rowAt(index.row());
}

} // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const SearchRow *row = rowOf(index);
    int height = kHitHeight;
    if (row && std::holds_alternative<SearchHeaderRow>(*row))
        height = kHeaderHeight;
    else if (row && std::holds_alternative<MessageSearchHit>(*row))
        height = kMessageHeight;
    // No width of its own: the rows span the viewport, whatever width it had when they were measured.
    return { 0, height };
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const RowFocusScope rowFocus(painter, option);
    const SearchRow *row = rowOf(index);
    if (!row)
        return;
    const ColorScheme &scheme = AppTheme::current();
    const QRect r = option.rect;
    const Qt::LayoutDirection direction = option.direction;
    // Mirrors a box within r. E.g. with r spanning x 0 to 399 in a right-to-left interface, a box
    // at x 16 that is 41 wide moves to x 343, keeping its 16-pixel gap from the right edge.
    const auto place = [&](const QRect &box) { return QStyle::visualRect(direction, r, box); };
    const Qt::Alignment leading = QStyle::visualAlignment(direction, Qt::AlignLeft | Qt::AlignVCenter);
    const Qt::Alignment trailing = QStyle::visualAlignment(direction, Qt::AlignRight | Qt::AlignVCenter);

    painter->save();
    // Each text runs in its own direction (a Latin name in an Arabic interface keeps its punctuation);
    // the boxes are already mirrored.
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    painter->setRenderHint(QPainter::Antialiasing);
    const QString title = searchRowTitle(*row);

    // Headers use 12-pixel semi-bold letter-spaced text at 55% opacity in a 20-pixel box 12 pixels
    // below the top. They return early, so they never get the hover fill.
    if (std::holds_alternative<SearchHeaderRow>(*row)) {
        QFont font = sized(option.font, 12, 600);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        painter->setFont(font);
        QColor color = scheme.onSurface;
        color.setAlphaF(0.55f);
        painter->setPen(color);
        painter->drawText(
            place(QRect(r.left() + kPadding, r.top() + 12, r.width() - 2 * kPadding, 20)), leading, title);
        painter->restore();
        return;
    }

    if (option.state & QStyle::State_MouseOver) {
        QColor hover = scheme.onSurface;
        // Alpha 10 of 255 gives a faint tint of the text colour.
        hover.setAlpha(10);
        painter->fillRect(r, hover);
    }
    const QString subtitle = searchRowSubtitle(*row);
    // Message hits get a heavier title (600) than other hits (500).
    const QFont titleFont = sized(option.font, 15, std::holds_alternative<MessageSearchHit>(*row) ? 600 : 500);
    const QFont bodyFont = sized(option.font, 13, 400);

    if (const auto *message = std::get_if<MessageSearchHit>(&*row)) {
        // qRound(40.96) gives 41, a box 41 wide and 32 high.
        const int avatarWidth = qRound(1.28 * 32);
        const QRect avatar = place(QRect(r.left() + kPadding, r.top() + 12, avatarWidth, 32));
        paintChatFlagAvatar(*painter, QRectF(avatar), messageHitChatColor(*message), messageHitChatIcon(*message),
            messageHitIsDirect(*message));
        const int textLeft = r.left() + kPadding + avatarWidth + 12;
        const int dateWidth = 44;
        // E.g. r from x 0 to 399: textLeft is 0 + 16 + 41 + 12 = 69, and the width is 399 − 16 −
        // 44 − 8 − 69 = 262. A narrow row clamps the width to 0.
        const int textWidth = std::max(0, r.right() - kPadding - dateWidth - 8 - textLeft);
        painter->setFont(titleFont);
        painter->setPen(scheme.onSurface);
        painter->drawText(place(QRect(textLeft, r.top() + 8, textWidth, 20)), leading | Qt::TextSingleLine,
            QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        // Two lines of the message, the second cut with an ellipsis.
        painter->setFont(bodyFont);
        painter->setPen(scheme.onSurfaceVariant);
        const QFontMetrics metrics(bodyFont);
        QString text = subtitle;
        // Newlines become spaces so that the message flows into the two drawn lines.
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        // The layout is used only to find where the first line breaks at textWidth. Breaking
        // anywhere lets a long word without spaces still split, and each message's direction comes
        // from its own text.
        QTextLayout layout(text, bodyFont);
        QTextOption textOption;
        textOption.setTextDirection(text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
        textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(textOption);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        QString firstLine;
        QString rest;
        // For an empty message no valid line is made, and both drawn lines stay empty.
        if (first.isValid()) {
            first.setLineWidth(textWidth);
            firstLine = text.mid(first.textStart(), first.textLength());
            rest = text.mid(first.textStart() + first.textLength());
        }
        layout.endLayout();
        painter->drawText(
            place(QRect(textLeft, r.top() + 30, textWidth, 18)), leading | Qt::TextSingleLine, firstLine.trimmed());
        painter->drawText(place(QRect(textLeft, r.top() + 48, textWidth, 18)), leading | Qt::TextSingleLine,
            metrics.elidedText(rest.trimmed(), Qt::ElideRight, textWidth));
        painter->setFont(sized(option.font, 11, 400));
        painter->drawText(place(QRect(r.right() - kPadding - dateWidth, r.top() + 8, dateWidth, 16)), trailing,
            messageHitSentAt(*message, QDateTime::currentDateTime()).toString(QStringLiteral("dd.MM")));
        painter->restore();
        return;
    }

    // Users get a person icon, points a place icon, and every other hit the chat bubble.
    QString icon = QStringLiteral("chat_bubble_outline");
    if (std::holds_alternative<UserHit>(*row))
        icon = QStringLiteral("person");
    else if (std::holds_alternative<PointHit>(*row))
        icon = QStringLiteral("place");
    const QRect iconBox = place(QRect(r.left() + kPadding, r.top() + (r.height() - 24) / 2, 24, 24));
    painter->drawPixmap(
        iconBox, materialPixmap(icon, scheme.onSurfaceVariant, 24, painter->device()->devicePixelRatioF()));
    // Text starts after the padding, the 24-pixel icon and a 24-pixel gap, i.e. 64 pixels from the
    // row's leading edge.
    const int textLeft = r.left() + kPadding + 24 + 24;
    const int textWidth = std::max(0, r.right() - kPadding - textLeft);
    const bool twoLines = !subtitle.isEmpty();
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    // With a subtitle the title sits in a 22-pixel box 9 pixels below the top. Without one, its
    // box spans the whole row height and the vertical centring of leading centres it.
    painter->drawText(place(QRect(textLeft, twoLines ? r.top() + 9 : r.top(), textWidth, twoLines ? 22 : r.height())),
        leading | Qt::TextSingleLine, QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
    if (twoLines) {
        painter->setFont(bodyFont);
        painter->setPen(scheme.onSurfaceVariant);
        QString line = subtitle;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        painter->drawText(place(QRect(textLeft, r.top() + 32, textWidth, 20)), leading | Qt::TextSingleLine,
            QFontMetrics(bodyFont).elidedText(line, Qt::ElideRight, textWidth));
    }
    painter->restore();
}

} // namespace moxil
