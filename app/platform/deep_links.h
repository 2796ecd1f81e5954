#pragma once

// Deep links on the desktop. The link the program was started with is the first command-line argument that
// reads as a URI with a scheme ("moxil://alice/42"); the desktop host hands it over at start-up. Links that
// arrive later (a second start of the program passes its link to the running one and ends) are published by
// linkReceived. The application logic reads initialLink() once and listens to linkReceived.

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace moxil {

class DeepLinks : public QObject {
    Q_OBJECT

public:
    static DeepLinks *instance();

    // The first of `arguments` (those after the program path) that parses as a URI with a scheme.
    static std::optional<QUrl> linkFromArguments(const QStringList &arguments);
    // A single text as a link: a valid URI with a scheme, or absent.
    static std::optional<QUrl> parseLink(const QString &text);

    // Set by the host before the application logic starts.
    void setArguments(const QStringList &arguments);
    std::optional<QUrl> initialLink() const { return m_initialLink; }

    // A later link; emits linkReceived when it is a valid link, ignores it otherwise.
    void deliver(const QUrl &link);

signals:
    void linkReceived(const QUrl &link);

private:
    using QObject::QObject;

    std::optional<QUrl> m_initialLink;
};

} // namespace moxil
