#pragma once

// The settings pages that only say their settings are coming: privacy ("/profile/privacy") and notification
// settings ("/profile/notifications"). An app bar with the title and the text in the middle.

#include "presentation/widgets/keep_translated.h"

#include <QWidget>

namespace moxil {

class ComingSoonPage : public QWidget {
    Q_OBJECT

protected:
    ComingSoonPage(const QString &name, CatalogueText title, CatalogueText text, QWidget *parent);
};

class PrivacySettingsPage : public ComingSoonPage {
    Q_OBJECT

public:
    explicit PrivacySettingsPage(QWidget *parent = nullptr);
};

class NotificationsSettingsPage : public ComingSoonPage {
    Q_OBJECT

public:
    explicit NotificationsSettingsPage(QWidget *parent = nullptr);
};

} // namespace moxil
