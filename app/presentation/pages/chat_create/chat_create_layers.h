#pragma once

// The map layers of the chat creation page, built from plain values: the nearby chats' territory (filled in
// each chat's colour at 35 %, 2-px outline), the chosen squares (the central one filled in the chosen colour
// at 30 %, the others with a dotted 3-px outline, red when occupied and green when free) and an "Occupied"
// label on every occupied square.

#include "domain/entities/chat.h"
#include "map/map_layers.h"
#include "presentation/bloc/chat_create/square_info.h"

#include <QColor>
#include <QList>

namespace moxil::chatcreatelayers {

inline const QString nearbyKey = QStringLiteral("nearby-chats");
inline const QString chosenKey = QStringLiteral("chosen-squares");
inline const QString labelsKey = QStringLiteral("occupied-labels");

map::MapLayer nearbyChats(const QList<Chat> &chats);
map::MapLayer chosenSquares(const QList<SquareInfo> &squares, const QColor &chosenColor);
// `label` is the localized "Occupied".
map::MapLayer occupiedLabels(const QList<SquareInfo> &squares, const QString &label);

} // namespace moxil::chatcreatelayers
