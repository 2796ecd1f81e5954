/*
 * Builds a fixed page: the title at the top, then the error text and the Home button centred
 * between two equal stretches. Only the button reacts, by routing to "/".
 */
#include "presentation/navigation/not_found_page.h"

#include "presentation/navigation/page_navigation.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

// An empty error is replaced here, so errorText returns the text that is shown, never an empty
// one.
NotFoundPage::NotFoundPage(const QString &error, QWidget *parent)
    : QWidget(parent)
    , m_error(error.isEmpty() ? QStringLiteral("page not found") : error)
{
    setObjectName(QStringLiteral("notFoundPage"));
    // Qt fills the page with its palette's background, so nothing behind it shows through.
    setAutoFillBackground(true);

    auto *title = new QLabel(QStringLiteral("Page Not Found"), this);
    title->setObjectName(QStringLiteral("notFoundTitle"));
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setContentsMargins(16, 16, 16, 16);

    auto *text = new QLabel(m_error, this);
    text->setObjectName(QStringLiteral("notFoundError"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // The error can be selected, for copying, but not edited.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *home = new QPushButton(QStringLiteral("Home"), this);
    home->setObjectName(QStringLiteral("homeButton"));
    home->setCursor(Qt::PointingHandCursor);
    connect(home, &QPushButton::clicked, this, [this] {
        // routerFor takes the router found from this page, or the global one when none is found.
        routerFor(this).go(QStringLiteral("/"));
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    layout->addWidget(home, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}

} // namespace moxil
