#include "presentation/pages/map/checkin_screen.h"

#include "core/di/provider.h"
#include "core/navigation/app_router.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

CheckinScreen::CheckinScreen(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("checkinScreen"));
    setAutoFillBackground(true);
    const auto strings = AppLocalizations::maybeOf().value_or(AppLocalizations());

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("checkinAppBar"));
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] {
        AppRouter *router = lookup<AppRouter>(this);
        if (router && router->canPop())
            router->pop();
    });
    barLayout->addWidget(back);
    auto *title = new QLabel(strings.checkin(), bar);
    title->setObjectName(QStringLiteral("checkinTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    barLayout->addWidget(title, 1);

    auto *body = new QLabel(strings.unknownState(), this);
    body->setObjectName(QStringLiteral("checkinBody"));
    body->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(body, 1);
}

} // namespace moxil
