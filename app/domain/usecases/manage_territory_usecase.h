#pragma once

// A chat's territory: reading it, and adding, upgrading and attacking squares. The changes report nothing:
// the caller reloads the territory to see the new state.

#include "domain/repositories/chat_repository.h"

#include <memory>

namespace moxil {

class ManageTerritoryUsecase {
public:
    explicit ManageTerritoryUsecase(std::shared_ptr<ChatRepository> repository);

    QCoro::Task<nlohmann::json> getTerritoryData(QString chatKey);
    // A refusal reaches the caller as ApiError with the backend's text ("insufficient funds", ...).
    QCoro::Task<void> addSquare(QString chatKey, double latitude, double longitude);
    QCoro::Task<void> upgradeSquare(QString chatKey, QString squareId);
    QCoro::Task<void> attackSquare(QString chatKey, QString squareId);

private:
    std::shared_ptr<ChatRepository> m_repository;
};

} // namespace moxil
