#pragma once

// The map in the right-hand panel: a MapPage with a new MapBloc of its own (the "/map" route's first load), its
// search starting with the tag.

#include <QString>
#include <QWidget>

#include <optional>

namespace moxil {

class MapPage;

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

// Opens the map in the panel, without selection, its search field starting with `initialTag`.
void showMapInPanel(std::optional<QString> initialTag = std::nullopt);

} // namespace moxil
