/*
 * Runs the territory map's state machine: add sends each event to a handler, loads turn the
 * backend reply into TerritoryManagementLoaded, and the three actions share runAction, which sends
 * the request and then queues a fresh load. m_loadGeneration is the shared counter: each load
 * increments it, an action only reads it, and a result is dropped when the counter moved during
 * its await. After each await, handlers check through QPointer that the holder still exists before
 * touching state.
 */
#include "presentation/bloc/territory/territory_management_bloc.h"
#include "core/utils/log_categories.h"
#include "presentation/bloc/overloaded.h"

#include "core/utils/errors.h"
#include "core/utils/json_read.h"
#include "core/utils/paid_action_errors.h"
#include "domain/entities/square_grid.h"
#include "domain/usecases/manage_territory_usecase.h"

#include <QDebug>
#include <QHash>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// The failure as the project prints errors: a Moxil failure's message (for a refusal the backend's text),
// anything else its what().
QString errorText(const std::exception &error)
{
    if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error))
        return moxilError->message();
    return QString::fromUtf8(error.what());
}

// The grid cell of one axis; a coordinate beyond the grid keeps its exact value, so it merges only with the
// same value.
QString axisKey(double value)
{
    // cellIndex throws RangeError for a coordinate off the grid. Seventeen significant digits give
    // each distinct double its own text, and the "~" keeps such keys apart from any cell number.
    try {
        return QString::number(squaregrid::cellIndex(value));
    } catch (const RangeError &) {
        return QStringLiteral("~") + QString::number(value, 'g', 17);
    }
}

QString cellKey(const TerritorySquare &square)
{
    return axisKey(square.latitude) + u',' + axisKey(square.longitude);
}

QList<TerritorySquare> readSquares(const nlohmann::json &reply, const char *key)
{
    const nlohmann::json &value = jsonread::member(reply, key);
    QList<TerritorySquare> squares;
    // A null list reads as empty; any other non-list value, or a non-object element, throws
    // through jsonread::typeError.
    if (value.is_null())
        return squares;
    if (!value.is_array())
        jsonread::typeError(key, "list", value);
    for (const nlohmann::json &element : value) {
        if (!element.is_object())
            jsonread::typeError(key, "list of objects", element);
        squares.append(TerritorySquare::fromJson(element));
    }
    return squares;
}

} // namespace

TerritoryManagementBloc::TerritoryManagementBloc(
    QString chatId, std::shared_ptr<ManageTerritoryUsecase> usecase, QObject *parent)
    : Bloc<TerritoryManagementState>(TerritoryManagementInitial {}, parent)
    , m_chatId(std::move(chatId))
    , m_usecase(std::move(usecase))
{
}

TerritoryManagementBloc::~TerritoryManagementBloc() = default;

void TerritoryManagementBloc::add(Event event)
{
    if (isClosed())
        return;
    std::visit(Overloaded {
                   [this](const LoadTerritoryDataEvent &) { run(_onLoadTerritoryData()); },
                   [this](const SelectSquareEvent &e) { _onSelectSquare(e); },
                   [this](const AddSquareEvent &e) { run(_onAddSquare(e)); },
                   [this](const UpgradeSquareEvent &e) { run(_onUpgradeSquare(e)); },
                   [this](const AttackSquareEvent &e) { run(_onAttackSquare(e)); },
               },
        event);
}

// Own squares go first in reply order, then neighbours for cells not yet held. byCell maps each
// cell key to its index in merged, so a later square can replace an entry in place. Example: own A
// and neighbour B both in cell 3,7, where B has vertices and A has none, leave one entry, B, at
// A's index.
QList<TerritorySquare> TerritoryManagementBloc::mergeSquares(const nlohmann::json &reply)
{
    const QList<TerritorySquare> own = readSquares(reply, "squares");
    const QList<TerritorySquare> adjacent = readSquares(reply, "adjacentSquares");

    QList<TerritorySquare> merged;
    QHash<QString, qsizetype> byCell;
    merged.reserve(own.size() + adjacent.size());
    for (const TerritorySquare &square : own) {
        const QString key = cellKey(square);
        if (const auto found = byCell.constFind(key); found != byCell.constEnd()) {
            // When two own squares share one cell, the later one replaces the earlier and keeps
            // its place.
            merged[*found] = square;
        } else {
            byCell.insert(key, merged.size());
            merged.append(square);
        }
    }
    for (const TerritorySquare &square : adjacent) {
        const QString key = cellKey(square);
        const auto found = byCell.constFind(key);
        if (found == byCell.constEnd()) {
            byCell.insert(key, merged.size());
            merged.append(square);
        } else if (!square.vertices.isEmpty() && merged[*found].vertices.isEmpty()) {
            // An outline beats none; the place stays.
            merged[*found] = square;
        }
    }
    return merged;
}

