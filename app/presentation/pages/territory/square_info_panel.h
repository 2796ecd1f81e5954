#pragma once

// What the territory map tells about the selected square: its level, coordinates, check-ins, the end of a
// running attack or of its immunity. Object names: "squareInfoPanel", "squareLevelChip", "squareCoordsLabel",
// and the stat chips "statCheckins", "statLastCheckin", "statUnderAttack", "statImmunity" (each holding a
// "statLabel").

#include "presentation/bloc/territory/territory_square.h"

#include <QColor>
#include <QWidget>

namespace moxil {

class SquareInfoPanel : public QWidget {
    Q_OBJECT

public:
    SquareInfoPanel(const TerritorySquare &square, const QColor &chatColor, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// An icon and a label, both in the chip's colour.
class StatChip : public QWidget {
    Q_OBJECT

public:
    StatChip(const QString &icon, const QColor &color, const QString &label, QWidget *parent = nullptr);
    QString text() const;
};

} // namespace moxil
