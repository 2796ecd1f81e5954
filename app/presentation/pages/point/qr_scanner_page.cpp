/*
 * Builds the scanner page: a PointPageBar with the given title, a CodeScanner filling the rest and
 * a hint line below it. onCodes turns the scanner's first usable detection into the page's result:
 * it takes the first string of a non-empty batch, and only if that string is non-empty it emits
 * codeAccepted and closes the page through closePointPage with that text. m_handled then keeps any
 * later batch from closing the page a second time.
 */
#include "presentation/pages/point/qr_scanner_page.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/qr/code_scanner.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

QrScannerPage::QrScannerPage(const QString &title, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrScannerPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("qrScanner"), this);
    m_bar->setTitle(title);
    layout->addWidget(m_bar);
    m_scanner = CodeScanner::create(this);
    layout->addWidget(m_scanner, 1);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("qrScannerHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setContentsMargins(16, 12, 16, 16);
    // The hint is shown only when the scanner reports itself available.
    m_hint->setVisible(m_scanner->isAvailable());
    layout->addWidget(m_hint);
    connect(m_scanner, &CodeScanner::codesDetected, this, &QrScannerPage::onCodes);
    // A null event stands for the first fill: changeEvent then sets the hint text and skips the
    // base class call.
    changeEvent(nullptr);
}

void QrScannerPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The back step is set up again on every show, after the base class has handled the event.
    showPointPageBackStep(this, m_bar);
}

void QrScannerPage::changeEvent(QEvent *event)
{
    if (!event || event->type() == QEvent::LanguageChange)
        m_hint->setText(AppLocalizations::of().qrScannerHint());
    if (event)
        QWidget::changeEvent(event);
}

void QrScannerPage::onCodes(const QStringList &codes)
{
    if (m_handled || codes.isEmpty())
        return;
    const QString text = codes.constFirst();
    if (text.isEmpty())
        return;
    m_handled = true;
    emit codeAccepted(text);
    closePointPage(this, text);
}

} // namespace moxil
