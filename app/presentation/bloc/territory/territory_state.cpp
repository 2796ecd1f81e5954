/*
 * Returns a copy of the loaded state in which each given argument replaces its field and each
 * nullopt leaves the field as it was, so a call can never clear a selection.
 */
#include "presentation/bloc/territory/territory_state.h"

namespace moxil {

TerritoryManagementLoaded TerritoryManagementLoaded::copyWith(
    std::optional<TerritorySquare> selectedSquare, std::optional<bool> showInsufficientFundsDialog) const
{
    TerritoryManagementLoaded copy = *this;
    if (selectedSquare)
        copy.selectedSquare = std::move(selectedSquare);
    if (showInsufficientFundsDialog)
        copy.showInsufficientFundsDialog = *showInsufficientFundsDialog;
    return copy;
}

} // namespace moxil
