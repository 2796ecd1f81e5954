/*
 * Builds the texts a conversation shows about a message: the name a reply quotes or a bubble
 * shows, the reply header placed before typed text, the reply bar's shortened line, and a
 * message's link.
 */
#include "presentation/bloc/chat/chat_text.h"

#include "core/utils/text_cut.h"

#include "presentation/bloc/chat/reply_format.h"

namespace moxil {

namespace {

const QString replyPrefix = QStringLiteral("> @");

} // namespace

// Username comes before name here, the reverse of senderDisplayName; empty strings are skipped
// like missing ones.
QString replyAuthor(const Message &message)
{
    if (message.sender) {
        if (message.sender->username && !message.sender->username->isEmpty())
            return *message.sender->username;
        if (message.sender->name && !message.sender->name->isEmpty())
            return *message.sender->name;
    }
    return QString::number(message.senderId);
}

QString senderDisplayName(const Message &message)
{
    if (message.sender) {
        if (message.sender->name && !message.sender->name->isEmpty())
            return *message.sender->name;
        if (message.sender->username && !message.sender->username->isEmpty())
            return *message.sender->username;
    }
    return QString::number(message.senderId);
}

// The quote is taken from messageBody, so quoting a reply drops that reply's own header and
// headers never nest.
QString composeReply(const Message &target, const QString &text)
{
    // A quote never spans lines: the header ends at the first line feed.
    QString quoted = leftWhole(messageBody(target.content), chattext::quoteLength);
    quoted.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return replyPrefix + replyAuthor(target) + QStringLiteral(": ") + quoted + QLatin1Char('\n') + text;
}

QString replyBarText(const Message &target)
{
    const QString body = messageBody(target.content);
    // A body of exactly 80 units is shown whole; a longer one is cut and gains the ellipsis, so
    // the line holds at most 81 units.
    if (body.size() <= chattext::replyBarLength)
        return body;
    return leftWhole(body, chattext::replyBarLength) + QChar(0x2026);
}

bool isOwnMessage(const Message &message, std::optional<std::int64_t> currentUserId)
{
    return currentUserId && QString::number(message.senderId) == QString::number(*currentUserId);
}

QString messageLink(const QString &chatPart, const QString &messageId)
{
    return QString::fromLatin1(chattext::webSiteAddress) + QLatin1Char('/') + chatPart + QLatin1Char('/') + messageId;
}

} // namespace moxil
