#pragma once

// The state holder behind one chat's territory map: loads the chat with its own and neighbouring squares,
// keeps the selected square and sends the three territory actions (add, attack, upgrade), reloading after
// each success. A refusal for lack of money brings the previous map back with showInsufficientFundsDialog
// set; any other failure becomes TerritoryManagementError with the failure's text.
//
// Squares of both lists are merged by grid cell (squaregrid::cellIndex of latitude and longitude): an own
// square keeps its place; a neighbour for the same cell replaces it only when it has an outline and the held
// one has none.
//
// Selections and actions are taken only in the loaded state, so those arriving while a request runs are
// ignored. Loads are never ignored; of overlapping loads the last one started decides the state.

#include "presentation/bloc/bloc.h"
#include "presentation/bloc/territory/territory_state.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>

namespace moxil {

class ManageTerritoryUsecase;

class TerritoryManagementBloc : public Bloc<TerritoryManagementState> {
    Q_OBJECT

public:
    using Event = TerritoryManagementEvent;

    // `chatId` is the chat key as the page received it (a numeric id or a username), passed on unchanged.
    TerritoryManagementBloc(QString chatId, std::shared_ptr<ManageTerritoryUsecase> usecase, QObject *parent = nullptr);
    ~TerritoryManagementBloc() override;

    void add(Event event);

    const QString &chatId() const { return m_chatId; }

    // The reply's "squares" then "adjacentSquares", merged by grid cell. Throws on a malformed square.
    static QList<TerritorySquare> mergeSquares(const nlohmann::json &reply);

private:
    QCoro::Task<void> _onLoadTerritoryData();
    void _onSelectSquare(const SelectSquareEvent &event);
    QCoro::Task<void> _onAddSquare(AddSquareEvent event);
    QCoro::Task<void> _onUpgradeSquare(UpgradeSquareEvent event);
    QCoro::Task<void> _onAttackSquare(AttackSquareEvent event);
    // The scheme the three actions share.
    QCoro::Task<void> runAction(const char *what, std::function<QCoro::Task<void>(ManageTerritoryUsecase &)> request);

    QString m_chatId;
    std::shared_ptr<ManageTerritoryUsecase> m_usecase;
    std::uint64_t m_loadGeneration = 0;
};

} // namespace moxil