QCoro::Task<void> TerritoryManagementBloc::_onLoadTerritoryData()
{
    QPointer<TerritoryManagementBloc> alive(this);
    const std::uint64_t generation = ++m_loadGeneration;
    emitState(TerritoryManagementLoading {});

    const std::shared_ptr<ManageTerritoryUsecase> usecase = m_usecase;
    std::optional<TerritoryManagementLoaded> loaded;
    QString failure;
    try {
        // A holder that no longer exists returns before parsing; a missing or non-object chat
        // becomes a failure just like a network one.
        const nlohmann::json reply = co_await usecase->getTerritoryData(m_chatId);
        if (!alive)
            co_return;
        if (!reply.is_object())
            jsonread::typeError("territory", "object", reply);
        const nlohmann::json &chat = jsonread::member(reply, "chat");
        if (chat.is_null())
            throw FormatError(QStringLiteral("The territory reply has no chat"));
        if (!chat.is_object())
            jsonread::typeError("chat", "object", chat);
        // A fresh load starts with no selection and with the funds dialog flag down.
        loaded = TerritoryManagementLoaded { Chat::fromJson(chat), mergeSquares(reply), std::nullopt, false };
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        failure = errorText(e);
    }
    if (generation != m_loadGeneration) {
        // A later load is running or done; its answer is the one to show.
        co_return;
    }
    if (loaded) {
        emitState(std::move(*loaded));
    } else {
        qCDebug(screenLog).noquote() << "TerritoryManagementBloc: loading the territory of" << m_chatId << "failed:" << failure;
        emitState(TerritoryManagementError { failure });
    }
}

void TerritoryManagementBloc::_onSelectSquare(const SelectSquareEvent &event)
{
    // A selection only replaces selectedSquare of a loaded state; in any other state it is
    // dropped.
    if (const auto *loaded = std::get_if<TerritoryManagementLoaded>(&state()))
        emitState(loaded->copyWith(event.square));
}

QCoro::Task<void> TerritoryManagementBloc::_onAddSquare(AddSquareEvent event)
{
    // The chat key and the event are captured by value, so the request does not depend on the
    // handler's arguments once runAction suspends.
    return runAction("adding a square", [chatId = m_chatId, event](ManageTerritoryUsecase &usecase) {
        return usecase.addSquare(chatId, event.lat, event.lng);
    });
}

QCoro::Task<void> TerritoryManagementBloc::_onUpgradeSquare(UpgradeSquareEvent event)
{
    return runAction("upgrading a square", [chatId = m_chatId, event](ManageTerritoryUsecase &usecase) {
        return usecase.upgradeSquare(chatId, event.squareId);
    });
}

QCoro::Task<void> TerritoryManagementBloc::_onAttackSquare(AttackSquareEvent event)
{
    return runAction("attacking a square", [chatId = m_chatId, event](ManageTerritoryUsecase &usecase) {
        return usecase.attackSquare(chatId, event.squareId);
    });
}

QCoro::Task<void> TerritoryManagementBloc::runAction(
    const char *what, std::function<QCoro::Task<void>(ManageTerritoryUsecase &)> request)
{
    const auto *current = std::get_if<TerritoryManagementLoaded>(&state());
    if (!current)
        co_return; // a request is running, or nothing is loaded
    // The loaded state is copied before Loading replaces it, because an insufficient funds failure
    // restores it.
    const TerritoryManagementLoaded previous = *current;
    QPointer<TerritoryManagementBloc> alive(this);
    // The counter is read, not incremented, so an action does not cancel a running load; a load
    // started during the request moves the counter and takes over the state.
    const std::uint64_t generation = m_loadGeneration;
    emitState(TerritoryManagementLoading {});

    const std::shared_ptr<ManageTerritoryUsecase> usecase = m_usecase;
    QString failure;
    try {
        co_await request(*usecase);
        if (!alive)
            co_return;
        // Success reloads through add, which increments the counter and emits Loading again.
        add(LoadTerritoryDataEvent {});
        co_return;
    } catch (const std::exception &e) {
        if (!alive)
            co_return;
        failure = errorText(e);
    }
    qCDebug(screenLog).noquote() << "TerritoryManagementBloc:" << what << "failed:" << failure;
    const bool insufficientFunds = isInsufficientFundsError(failure);
    if (generation != m_loadGeneration) {
        // A reload started meanwhile owns the state: only the dialog flag may still be raised on it.
        if (const auto *loaded = std::get_if<TerritoryManagementLoaded>(&state()); loaded && insufficientFunds)
            emitState(loaded->copyWith(std::nullopt, true));
        co_return;
    }
    // Example: an attack refused for lack of money, with no reload in between, brings back the
    // previous map, selection included, with the dialog flag set. Any other refusal shows
    // TerritoryManagementError with the failure's text.
    if (insufficientFunds)
        emitState(previous.copyWith(std::nullopt, true));
    else
        emitState(TerritoryManagementError { failure });
}

} // namespace moxil
