/*
 * Reads a reply header back out of a content, and gives the body shown for any content.
 */
#include "presentation/bloc/chat/reply_format.h"

namespace moxil {

namespace {

const QString kReplyPrefix = QStringLiteral("> @");

QString trimmedStart(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i).toString();
}

} // namespace

std::optional<ParsedReply> parseReply(const QString &content)
{
    if (!content.startsWith(kReplyPrefix))
        return std::nullopt;
    const qsizetype lineFeed = content.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return std::nullopt;
    const QStringView header = QStringView(content).mid(kReplyPrefix.size(), lineFeed - kReplyPrefix.size());
    // The first ": " ends the author; any later ones stay in the quote.
    const qsizetype colon = header.indexOf(QStringLiteral(": "));
    if (colon < 0)
        return std::nullopt;
    return ParsedReply { header.left(colon).toString(), header.mid(colon + 2).toString(),
        trimmedStart(QStringView(content).mid(lineFeed + 1)) };
}

// Unlike parseReply, this needs no ": ": a "> @" content with a line feed but no colon still shows
// only what follows the line feed.
QString messageBody(const QString &content)
{
    if (!content.startsWith(kReplyPrefix))
        return content;
    const qsizetype lineFeed = content.indexOf(QLatin1Char('\n'));
    if (lineFeed < 0)
        return content;
    return trimmedStart(QStringView(content).mid(lineFeed + 1));
}

} // namespace moxil
