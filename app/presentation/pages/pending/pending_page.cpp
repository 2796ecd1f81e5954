/*
 * Builds a placeholder page with an app bar showing the page name and a selectable, wrapping label
 * that lists each route argument as "key: value". The two lookups scan the argument list in order,
 * so when a key appears twice the first pair wins.
 */
#include "presentation/pages/pending/pending_page.h"

#include "presentation/widgets/page_app_bar.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

PendingPage::PendingPage(const QString &pageName, Arguments arguments, QWidget *parent)
    : QWidget(parent)
    , m_pageName(pageName)
    , m_arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("pendingPage"));
    setAutoFillBackground(true);

    auto *bar = new PageAppBar(m_pageName, QStringLiteral("pending"), this);

    QStringList lines;
    // Lines keep the route's order. A null value prints "none", while an empty non-null value
    // prints nothing after the colon.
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

// Scans in order and returns the first match, so later duplicates are never reached. A missing key
// gives a default-constructed (null) QString, which is the same result as a key given with a null
// value.
QString PendingPage::argument(const QString &key) const
{
    for (const auto &argument : m_arguments) {
        if (argument.first == key)
            return argument.second;
    }
    return {};
}

} // namespace moxil
