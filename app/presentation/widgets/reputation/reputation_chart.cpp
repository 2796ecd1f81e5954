/*
 * Builds the chart as a vertical column: either a grey "No data" label at the requested height, or
 * the bar area above the row of month names, 4 pixels apart. Localised texts go in through
 * retranslate, which runs once at construction and again on each language change, so the label or
 * the month names follow the current language.
 */
#include "presentation/widgets/reputation/reputation_chart.h"

#include "generated/l10n/app_localizations.h"

#include "presentation/widgets/reputation/reputation_chart_bars.h"
#include "presentation/widgets/reputation/reputation_chart_labels.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace moxil {

namespace {
AppLocalizations texts()
{
    // When maybeOf yields nothing, a default-constructed AppLocalizations supplies the texts.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}
} // namespace

ReputationChart::ReputationChart(QList<ReputationDataPoint> dataPoints, double height, QWidget *parent)
    : QWidget(parent)
    , m_points(std::move(dataPoints))
{
    setObjectName(QStringLiteral("reputationChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // Only one of m_noData and m_labels is ever created, and retranslate picks its branch by which
    // pointer is set.
    if (m_points.isEmpty()) {
        m_noData = new QLabel(this);
        m_noData->setObjectName(QStringLiteral("reputationChartNoData"));
        m_noData->setAlignment(Qt::AlignCenter);
        // A height below one pixel is raised to one.
        m_noData->setFixedHeight(int(std::max(1.0, height)));
        m_noData->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        column->addWidget(m_noData);
    } else {
        column->addWidget(new ReputationChartBars(m_points, height, this));
        m_labels = new ReputationChartLabels(this);
        column->addWidget(m_labels);
    }
    retranslate();
}

QStringList ReputationChart::labels() const
{
    return monthLabels(m_points, texts());
}

void ReputationChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still receives every change event, the language change included.
    QWidget::changeEvent(event);
}

void ReputationChart::retranslate()
{
    if (m_noData) {
        m_noData->setText(texts().noData());
        return;
    }
    m_labels->setNames(labels());
}

} // namespace moxil
