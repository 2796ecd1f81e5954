/*
 * Paints three look previews for the chat editing page: a strip of background tiles, a
 * conversation preview with two sample bubbles, and a round avatar. Each widget only stores what
 * its setter is handed and repaints. BackgroundPicker reports clicks and arrow keys through
 * backgroundChosen without moving its own selection, so the owner must call setSelection for the
 * mark to follow. The tiles and the preview both paint through paintChatBackground with a
 * chatBackgroundLook built from the chat colour, and these two repaint on language, palette and
 * layout-direction changes.
 */
#include "presentation/pages/chat_info/chat_appearance.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "core/utils/color_utils.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/chat_background.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace moxil {

namespace {

QString translatedDefault()
{
    // When maybeOf has no instance, a default-constructed AppLocalizations still supplies the
    // caption text.
    return AppLocalizations::maybeOf().value_or(AppLocalizations()).chatBackgroundDefault();
}

// The colour arrives by value, so only the returned copy gets the new alpha.
QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}

// One sample bubble at `anchor` (its bottom corner on the leading or trailing side).
QRectF paintBubble(QPainter &painter, const QRectF &area, qreal bottom, const QString &text, bool own,
    const QColor &chatColor, bool dark, bool rtl)
{
    // A copy of the painter's font at 13 px; the painter itself switches to it only at the text
    // step below.
    QFont font = painter.font();
    font.setPixelSize(13);
    const QFontMetricsF metrics(font);
    // The text width is capped so the bubble, text plus 24 px padding, never passes 80 % of the
    // area. Example: area 296 wide gives maxWidth 236.8, text at most 212.8, bubble at most 236.8.
    const qreal maxWidth = area.width() * 0.8;
    const qreal textWidth = qMin(metrics.horizontalAdvance(text), maxWidth - 24);
    const QRectF bubble(0, 0, textWidth + 24, metrics.height() + 12);
    // Own bubbles go to the trailing side: right in left-to-right, left in right-to-left; the
    // other bubble mirrors that.
    const bool atEnd = own != rtl;
    // The bubble is shifted so its bottom edge rests on `bottom`.
    QRectF placed = bubble.translated(atEnd ? area.right() - bubble.width() : area.left(), bottom - bubble.height());
    // Shadow: black at 8 %, one pixel down.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 20));
    // Drawn before the fill so the bubble covers it except for the lip below.
    painter.drawRoundedRect(placed.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), 16, 16);
    QColor fill;
    QColor ink;
    if (own) {
        // The own bubble takes the chat colour, more transparent in the dark theme.
        fill = withAlpha(chatColor, dark ? 0.70 : 0.85);
        ink = Qt::white;
    } else {
        fill = dark ? QColor(0x42, 0x42, 0x42) : QColor(Qt::white);
        ink = dark ? QColor(Qt::white) : QColor(0, 0, 0, 222);
    }
    painter.setBrush(fill);
    painter.drawRoundedRect(placed, 16, 16);
    painter.setFont(font);
    painter.setPen(ink);
    // The text is inset by the 12 and 6 px padding and elided to textWidth, so overlong text ends
    // in an ellipsis instead of spilling out.
    painter.drawText(placed.adjusted(12, 6, -12, -6), Qt::AlignVCenter | Qt::AlignLeft,
        metrics.elidedText(text, Qt::ElideRight, textWidth));
    // Returning the placed rectangle lets the caller stack the next bubble above it.
    return placed;
}

} // namespace

// ---- BackgroundPicker

