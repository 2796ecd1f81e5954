#pragma once

// The territory actions a manager of the chat may take on the selected square: upgrade an own square, add a
// free neighbouring one, attack an enemy's. Each entry states the cost the client expects; the backend
// charges and may refuse.

#include "domain/entities/chat_actions.h"
#include "presentation/bloc/territory/territory_square.h"

#include <QList>
#include <QWidget>

#include <cstdint>

namespace moxil {

enum class SquareAction { upgrade, add, attack };

struct SquareActionEntry {
    SquareAction action;
    std::int64_t cost; // Tolvens
};

// Whether the user may manage the chat's territory: the owner, or a member given the right.
bool offersTerritoryActions(const ChatActions &actions);

// The entries for a square, in display order: upgrade (own; costs the level), add (free neighbour; costs 1),
// attack (attackable and not already under attack; costs the level + 1).
QList<SquareActionEntry> squareActionEntries(const TerritorySquare &square);

// Empty (no divider, no heading) when the square offers nothing. Object names: "squareActionsPanel",
// entries "squareActionUpgrade", "squareActionAdd", "squareActionAttack".
class SquareActionsPanel : public QWidget {
    Q_OBJECT

public:
    explicit SquareActionsPanel(const TerritorySquare &square, QWidget *parent = nullptr);

    const QList<SquareActionEntry> &entries() const { return m_entries; }

signals:
    void actionChosen(moxil::SquareAction action);

private:
    QList<SquareActionEntry> m_entries;
};

} // namespace moxil
