/*
 * Decides whether a text is a link and splits it into scheme, host and path segments, working on
 * the text itself so that QUrl never rewrites the host. schemeLength finds and checks the scheme,
 * splitAfterScheme drops the query and fragment and separates the authority from the path, and
 * hostOf strips user information and port. parseLink is the gate that split, linkFromArguments and
 * deliver all pass through first. The single instance keeps the start-up link given to
 * setArguments and emits each later one.
 */
#include "platform/deep_links.h"

#include <QRegularExpression>
#include <QUrl>

namespace moxil {

namespace {

// The first character must be a letter; later ones may also be digits, "+", "-" or ".".
bool isSchemeCharacter(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return letter;
    return letter || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// The length of the scheme before its ":", or 0 when the text does not start with one.
qsizetype schemeLength(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // A colon at index 0 or 1 gives no scheme, so "C:\file" (colon at 1) and ":x" are refused.
    if (colon < 2)
        return 0;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isSchemeCharacter(text.at(i), i == 0))
            return 0;
    }
    return colon;
}

struct Split {
    QString authority;
    QString path;
    bool hasAuthority = false;
};

Split splitAfterScheme(const QString &text, qsizetype colon)
{
    QString rest = text.mid(colon + 1);
    if (const qsizetype end = rest.indexOf(QRegularExpression(QStringLiteral("[?#]"))); end >= 0)
        rest.truncate(end);
    Split split;
    if (rest.startsWith(QLatin1String("//"))) {
        split.hasAuthority = true;
        const qsizetype slash = rest.indexOf(QLatin1Char('/'), 2);
        split.authority = rest.mid(2, slash < 0 ? -1 : slash - 2);
        split.path = slash < 0 ? QString() : rest.mid(slash);
    } else {
        split.path = rest;
    }
    return split;
}

// The host of an authority: after the last "@", before a ":port" (a bracketed IPv6 address keeps its colons).
QString hostOf(QString authority)
{
    // Cutting at the last "@" also removes user information that itself holds an "@".
    if (const qsizetype at = authority.lastIndexOf(QLatin1Char('@')); at >= 0)
        authority.remove(0, at + 1);
    if (authority.startsWith(QLatin1Char('['))) {
        const qsizetype close = authority.indexOf(QLatin1Char(']'));
        // "[::1]:80" gives "[::1]"; an unclosed bracket leaves the authority whole.
        return close < 0 ? authority : authority.left(close + 1);
    }
    // "alice:8080" becomes "alice".
    if (const qsizetype colon = authority.lastIndexOf(QLatin1Char(':')); colon >= 0)
        authority.truncate(colon);
    return authority;
}

} // namespace

DeepLinks *DeepLinks::instance()
{
    static DeepLinks *links = new DeepLinks; // lives as long as the process; never destroyed under listeners
    return links;
}

std::optional<QString> DeepLinks::parseLink(const QString &text)
{
    const qsizetype colon = schemeLength(text);
    // "moxil:" has nothing after its colon and is refused.
    if (colon == 0 || colon + 1 >= text.size())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    const Split split = splitAfterScheme(text, colon);
    if (split.authority.contains(QLatin1Char('[')) || split.authority.contains(QLatin1Char(']'))) {
        // Only an IPv6 address is written in brackets; Qt checks that one.
        static const QRegularExpression bracketed(
            QRegularExpression::anchoredPattern(QStringLiteral("([^@]*@)?\\[[^\\[\\]]+\\](:[0-9]*)?")));
        // The pattern allows only user information, one bracketed part and a numeric port. Strict
        // QUrl parsing then runs only for these links, so other hosts never meet Qt's host rules.
        if (!bracketed.match(split.authority).hasMatch() || !QUrl(text, QUrl::StrictMode).isValid())
            return std::nullopt;
    }
    return text;
}

std::optional<DeepLinks::Parts> DeepLinks::split(const QString &link)
{
    if (!parseLink(link))
        return std::nullopt;
    const qsizetype colon = schemeLength(link);
    const Split split = splitAfterScheme(link, colon);
    Parts parts;
    parts.scheme = link.left(colon).toLower();
    if (split.hasAuthority)
        parts.host = hostOf(split.authority).toLower();
    QString path = split.path;
    // Without this, "/42" would split into "" and "42"; inner empty segments such as those from
    // "a//b" stay.
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (!path.isEmpty()) {
        parts.segments = path.split(QLatin1Char('/'));
        for (QString &segment : parts.segments)
            segment = QUrl::fromPercentEncoding(segment.toUtf8());
    }
    return parts;
}

std::optional<QString> DeepLinks::linkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        // The first argument that reads as a link wins, returned unchanged.
        if (std::optional<QString> link = parseLink(argument))
            return link;
    }
    return std::nullopt;
}

void DeepLinks::setArguments(const QStringList &arguments)
{
    // Replaces any earlier start-up link; it is absent when no argument reads as a link.
    m_initialLink = linkFromArguments(arguments);
}

void DeepLinks::deliver(const QString &link)
{
    // A text that is not a link is dropped without a signal.
    if (parseLink(link))
        emit linkReceived(link);
}

} // namespace moxil
