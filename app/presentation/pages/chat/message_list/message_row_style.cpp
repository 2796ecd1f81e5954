/*
 * Builds the fonts and colours message rows use from one base font and a colour scheme; each
 * derived font is a copy of the base, so it keeps the family and other settings and changes only
 * size or weight.
 */
#include "presentation/pages/chat/message_list/message_row_style.h"

namespace moxil {

QFont pixelSizedFont(const QFont &base, int pixels, bool bold)
{
    QFont font = base;
    font.setPixelSize(pixels);
    if (bold)
        font.setWeight(QFont::Bold);
    return font;
}

MessageRowStyle MessageRowStyle::make(const QFont &base, const ColorScheme &colors, Qt::LayoutDirection direction)
{
    MessageRowStyle style;
    style.body = base;
    // QFont reports -1 for a size that was never set, so a base with neither a pixel nor a point
    // size gets 14 px.
    if (style.body.pixelSize() <= 0 && style.body.pointSizeF() <= 0)
        style.body.setPixelSize(14);
    // The label copies the base rather than the body, so it does not take the 14 px fallback.
    style.label = base;
    style.label.setWeight(QFont::Bold);
    style.small = pixelSizedFont(base, 12);
    style.smallBold = pixelSizedFont(base, 12, true);
    style.footer = pixelSizedFont(base, 11);
    style.chipEmoji = pixelSizedFont(base, 14);
    style.chipCount = pixelSizedFont(base, 11);
    style.avatarEmoji = pixelSizedFont(base, 24);
    style.burstEmoji = pixelSizedFont(base, 72);
    style.colors = colors;
    // Each bubble and text colour falls back to a plainer scheme colour when the preferred one is
    // invalid.
    style.ownBubble = colors.primaryContainer.isValid() ? colors.primaryContainer : colors.primary;
    style.otherBubble = colors.surfaceContainerHighest.isValid() ? colors.surfaceContainerHighest : colors.surface;
    style.bodyText = colors.onSurface;
    style.grey = colors.onSurfaceVariant.isValid() ? colors.onSurfaceVariant : QColor(Qt::gray);
    style.rightToLeft = direction == Qt::RightToLeft;
    return style;
}

} // namespace moxil
