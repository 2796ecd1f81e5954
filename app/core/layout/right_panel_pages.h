#pragma once

// The pages the right-hand panel shows on its own: the placeholder it starts with, the empty page it is
// cleared to (both the same picture: a large chat-bubble outline and the hint to pick a chat or section) and the
// map with its own state holder.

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

} // namespace moxil
