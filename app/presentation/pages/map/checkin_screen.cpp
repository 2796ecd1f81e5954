/*
 * Builds the page of the "/checkin" route: a PageAppBar titled from AppLocalizations::checkin
 * above a centred label that fills the rest. The label's text comes from the lambda given to
 * keepTranslated rather than being set once here.
 */
#include "presentation/pages/map/checkin_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/page_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

CheckinScreen::CheckinScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkinScreen"));
    // The page paints its own background instead of showing what lies behind it.
    setAutoFillBackground(true);
    auto *bar = new PageAppBar(&AppLocalizations::checkin, QStringLiteral("checkin"), this);

    auto *body = new QLabel(this);
    keepTranslated(body, [body] { body->setText(translated(&AppLocalizations::unknownState)); });
    body->setObjectName(QStringLiteral("checkinBody"));
    body->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);
}

} // namespace moxil
