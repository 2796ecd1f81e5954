#pragma once

// The text rules of a conversation that the composer, the options sheet and the banner share (reading a
// reply back is reply_format.h).
//
// Reply form: a message answering another one starts with "> @", the author (the answered sender's
// username, else name, else sender id), ": ", the answered body cut to 60 UTF-16 units (no ellipsis) and a
// line feed, followed by the typed text. The body of a content is what follows that header. Cuts never split
// a character as a reader sees it: they end before one that would straddle the limit.

#include "domain/entities/message.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace moxil {

namespace chattext {
inline constexpr int quoteLength = 60;
inline constexpr int replyBarLength = 80;
// The public web site that message links point at.
inline constexpr const char *webSiteAddress = "https://moxil.app";
} // namespace chattext

// The author a reply names: username, else name, else the sender id.
QString replyAuthor(const Message &message);
// The name shown for a sender: name, else username, else the sender id.
QString senderDisplayName(const Message &message);
// `text` (already trimmed) as an answer to `target`.
QString composeReply(const Message &target, const QString &text);
// The reply bar's line: the body, cut to 80 units followed by "…" when longer.
QString replyBarText(const Message &target);
// The signed-in user's own message: both ids compared as decimal text.
bool isOwnMessage(const Message &message, std::optional<std::int64_t> currentUserId);
// "<site>/<chat part>/<message id>".
QString messageLink(const QString &chatPart, const QString &messageId);

} // namespace moxil
