/*
 * Opens the /map route in go mode with no parent page, passing the initial tag under "tag" only
 * when one is given.
 */
#include "presentation/pages/map/panel_map_page.h"

#include "presentation/navigation/page_navigation.h"

#include <QVariantMap>

namespace moxil {

void showMapInPanel(std::optional<QString> initialTag)
{
    QVariantMap extra;
    if (initialTag)
        extra.insert(QStringLiteral("tag"), *initialTag);
    openPage(nullptr, { QStringLiteral("/map"), extra, PageRequest::Mode::go });
}

} // namespace moxil
