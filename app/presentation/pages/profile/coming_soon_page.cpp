/*
 * Builds the placeholder settings pages: an app bar over a centred message. The name sets the
 * object names ("<name>Page", "<name>Text") and is handed to the app bar. The two subclasses only
 * supply a name and the catalogue entries for the title and the message.
 */
#include "presentation/pages/profile/coming_soon_page.h"

#include "presentation/pages/profile/page_parts.h"
#include "presentation/widgets/page_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

ComingSoonPage::ComingSoonPage(const QString &name, CatalogueText title, CatalogueText text, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(name + QStringLiteral("Page"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new PageAppBar(title, name, this));
    auto *label = new QLabel(this);
    label->setObjectName(name + QStringLiteral("Text"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setContentsMargins(24, 24, 24, 24);
    setFontPx(label, 16);
    // keepTranslated reruns this lambda, and the catalogue entry is captured by value, so the
    // label is refilled in the current language.
    keepTranslated(label, [label, text] { label->setText(translated(text)); });
    layout->addWidget(label, 1);
}

PrivacySettingsPage::PrivacySettingsPage(QWidget *parent)
    : ComingSoonPage(QStringLiteral("privacySettings"), &AppLocalizations::privacySettings,
        &AppLocalizations::privacySettingsComingSoon, parent)
{
}

NotificationsSettingsPage::NotificationsSettingsPage(QWidget *parent)
    : ComingSoonPage(QStringLiteral("notificationsSettings"), &AppLocalizations::notificationsLabel,
        &AppLocalizations::notificationsSettingsComingSoon, parent)
{
}

} // namespace moxil
