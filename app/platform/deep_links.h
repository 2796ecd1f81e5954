#pragma once

// Deep links on the desktop. The link the program was started with is the first command-line argument that
// reads as a URI with a scheme ("moxil://alice/42"); the desktop host hands it over at start-up. Links that
// arrive later (a second start of the program passes its link to the running one and ends) are published by
// linkReceived. The application logic reads initialLink() once and listens to linkReceived.
//
// A link travels as the text the user gave, not as a QUrl: Qt's host parser rewrites a numeric host
// ("moxil://7" becomes 0.0.0.7) and refuses names such as "a..b" or "-x", while a link's host may be any
// name. The handler (presentation/navigation/deep_link_handler.h) reads the parts from that text.

#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace moxil {

class DeepLinks : public QObject {
    Q_OBJECT

public:
    static DeepLinks *instance();

    // A link read as written: the scheme and the host in lower case, the path's segments percent-decoded.
    struct Parts {
        QString scheme;
        QString host; // the authority without user information and port; empty when there is none
        QStringList segments; // the path split at "/" after its leading "/"; none for an empty path
    };
    // The parts of a text that reads as a link (parseLink), or absent.
    static std::optional<Parts> split(const QString &link);

    // The first of `arguments` (those after the program path) that reads as a link.
    static std::optional<QString> linkFromArguments(const QStringList &arguments);
    // A single text as a link: a scheme of two or more characters ("<letter>[letters, digits, +, -, .]:", so a
    // Windows drive is none) followed by at least one character, no white space or control character anywhere,
    // and brackets in the authority only around an IPv6 address; the text unchanged, or absent.
    static std::optional<QString> parseLink(const QString &text);

    // Set by the host before the application logic starts.
    void setArguments(const QStringList &arguments);
    std::optional<QString> initialLink() const { return m_initialLink; }

    // A later link; emits linkReceived when it reads as a link, ignores it otherwise.
    void deliver(const QString &link);

signals:
    void linkReceived(const QString &link);

private:
    using QObject::QObject;

    std::optional<QString> m_initialLink;
};

} // namespace moxil
