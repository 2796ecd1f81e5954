#pragma once

// Small pieces the administration pages share: the app bar's icon buttons and the shared REST client.

#include <QString>

#include <memory>

class QToolButton;
class QWidget;

namespace moxil {

class ApiDataSource;

// A 40-pixel icon button for an app bar.
QToolButton *appBarIconButton(const QString &icon, const QString &objectName, QWidget *parent);

// The registry's REST client, or nullptr when the registry has none (a misconfigured build or test).
std::shared_ptr<ApiDataSource> registryApi();

} // namespace moxil
