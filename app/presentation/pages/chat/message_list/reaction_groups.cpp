/*
 * Folds a message's reactions into one chip per emoji, with a count and a flag marking the current
 * user's own.
 */
#include "presentation/pages/chat/message_list/reaction_groups.h"

namespace moxil {

QList<ReactionGroup> groupReactions(const QList<MessageReaction> &reactions, std::optional<std::int64_t> currentUserId)
{
    const QString me = currentUserId ? QString::number(*currentUserId) : QString();
    QList<ReactionGroup> groups;
    for (const MessageReaction &reaction : reactions) {
        if (reaction.emoji.isEmpty())
            continue;
        // A linear search keeps first-occurrence order; reactions A, B, A give chips A(2) and
        // B(1).
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const ReactionGroup &g) { return g.emoji == reaction.emoji; });
        if (group == groups.end()) {
            groups.append({ reaction.emoji, 0, false });
            group = groups.end() - 1;
        }
        ++group->count;
        // Without a current user, no group is marked mine.
        if (currentUserId && reaction.userId == me)
            group->mine = true;
    }
    return groups;
}

} // namespace moxil
