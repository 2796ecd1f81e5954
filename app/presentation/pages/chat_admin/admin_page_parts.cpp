/*
 * Provides two helpers for the administration pages: a fixed 40-pixel QToolButton carrying a
 * 24-pixel material icon, and a lookup of the REST client in the service locator.
 */
#include "presentation/pages/chat_admin/admin_page_parts.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "data/datasources/remote/api_data_source.h"

#include <QDebug>
#include <QToolButton>

namespace moxil {

QToolButton *appBarIconButton(const QString &icon, const QString &objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setIcon(materialIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

std::shared_ptr<ApiDataSource> registryApi()
{
    // Logs a warning and returns nullptr instead of calling get() when nothing is registered.
    if (!sl.isRegistered<ApiDataSource>()) {
        qWarning() << "administration page: no REST client in the registry";
        return nullptr;
    }
    return sl.get<ApiDataSource>();
}

} // namespace moxil
