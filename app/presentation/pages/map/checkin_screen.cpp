#include "presentation/pages/map/checkin_screen.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/page_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

CheckinScreen::CheckinScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkinScreen"));
    setAutoFillBackground(true);
    const auto strings = AppLocalizations::maybeOf().value_or(AppLocalizations());

    auto *bar = new PageAppBar(strings.checkin(), QStringLiteral("checkin"), this);

    auto *body = new QLabel(strings.unknownState(), this);
    body->setObjectName(QStringLiteral("checkinBody"));
    body->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);
}

} // namespace moxil
