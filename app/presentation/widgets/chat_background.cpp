/*
 * Paints a chat's tinted background. A background number is narrowed to a pattern 1..5, and
 * paintChatBackground fills the area with the look's tint, then tiles that pattern's SVG over it,
 * recoloured and faded. tintedTile renders each pattern, colour and pixel ratio once and keeps the
 * result in a cache shared by every caller. ChatBackgroundWidget stores the number and colour and
 * repaints through the same function over its palette's window colour.
 */
#include "presentation/widgets/chat_background.h"

#include "core/theme/app_theme.h"
#include "core/utils/color_utils.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace moxil {

namespace {

// The tinted tile of one pattern, colour and pixel ratio; rendering an SVG per paint would be wasteful.
QPixmap tintedTile(int pattern, const QColor &color, qreal dpr)
{
    // With no cost given at insert, each tile counts as one, so at most 40 are kept and the least
    // recently used is dropped first.
    static QCache<QString, QPixmap> cache(40);
    const QString key = QStringLiteral("%1|%2|%3").arg(pattern).arg(color.rgba()).arg(dpr);
    if (QPixmap *found = cache.object(key))
        return *found;

    QSvgRenderer renderer(QStringLiteral(":/assets/backgrounds/bg%1.svg").arg(pattern));
    QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.isEmpty())
        return {};
    // Rendered at device pixels, so a 100 x 100 SVG at ratio 2 becomes a 200 x 200 image; it is
    // then tagged with the ratio so it draws at its logical size and stays sharp.
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        renderer.render(&p);
        // SourceIn keeps each pixel's coverage from the rendered pattern but replaces its colour,
        // which flattens the drawing to the single tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), color);
    }
    image.setDevicePixelRatio(dpr);
    auto *pixmap = new QPixmap(QPixmap::fromImage(image));
    // The cache takes ownership of the pointer on insert, so the value to return is copied first.
    const QPixmap copy = *pixmap;
    cache.insert(key, pixmap);
    return copy;
}

} // namespace

int chatBackgroundPattern(std::int64_t background)
{
    // For example, 3 gives 3, while 0, -2 and 9 all give 1.
    return background >= 1 && background <= 5 ? int(background) : 1;
}

QString chatBackgroundAsset(std::int64_t background)
{
    return QStringLiteral(":/assets/backgrounds/bg%1.svg").arg(chatBackgroundPattern(background));
}

ChatBackgroundLook chatBackgroundLook(const QColor &chatColor, bool dark)
{
    ChatBackgroundLook look;
    look.fill = chatColor;
    // setAlphaF replaces any alpha the chat colour already had.
    look.fill.setAlphaF(dark ? 0.08 : 0.12);
    // The colour is rebuilt from red, green and blue only, so the pattern colour is opaque and its
    // strength comes from patternOpacity alone.
    look.patternColor = dark ? QColor(Qt::white) : QColor(chatColor.red(), chatColor.green(), chatColor.blue());
    look.patternOpacity = dark ? 0.07 : 0.12;
    return look;
}

void paintChatBackground(QPainter &painter, const QRectF &area, std::int64_t background, const ChatBackgroundLook &look)
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    painter.fillRect(area, look.fill);
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap tile = tintedTile(chatBackgroundPattern(background), look.patternColor, dpr);
    if (!tile.isNull()) {
        // The opacity is multiplied rather than set, so a painter the caller has already faded
        // fades the pattern too; restore() below undoes this along with the clip.
        painter.setOpacity(painter.opacity() * look.patternOpacity);
        painter.drawTiledPixmap(area, tile, QPointF(0, 0));
    }
    painter.restore();
}

ChatBackgroundWidget::ChatBackgroundWidget(QWidget *parent)
    : QWidget(parent)
    , m_color(kDefaultChatColor)
{
    setObjectName(QStringLiteral("chatBackground"));
}

void ChatBackgroundWidget::setChatBackground(std::int64_t background, const QString &color)
{
    m_background = background;
    m_color = hexToColorOr(color, kDefaultChatColor);
    update();
}

void ChatBackgroundWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window colour is the opaque base that paintChatBackground expects the caller to paint;
    // its translucent tint is blended over it.
    painter.fillRect(rect(), palette().window());
    paintChatBackground(painter, rect(), m_background, chatBackgroundLook(m_color, AppTheme::isDark()));
}

} // namespace moxil