BackgroundPicker::BackgroundPicker(QWidget *parent)
    : QWidget(parent)
    , m_color(kDefaultChatColor)
{
    setObjectName(QStringLiteral("backgroundPicker"));
    // Strong focus lets a click or Tab give it focus, which keyPressEvent needs for the arrow
    // keys.
    setFocusPolicy(Qt::StrongFocus);
    markOwnFocus(this); // paints its focus itself
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void BackgroundPicker::setSelection(std::int64_t background, const QColor &chatColor)
{
    m_selected = background;
    // An invalid colour falls back to kDefaultChatColor, so tiles never paint from an invalid
    // colour.
    m_color = chatColor.isValid() ? chatColor : kDefaultChatColor;
    update();
}

QSize BackgroundPicker::sizeHint() const
{
    // Spacing is counted after every tile, the last too: 6 × (80 + 12) = 552 wide; the extra 4 px
    // give the 2 px above and below the tiles that tileRect's y = 2 assumes.
    return { tileCount * (tileWidth + tileSpacing), tileHeight + 4 };
}

QSize BackgroundPicker::minimumSizeHint() const
{
    // Equal to the hint so layouts cannot squeeze the fixed strip.
    return sizeHint();
}

QRect BackgroundPicker::tileRect(int number) const
{
    // An out-of-range number yields a null rectangle, which contains no point.
    if (number < 0 || number >= tileCount)
        return {};
    const int x = number * (tileWidth + tileSpacing);
    const QRect tile(x, 2, tileWidth, tileHeight);
    if (layoutDirection() == Qt::RightToLeft)
        return QRect(width() - tile.right() - 1, tile.top(), tile.width(), tile.height());
    return tile;
}

int BackgroundPicker::tileAt(const QPoint &pos) const
{
    // A point in a gap between tiles or outside the strip matches none and gives −1.
    for (int i = 0; i < tileCount; ++i) {
        if (tileRect(i).contains(pos))
            return i;
    }
    return -1;
}

void BackgroundPicker::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDark();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int number = 0; number < tileCount; ++number) {
        // Inset by 1.5 px so the 3 px selection border stays inside the tile's rectangle.
        const QRectF tile = QRectF(tileRect(number)).adjusted(1.5, 1.5, -1.5, -1.5);
        QPainterPath outline;
        outline.addRoundedRect(tile, 12, 12);
        painter.fillPath(outline, dark ? QColor(0x30, 0x30, 0x30) : QColor(0xF5, 0xF5, 0xF5));

        QPainterPath inside;
        inside.addRoundedRect(tile, 10, 10);
        painter.save();
        painter.setClipPath(inside);
        // The look is rebuilt per tile, and the pattern opacity is overridden so it reads on the
        // small tiles.
        ChatBackgroundLook look = chatBackgroundLook(m_color, dark);
        look.patternOpacity = dark ? 0.4 : 0.6;
        // The tile number is passed as the background number, so tile index and background value
        // are the same thing.
        paintChatBackground(painter, tile, number, look);
        painter.restore();

        if (number == 0) {
            // The default look: what the conversation draws, with its caption.
            QFont font = painter.font();
            font.setPixelSize(11);
            painter.setFont(font);
            const QString caption = translatedDefault();
            // Chip width is caption width plus 12, capped at the tile width minus 8; it spans from
            // 24 to 6 px above the tile's bottom.
            const qreal captionWidth = qMin(QFontMetricsF(font).horizontalAdvance(caption) + 12, tile.width() - 8);
            const QRectF chip(tile.center().x() - captionWidth / 2, tile.bottom() - 24, captionWidth, 18);
            painter.setPen(Qt::NoPen);
            painter.setBrush(dark ? QColor(0, 0, 0, 140) : QColor(255, 255, 255, 200));
            painter.drawRoundedRect(chip, 9, 9);
            painter.setPen(dark ? QColor(0xE0, 0xE0, 0xE0) : QColor(0x61, 0x61, 0x61));
            painter.drawText(
                chip, Qt::AlignCenter, QFontMetricsF(font).elidedText(caption, Qt::ElideRight, chip.width() - 6));
        }
        // A selection outside 0..5 marks no tile.
        if (number == m_selected) {
            const QPointF centre = tile.center();
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 178));
            painter.drawEllipse(centre, 13, 13);
            // The 18 px check is offset by half its size to sit in the middle of the 13 px radius
            // disc.
            painter.drawPixmap(
                centre - QPointF(9, 9), materialPixmap(QStringLiteral("check"), m_color, 18, devicePixelRatioF()));
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(m_color, 3));
            painter.drawRoundedRect(tile, 12, 12);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QColor(0x9E, 0x9E, 0x9E, 77), 1));
            painter.drawRoundedRect(tile, 12, 12);
        }
        // Focus shows only as a dotted ring around the selected tile.
        if (hasFocus() && number == m_selected) {
            painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
            painter.drawRoundedRect(tile.adjusted(-1.5, -1.5, 1.5, 1.5), 13, 13);
        }
    }
}

