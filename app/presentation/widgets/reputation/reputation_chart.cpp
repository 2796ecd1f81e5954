#include "presentation/widgets/reputation/reputation_chart.h"

#include "generated/l10n/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace moxil {

namespace {
AppLocalizations texts()
{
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
    if (m_points.isEmpty()) {
        m_noData = new QLabel(this);
        m_noData->setObjectName(QStringLiteral("reputationChartNoData"));
        m_noData->setAlignment(Qt::AlignCenter);
        m_noData->setFixedHeight(int(std::max(1.0, height)));
        m_noData->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        column->addWidget(m_noData);
    } else {
        column->addWidget(new ReputationChartBars(&m_points, height, this));
        m_labelsRow = new QWidget(this);
        m_labelsRow->setObjectName(QStringLiteral("reputationChartLabels"));
        new QHBoxLayout(m_labelsRow);
        m_labelsRow->layout()->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_labelsRow);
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
    QWidget::changeEvent(event);
}

void ReputationChart::retranslate()
{
    if (m_noData) {
        m_noData->setText(texts().noData());
        return;
    }
    auto *row = static_cast<QHBoxLayout *>(m_labelsRow->layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList names = labels();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            row->addStretch(1);
        auto *label = new QLabel(names.at(i), m_labelsRow);
        QFont font = label->font();
        font.setPixelSize(10);
        label->setFont(font);
        label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        row->addWidget(label);
    }
}

ReputationChartBars::ReputationChartBars(const QList<ReputationDataPoint> *points, double height, QWidget *parent)
    : QWidget(parent)
    , m_points(points)
{
    setObjectName(QStringLiteral("reputationChartBars"));
    setFixedHeight(int(std::max(1.0, std::ceil(height))));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Time runs left to right in every language.
    setLayoutDirection(Qt::LeftToRight);
}

void ReputationChartBars::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    const int n = int(m_points->size());
    p.setPen(QPen(QColor(0xE0, 0xE0, 0xE0), 1));
    p.drawLine(QPointF(0, h / 2), QPointF(w, h / 2));
    if (n == 0)
        return;
    const BarGeometry g = barGeometry(w, n);
    const double step = g.width + g.gap;
    // Only the bars that reach into the dirty area are drawn.
    const QRect dirty = event->rect();
    const int first = std::max(0, int(std::floor((dirty.left() - g.width) / step)));
    const int last = std::min(n - 1, int(std::ceil(dirty.right() / step)));
    p.setPen(Qt::NoPen);
    for (int i = first; i <= last; ++i) {
        const int score = m_points->at(i).score;
        p.setBrush(reputationBarColor(clampScore(score)));
        p.drawRoundedRect(barRect(i, score, w, h, n), 1, 1);
    }
}

} // namespace moxil
