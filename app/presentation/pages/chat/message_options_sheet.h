#pragma once

// The sheet a right click or long press on a message opens: four quick reactions and a button for the full
// reaction grid, then the entries the user may use on that message. Every entry and reaction closes the
// sheet first and then reports what was chosen. Ownership and rights are fixed when the sheet opens.
//
// Object names: "messageOptionsSheet", its scrolling main view "messageOptionsEntries"; quick reactions
// "quickReaction0".."quickReaction3" (property "active" true when it is the user's own reaction),
// "moreReactions", "reactionGrid", "reactionGridBack"; entries "optionResend", "optionReply", "optionCopy",
// "optionPin", "optionLink", "optionReport", "optionModerate", "optionDelete".

#include "domain/entities/chat_actions.h"
#include "domain/entities/message.h"

#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>

class QWidget;

namespace moxil {

class ModalOverlay;

enum class MessageOption { resend, reply, copy, pin, link, report, moderate, remove };

// Which entries the sheet offers, in its order.
struct MessageOptionsVisibility {
    bool resend = false;
    bool reply = true;
    bool copy = true;
    bool pin = false;
    bool link = true;
    bool report = true;
    bool moderate = false;
    bool remove = false;
    bool operator==(const MessageOptionsVisibility &) const = default;
};
MessageOptionsVisibility messageOptionsFor(
    const Message &message, const ChatActions &actions, std::optional<std::int64_t> currentUserId);

// The quick reactions, in order.
const QStringList &quickReactions();

struct MessageOptionsHandlers {
    std::function<void(MessageOption)> option;
    std::function<void(const QString &emoji)> reaction;
};

ModalOverlay *showMessageOptions(QWidget *context, const Message &message, const ChatActions &actions,
    std::optional<std::int64_t> currentUserId, MessageOptionsHandlers handlers);

} // namespace moxil
