#include "presentation/pages/map/panel_map_page.h"

#include "presentation/navigation/right_panel_controller.h"
#include "presentation/pages/map/map_bloc_host.h"
#include "presentation/pages/map/map_page.h"

#include <QVBoxLayout>

namespace moxil {

PanelMapPage::PanelMapPage(std::optional<QString> initialTag, QWidget *parent)
    : QWidget(parent)
    , m_initialTag(std::move(initialTag))
{
    setObjectName(QStringLiteral("panelMapPage"));
    // Its own holder with the route's first load, provided here so the page finds it.
    provideMapBloc(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new MapPage(std::nullopt, m_initialTag, this);
    layout->addWidget(m_page);
}

void showMapInPanel(std::optional<QString> initialTag)
{
    // The map with a holder of its own; built only when there is a panel to show it.
    RightPanelController *panel = RightPanelController::instance();
    panel->replaceWith(panel->panelStack() ? new PanelMapPage(std::move(initialTag)) : nullptr);
}

} // namespace moxil
