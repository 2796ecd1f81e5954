#pragma once

// Another user's public profile ("/users/:username", or on the right-hand panel): the header from what the
// opener passed (name, avatar emoji and colour, bio), and, when the user's id is known, the direct-message
// button, the reputation, and the user's public chats and points with a tag filter. The button shows only to
// a signed-in reader other than the user, and opens the chat under the header's name.
//
// Object names: "userProfilePage", "userProfileHeader", "userProfileName", "userProfileUsername",
// "userProfileBio", "dm_button", "userProfileChats", "userProfileChat<id>", "userProfilePoints",
// "userProfilePoint<id>", "userProfileTagAll", "userProfileTag:<tag>".

#include "domain/entities/chat.h"
#include "domain/entities/point.h"
#include "presentation/navigation/route_inputs.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace moxil {

class UserProfilePage : public QWidget {
    Q_OBJECT

public:
    explicit UserProfilePage(UserProfileInputs inputs, QWidget *parent = nullptr);

    const UserProfileInputs &inputs() const { return m_in; }
    // The header's name: the given name, or the username when it is missing or empty.
    QString shownName() const;
    const std::optional<QString> &selectedTag() const { return m_selectedTag; }
    void selectTag(const std::optional<QString> &tag);
    // The tags of the loaded points, each once, in order of first appearance.
    QStringList tags() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> _load();
    void rebuildLists();
    void openDirectChat();
    void openChat(const Chat &chat);
    void openPoint(const Point &point);
    bool showsDirectMessage() const;

    UserProfileInputs m_in;
    std::optional<QList<Point>> m_points;
    std::optional<QList<Chat>> m_chats;
    std::optional<QString> m_selectedTag;
    QWidget *m_dmButton = nullptr;
    QVBoxLayout *m_listsLayout = nullptr;
};

// Opens a profile with everything its opener holds: on top of the right-hand panel while it is on screen
// beside `context`, else the router pushes "/users/<username>" with the other inputs as the extra.
void openUserProfilePage(QWidget *context, const UserProfileInputs &inputs);

} // namespace moxil
