#pragma once

// The chips under a bubble: one per emoji, in the order each emoji first occurs in the message's reactions.

#include "domain/entities/message_reaction.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace moxil {

struct ReactionGroup {
    QString emoji;
    int count = 0;
    bool mine = false; // the current user is among the group's reactions

    bool operator==(const ReactionGroup &) const = default;
};

// A reaction is the current user's when its user id text equals the user's id in decimal.
QList<ReactionGroup> groupReactions(const QList<MessageReaction> &reactions, std::optional<std::int64_t> currentUserId);

} // namespace moxil
