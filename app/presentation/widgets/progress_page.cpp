/*
 * Shows a default-size progress indicator, centred by a one-cell grid, on a page filled with the
 * window background colour.
 */
#include "presentation/widgets/progress_page.h"

#include "presentation/widgets/progress_indicator.h"

#include <QGridLayout>

namespace moxil {

ProgressPage::ProgressPage(QWidget *parent)
    : QWidget(parent)
    , m_indicator(new ProgressIndicator(this))
{
    setObjectName(QStringLiteral("progressPage"));
    // The fill keeps whatever lies beneath the page from showing through.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto *layout = new QGridLayout(this);
    layout->addWidget(m_indicator, 0, 0, Qt::AlignCenter);
}

} // namespace moxil
