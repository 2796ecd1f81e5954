#pragma once

// The markers of a chat's territory map, painted into a square's 52 x 52 tap area: the chat's flag with a
// level badge for an own square or an enemy's; a coloured round button (plus, or shield while immune) for a
// free square; an orange crossed-swords dot while a square is under attack and, on own squares, a blue shield
// dot while immunity lasts. Colours that cannot be read fall back to the standard blue.

#include "presentation/bloc/territory/territory_square.h"

#include <QColor>
#include <QString>

class QPainter;
class QRectF;

namespace moxil {

// The standard blue of the territory map, for colour texts that cannot be read.
inline const QColor kTerritoryFallbackColor { 0x21, 0x96, 0xF3 };

// A colour text ("#RRGGBB" or "#AARRGGBB") as a colour; the standard blue when it cannot be read.
QColor territoryColor(const QString &colorText);

// An own square: the chat's flag (its own colour text and icon), badge on `chatColor`.
void paintOwnSquareMarker(QPainter &painter, const QRectF &box, const TerritorySquare &square,
    const QString &chatColorText, const QString &chatIcon, const QColor &chatColor, bool selected);

// A square of another chat or a free one.
void paintOtherSquareMarker(QPainter &painter, const QRectF &box, const TerritorySquare &square, bool selected);

// The colour text and icon an other square's marker uses.
struct OtherSquareLook {
    QString colorText;
    QString icon;
};
OtherSquareLook otherSquareLook(const TerritorySquare &square);

} // namespace moxil