void BackgroundPicker::mouseReleaseEvent(QMouseEvent *event)
{
    const int tile = tileAt(event->position().toPoint());
    // Only a left-button release on a tile reports a choice; releases in gaps or with other
    // buttons do nothing here.
    if (event->button() == Qt::LeftButton && tile >= 0)
        emit backgroundChosen(tile);
    QWidget::mouseReleaseEvent(event);
}

void BackgroundPicker::keyPressEvent(QKeyEvent *event)
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int step = 0;
    // Arrows follow what the user sees: in right-to-left the tiles are mirrored, so Right moves to
    // a lower number.
    if (event->key() == Qt::Key_Right)
        step = rtl ? -1 : 1;
    else if (event->key() == Qt::Key_Left)
        step = rtl ? 1 : -1;
    if (step != 0) {
        // Clamped to 0..5: at tile 5, Right in left-to-right gives 6 and is emitted as 5.
        // m_selected is not changed here, so until setSelection is called each press emits from
        // the same base.
        const int next = int(qBound<std::int64_t>(std::int64_t(0), m_selected + step, std::int64_t(tileCount - 1)));
        emit backgroundChosen(next);
        // The arrow is consumed and not passed to the base class.
        return;
    }
    QWidget::keyPressEvent(event);
}

void BackgroundPicker::changeEvent(QEvent *event)
{
    // The caption text, theme colours and mirrored tile positions all depend on these events.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

// ---- ChatPreview

ChatPreview::ChatPreview(QWidget *parent)
    : QWidget(parent)
    , m_color(kDefaultChatColor)
{
    setObjectName(QStringLiteral("chatPreview"));
    // Fixed height, width following the layout.
    setFixedHeight(130);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChatPreview::setLook(std::int64_t background, const QColor &chatColor)
{
    m_background = background;
    m_color = chatColor.isValid() ? chatColor : kDefaultChatColor;
    update();
}

QSize ChatPreview::sizeHint() const
{
    return { 320, 130 };
}

void ChatPreview::paintEvent(QPaintEvent *)
{
    const bool dark = AppTheme::isDark();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QPainterPath panel;
    panel.addRoundedRect(area, 16, 16);
    // Clipping to the rounded panel keeps the fill, pattern and bubbles inside the 16 px corners.
    painter.setClipPath(panel);
    painter.fillRect(area, dark ? QColor(0x21, 0x21, 0x21) : QColor(0xEE, 0xEE, 0xEE));
    paintChatBackground(painter, area, m_background, chatBackgroundLook(m_color, dark));

    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    // Bubbles sit in a 12 px margin inside the panel.
    const QRectF inner = area.adjusted(12, 12, -12, -12);
    // The sent bubble is placed first on the bottom so the received one can go 6 px above its top;
    // they read top to bottom as message 1 then message 2.
    const QRectF sent = paintBubble(painter, inner, inner.bottom(), l10n.chatPreviewMsg2(), true, m_color, dark, rtl);
    paintBubble(painter, inner, sent.top() - 6, l10n.chatPreviewMsg1(), false, m_color, dark, rtl);
}

void ChatPreview::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange
        || event->type() == QEvent::LayoutDirectionChange)
        update();
    QWidget::changeEvent(event);
}

// ---- EditChatAvatar

EditChatAvatar::EditChatAvatar(QWidget *parent)
    : QWidget(parent)
    , m_color(kDefaultChatColor)
{
    setObjectName(QStringLiteral("editChatAvatar"));
    setFixedSize(96, 96);
}

void EditChatAvatar::setLook(const QString &emoji, const QColor &color)
{
    m_emoji = emoji;
    // Unlike the other two widgets, an invalid colour is stored as given.
    m_color = color;
    update();
}

QSize EditChatAvatar::sizeHint() const
{
    return { 96, 96 };
}

void EditChatAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
    // With no emoji a white chat icon stands in the middle of the disc.
    if (m_emoji.isEmpty()) {
        painter.drawPixmap(rect().center() - QPoint(23, 23),
            materialPixmap(QStringLiteral("chat"), Qt::white, 48, devicePixelRatioF()));
        return;
    }
    QFont font = painter.font();
    // The emoji is drawn as 48 px white text centred in the circle.
    font.setPixelSize(48);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(rect(), Qt::AlignCenter, m_emoji);
}

} // namespace moxil
