#include "presentation/widgets/reputation/reputation_meter.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/reputation/reputation_rules.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cmath>
#include <limits>

namespace moxil {

namespace {

// A point at `distance` from `centre` in the direction of `degrees` (clockwise from three o'clock).
QPointF along(const QPointF &centre, double degrees, double distance)
{
    const double radians = qDegreesToRadians(degrees);
    return centre + QPointF(std::cos(radians) * distance, std::sin(radians) * distance);
}

// An open arc on the circle of `radius` around `centre`, from fraction `from` to `to` of the sweep.
void strokeArc(QPainter &p, const QPointF &centre, double radius, double from, double to, const QPen &pen)
{
    if (to <= from)
        return;
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    // Qt's angles run counter-clockwise from three o'clock, in sixteenths of a degree.
    const double start = -gaugeAngleDegrees(from);
    const double span = -(to - from) * kGaugeSweepDegrees;
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(box, int(std::lround(start * 16)), int(std::lround(span * 16)));
}

// Room between the texts and the needle's round end.
constexpr double kNeedleClearance = 5.0;

// The box a line's text takes when centred on it.
QRectF inkRect(const QRectF &line, const QFontMetricsF &metrics, const QString &text)
{
    const double width = metrics.horizontalAdvance(text);
    return QRectF(line.center().x() - width / 2, line.top(), width, line.height());
}

// How far along the ray from `from` in `direction` (unit length) the ray leaves `box`; 0 when it never meets it.
double exitDistance(const QPointF &from, const QPointF &direction, const QRectF &box)
{
    double enter = 0;
    double leave = std::numeric_limits<double>::infinity();
    const double origins[] = { from.x(), from.y() };
    const double steps[] = { direction.x(), direction.y() };
    const double lows[] = { box.left(), box.top() };
    const double highs[] = { box.right(), box.bottom() };
    for (int axis = 0; axis < 2; ++axis) {
        if (std::abs(steps[axis]) < 1e-9) {
            if (origins[axis] < lows[axis] || origins[axis] > highs[axis])
                return 0;
            continue;
        }
        double a = (lows[axis] - origins[axis]) / steps[axis];
        double b = (highs[axis] - origins[axis]) / steps[axis];
        if (a > b)
            std::swap(a, b);
        enter = std::max(enter, a);
        leave = std::min(leave, b);
    }
    return enter <= leave ? leave : 0;
}

} // namespace

ReputationMeter::ReputationMeter(int score, double size, QWidget *parent)
    : QWidget(parent)
    , m_score(score)
    , m_size(size)
{
    setObjectName(QStringLiteral("reputationMeter"));
    setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
}

void ReputationMeter::setScore(int score)
{
    if (score == m_score)
        return;
    m_score = score;
    update();
}

QString ReputationMeter::gradeText() const
{
    return reputationGrade(m_score, AppLocalizations::maybeOf().value_or(AppLocalizations()));
}

void ReputationMeter::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        update();
    QWidget::changeEvent(event);
}

void ReputationMeter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = m_size;
    const QPointF c(w / 2, w / 2);
    const double r = 0.42 * w;
    const double t = 0.1 * w;
    const int s = clampScore(m_score);
    const double f = s / 200.0;

    QPen track(QColor(0xEE, 0xEE, 0xEE), t, Qt::SolidLine, Qt::RoundCap);
    strokeArc(p, c, r, 0, 1, track);
    const struct {
        double from, to;
        QColor color;
    } zones[] = { { 0, 0.3, QColor(0xEF, 0x9A, 0x9A) }, { 0.3, 0.7, QColor(0xE0, 0xE0, 0xE0) },
        { 0.7, 1.0, QColor(0xA5, 0xD6, 0xA7) } };
    for (const auto &zone : zones)
        strokeArc(p, c, r, zone.from, zone.to, QPen(zone.color, t - 2, Qt::SolidLine, Qt::FlatCap));
    strokeArc(p, c, r, 0, f, QPen(reputationArcColor(m_score), t, Qt::SolidLine, Qt::RoundCap));

    p.setPen(QPen(QColor(255, 255, 255, 204), 1.5));
    for (int i = 0; i <= 20; ++i) {
        const double angle = gaugeAngleDegrees(i / 20.0);
        p.drawLine(along(c, angle, r - t / 2 - 2), along(c, angle, r + t / 2 + 2));
    }

    // The number and the grade, centred as one block below a gap of 0.12 * size.
    QFont number = font();
    number.setPixelSize(std::max(1, int(std::lround(0.22 * w))));
    number.setBold(true);
    QFont grade = font();
    grade.setPixelSize(std::max(1, int(std::lround(0.085 * w))));
    const QFontMetricsF numberMetrics(number);
    const QFontMetricsF gradeMetrics(grade);
    const QString numberText = QString::number(m_score);
    const QString gradeLabel = gradeText();
    const double blockHeight = 0.12 * w + numberMetrics.height() + gradeMetrics.height();
    const double numberTop = (w - blockHeight) / 2 + 0.12 * w;
    const QRectF numberLine(0, numberTop, w, numberMetrics.height());
    const QRectF gradeLine(0, numberTop + numberMetrics.height(), w, gradeMetrics.height());

    // The needle points from the edge of the texts to the arc: drawn through the centre it crossed the number
    // and the grade, which sit there. Its soft shadow is a few widening strokes standing in for a blur.
    const double angle = gaugeAngleDegrees(f);
    const QPointF direction = along(QPointF(0, 0), angle, 1.0);
    // The texts' block as a whole: a needle past the narrower line's end still ran between the two lines.
    const QRectF texts = inkRect(numberLine, numberMetrics, numberText) | inkRect(gradeLine, gradeMetrics, gradeLabel);
    const double textEdge = exitDistance(c, direction, texts);
    const double from = textEdge + kNeedleClearance;
    const double to = r - 4;
    if (from < to) {
        const QPointF tail = along(c, angle, from);
        const QPointF tip = along(c, angle, to);
        for (int i = 0; i < 3; ++i) {
            p.setPen(QPen(QColor(0, 0, 0, 14 - i * 4), 5 + i * 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(tail, tip);
        }
        p.setPen(QPen(QColor(0x37, 0x47, 0x4F), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(tail, tip);
    }

    p.setFont(number);
    p.setPen(reputationNumberColor(m_score));
    p.drawText(numberLine, Qt::AlignCenter, numberText);
    p.setFont(grade);
    p.setPen(QColor(0x75, 0x75, 0x75));
    p.drawText(gradeLine, Qt::AlignCenter, gradeLabel);
}

} // namespace moxil
