/*
 * Stacks three pages in a QStackedWidget: a centred spinner, an error page with a message label
 * and a retry button, and the caller's content widget, which it takes over as a child. The show
 * methods only switch the current page, and showError sets the message first. A click on retry is
 * forwarded as retryRequested. Every object name is built from the name prefix, so each page that
 * uses the view gets its own names. The retry text is set on construction and again on each
 * language change.
 */
#include "presentation/pages/chat_admin/load_state_view.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/progress_indicator.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

// content must be non-null: it is reparented and added to the stack below.
LoadStateView::LoadStateView(const QString &name, QWidget *content, QWidget *parent)
    : QStackedWidget(parent)
    , m_content(content)
{
    m_loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(m_loading);
    auto *spinner = new ProgressIndicator(m_loading);
    spinner->setObjectName(name + QStringLiteral("Spinner"));
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);

    m_error = new QWidget(this);
    m_error->setObjectName(name + QStringLiteral("Error"));
    auto *errorLayout = new QVBoxLayout(m_error);
    errorLayout->setContentsMargins(24, 24, 24, 24);
    errorLayout->setSpacing(12);
    m_errorMessage = new QLabel(m_error);
    m_errorMessage->setObjectName(name + QStringLiteral("ErrorMessage"));
    // Plain text, so a message from the backend is shown literally and never parsed as rich text.
    m_errorMessage->setTextFormat(Qt::PlainText);
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setAlignment(Qt::AlignCenter);
    m_errorMessage->setStyleSheet(QStringLiteral("color: #F44336;"));
    m_retry = new QPushButton(m_error);
    m_retry->setObjectName(name + QStringLiteral("Retry"));
    m_retry->setFlat(true);
    m_retry->setCursor(Qt::PointingHandCursor);
    connect(m_retry, &QPushButton::clicked, this, &LoadStateView::retryRequested);
    errorLayout->addStretch(1);
    errorLayout->addWidget(m_errorMessage);
    errorLayout->addWidget(m_retry, 0, Qt::AlignCenter);
    errorLayout->addStretch(1);

    content->setParent(this);
    // Loading is added first, so it is index 0 and is what shows until a show method is called.
    addWidget(m_loading);
    addWidget(m_error);
    addWidget(m_content);
    retranslate();
}

void LoadStateView::showLoading()
{
    setCurrentWidget(m_loading);
}

void LoadStateView::showError(const QString &message)
{
    m_errorMessage->setText(message);
    setCurrentWidget(m_error);
}

void LoadStateView::showContent()
{
    setCurrentWidget(m_content);
}

// Compares against the page on screen, so isShowingError is false again after showLoading or
// showContent.
bool LoadStateView::isShowingError() const
{
    return currentWidget() == m_error;
}

bool LoadStateView::isShowingContent() const
{
    return currentWidget() == m_content;
}

void LoadStateView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QStackedWidget::changeEvent(event);
}

void LoadStateView::retranslate()
{
    m_retry->setText(AppLocalizations::maybeOf().value_or(AppLocalizations()).retry());
}

} // namespace moxil
