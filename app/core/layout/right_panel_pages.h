#pragma once

// The pages the right-hand panel shows on its own: the placeholder it starts with, the empty page it is
// cleared to (both the same picture: a large chat-bubble outline and the hint to pick a chat or section), and
// the interim pages of the map and of creation, which stand in until the map and the creation screens exist.

#include <QWidget>

#include <optional>

namespace moxil {

// The panel's first page whenever the desktop layout appears.
class RightPanelPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit RightPanelPlaceholder(QWidget *parent = nullptr);
};

// The page clearPanel leaves.
class RightPanelEmpty : public QWidget {
    Q_OBJECT
public:
    explicit RightPanelEmpty(QWidget *parent = nullptr);
};

// Interim page of the map in the panel: names the map and the tag its search starts with.
class PanelMapPage : public QWidget {
    Q_OBJECT
public:
    explicit PanelMapPage(std::optional<QString> initialTag, QWidget *parent = nullptr);
    const std::optional<QString> &initialTag() const { return m_initialTag; }

private:
    std::optional<QString> m_initialTag;
};

// Interim page of a creation screen in the panel (a new chat, a new point): its title and icon.
class PanelPendingPage : public QWidget {
    Q_OBJECT
public:
    PanelPendingPage(const QString &iconName, const QString &title, QWidget *parent = nullptr);
};

} // namespace moxil
