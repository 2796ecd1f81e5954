#pragma once

// Where the chat information pages send the user: the named routes, opened through openPage.
//
// ChatInfoNotifier: the edit and lifetime pages announce a saved change of a chat; the chat info screens
// showing that chat reload. It serves both layouts alike, since a routed page cannot hand a result back.

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <cstdint>

class QWidget;

namespace moxil {

class ChatInfoNotifier : public QObject {
    Q_OBJECT

public:
    static ChatInfoNotifier *instance();

signals:
    // The chat's settings changed on the backend.
    void chatChanged(std::int64_t chatId);

private:
    ChatInfoNotifier() = default;
};

// URL segment form of a key, percent-encoded.
QString chatPathSegment(const QString &key);

// Opens the chat route named `routeName` (its "chatId" parameter `chatId`) through openPage.
void openChatInfoRoute(QWidget *context, const QString &routeName, const QString &chatId, const QVariant &extra = {});

} // namespace moxil
