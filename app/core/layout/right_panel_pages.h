#pragma once

// The pages the right-hand panel shows on its own: the placeholder it starts with, the empty page it is
// cleared to (both the same picture: a large chat-bubble outline and the hint to pick a chat or section), the
// map with its own state holder, and the interim pages of creation, which stand in until those screens exist.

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

class MapPage;

// The map in the panel: a MapPage with a new MapBloc of its own (the "/map" route's first load), its search
// starting with the tag.
class PanelMapPage : public QWidget {
    Q_OBJECT
public:
    explicit PanelMapPage(std::optional<QString> initialTag, QWidget *parent = nullptr);
    const std::optional<QString> &initialTag() const { return m_initialTag; }
    MapPage *mapPage() const { return m_page; }

private:
    std::optional<QString> m_initialTag;
    MapPage *m_page = nullptr;
};

// Interim page of a creation screen in the panel (a new chat, a new point): its title and icon.
class PanelPendingPage : public QWidget {
    Q_OBJECT
public:
    PanelPendingPage(const QString &iconName, const QString &title, QWidget *parent = nullptr);
};

} // namespace moxil
