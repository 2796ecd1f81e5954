#pragma once

// Events and states of one chat's territory state holder (TerritoryManagementBloc). States are plain values
// without equality: every emitted state reaches the listeners, even one equal in content to the previous.

#include "domain/entities/chat.h"
#include "presentation/bloc/territory/territory_square.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace moxil {

struct LoadTerritoryDataEvent { };
struct SelectSquareEvent {
    TerritorySquare square; // the placeholder square clears the selection
};
struct AddSquareEvent {
    double lat = 0;
    double lng = 0;
};
struct UpgradeSquareEvent {
    QString squareId;
};
struct AttackSquareEvent {
    QString squareId;
};

using TerritoryManagementEvent
    = std::variant<LoadTerritoryDataEvent, SelectSquareEvent, AddSquareEvent, UpgradeSquareEvent, AttackSquareEvent>;

struct TerritoryManagementInitial { };
struct TerritoryManagementLoading { };
struct TerritoryManagementLoaded {
    Chat chat;
    QList<TerritorySquare> squares; // own squares first, then the added neighbours
    std::optional<TerritorySquare> selectedSquare;
    bool showInsufficientFundsDialog = false;

    // A value left out keeps the current one, so the selection can only be replaced, never emptied.
    TerritoryManagementLoaded copyWith(std::optional<TerritorySquare> selectedSquare = std::nullopt,
                                       std::optional<bool> showInsufficientFundsDialog = std::nullopt) const;
};
struct TerritoryManagementError {
    QString message;
};

using TerritoryManagementState = std::variant<TerritoryManagementInitial, TerritoryManagementLoading,
                                              TerritoryManagementLoaded, TerritoryManagementError>;

} // namespace moxil
