#include "presentation/widgets/progress_indicator.h"

#include "presentation/navigation/focus_landing.h"

#include <QHideEvent>
#include <QPainter>
#include <QTimer>

#include <cmath>

namespace moxil {

namespace {
constexpr int frameMs = 16;
constexpr double turnMs = 1400.0; // one full turn of the arc
constexpr double breatheMs = 1333.0; // the arc grows and shrinks in this period
} // namespace

ProgressIndicator::ProgressIndicator(QWidget *parent, int diameter, qreal strokeWidth)
    : QWidget(parent)
    , m_diameter(diameter)
    , m_strokeWidth(strokeWidth)
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("progressIndicator"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer->setInterval(frameMs);
    connect(m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_clock.start();
}

void ProgressIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressIndicator::followParentText()
{
    m_followParent = true;
    update();
}

QColor ProgressIndicator::arcColor() const
{
    // A style sheet's colours for a state land in the widget's palette, in the colour group of that state.
    if (m_followParent && parentWidget())
        return parentWidget()->palette().color(QPalette::ButtonText);
    return m_color.isValid() ? m_color : palette().color(QPalette::Highlight);
}

bool ProgressIndicator::isAnimating() const
{
    return m_timer->isActive();
}

QSize ProgressIndicator::sizeHint() const
{
    return { m_diameter, m_diameter };
}

QSize ProgressIndicator::minimumSizeHint() const
{
    return sizeHint();
}

void ProgressIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_timer->start();
}

void ProgressIndicator::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
    // A spinner that goes away is its page saying what it loaded has come: a focus landing waiting there moves.
    if (!event->spontaneous())
        contentReady(this);
}

void ProgressIndicator::paintEvent(QPaintEvent *)
{
    const double t = double(m_clock.elapsed());
    const double rotation = std::fmod(t / turnMs, 1.0) * 360.0;
    // The arc's length swings between 20 and 270 degrees.
    const double phase = (1.0 - std::cos(2.0 * M_PI * std::fmod(t / breatheMs, 1.0))) / 2.0;
    const double span = 20.0 + 250.0 * phase;

    const qreal side = qMin(width(), height()) - m_strokeWidth;
    const QRectF circle((width() - side) / 2.0, (height() - side) / 2.0, side, side);

    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(arcColor(), m_strokeWidth);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Qt counts angles in sixteenths of a degree, counter-clockwise; negative spans run clockwise.
    p.drawArc(circle, int(-rotation * 16.0), int(-span * 16.0));
}

} // namespace moxil
