#include "presentation/pages/pending/pending_page.h"

#include "core/di/provider.h"
#include "core/navigation/app_router.h"
#include "core/theme/material_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

PendingPage::PendingPage(const QString &pageName, Arguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_pageName(pageName)
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("pendingPage"));
    setAutoFillBackground(true);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pendingAppBar"));
    bar->setFixedHeight(56);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    barLayout->setSpacing(8);

    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("backButton"));
    m_back->setIcon(materialIcon(QStringLiteral("arrow_back")));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    m_back->hide();
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (AppRouter *router = lookup<AppRouter>(this); router && router->canPop())
            router->pop();
    });
    barLayout->addWidget(m_back);

    auto *title = new QLabel(m_pageName, bar);
    title->setObjectName(QStringLiteral("pendingTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    barLayout->addWidget(title, 1);

    QStringList lines;
    for (const auto &[key, value] : m_arguments)
        lines << QStringLiteral("%1: %2").arg(key, value.isNull() ? QStringLiteral("none") : value);
    auto *body = new QLabel(lines.join(QLatin1Char('\n')), this);
    body->setObjectName(QStringLiteral("pendingArguments"));
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    auto *content = new QVBoxLayout;
    content->setContentsMargins(24, 16, 24, 24);
    content->addWidget(body, 1);
    layout->addLayout(content, 1);
}

bool PendingPage::hasArgument(const QString &key) const
{
    for (const auto &argument : m_arguments) {
        if (argument.first == key)
            return true;
    }
    return false;
}

QString PendingPage::argument(const QString &key) const
{
    for (const auto &argument : m_arguments) {
        if (argument.first == key)
            return argument.second;
    }
    return {};
}

void PendingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_connected) {
        if (AppRouter *router = lookup<AppRouter>(this)) {
            connect(router, &AppRouter::locationChanged, this, &PendingPage::updateBackButton);
            m_connected = true;
        }
    }
    updateBackButton();
}

void PendingPage::updateBackButton()
{
    const AppRouter *router = lookup<AppRouter>(this);
    m_back->setVisible(router && router->canPop());
}

} // namespace moxil
