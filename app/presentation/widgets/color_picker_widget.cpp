#include "presentation/widgets/color_picker_widget.h"

#include "core/theme/app_theme.h"
#include "core/utils/color_utils.h"
#include "core/utils/errors.h"
#include "presentation/widgets/soft_disc.h"

#include <QAbstractButton>
#include <QDebug>
#include <QEvent>
#include <QPainter>

namespace moxil {

namespace {

class ColorCircle final : public QAbstractButton {
public:
    ColorCircle(const QString &text, QWidget *parent)
        : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("colorCircle"));
        setProperty("colorText", text);
        setFixedSize(ColorPickerWidget::circleSize, ColorPickerWidget::circleSize);
        setCursor(Qt::PointingHandCursor);
        setToolTip(text);
        try {
            m_fill = hexToColor(text);
        } catch (const FormatError &e) {
            // Drawn empty; the list comes from the application, so this is worth a line in the log.
            qWarning().noquote() << "ColorPickerWidget:" << e.what();
            m_fill = Qt::transparent;
        }
    }

    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
        if (parentWidget())
            parentWidget()->update(); // the glow is drawn by the picker, beneath the circles
    }
    bool selected() const { return m_selected; }
    const QColor &fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        const double radius = ColorPickerWidget::discSize / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(centre, radius, radius);
        if (m_selected) {
            // The ring lies inside the disc, in the page's surface colour, so it reads on light and dark alike.
            const double ring = ColorPickerWidget::ringWidth;
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(AppTheme::current().surface, ring));
            p.drawEllipse(centre, radius - ring / 2, radius - ring / 2);
        }
    }

    bool hitButton(const QPoint &pos) const override
    {
        const QPointF d = QPointF(pos) - QRectF(rect()).center();
        return d.x() * d.x() + d.y() * d.y() <= (width() / 2.0) * (width() / 2.0);
    }

private:
    QColor m_fill;
    bool m_selected = false;
};

} // namespace

ColorPickerWidget::ColorPickerWidget(
    QStringList colors, std::optional<QString> selectedColor, Callback onColorChanged, QWidget *parent)
    : QWidget(parent)
    , m_colors(std::move(colors))
    , m_selectedColor(std::move(selectedColor))
    , m_onColorChanged(std::move(onColorChanged))
{
    setObjectName(QStringLiteral("colorPicker"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    for (const QString &text : std::as_const(m_colors)) {
        auto *circle = new ColorCircle(text, this);
        connect(circle, &QAbstractButton::clicked, this, [this, text] {
            if (m_onColorChanged)
                m_onColorChanged(text);
            emit colorChanged(text);
        });
        m_circles.append(circle);
    }
    setSelectedColor(m_selectedColor);
    placeCircles();
}

void ColorPickerWidget::setSelectedColor(std::optional<QString> color)
{
    m_selectedColor = std::move(color);
    for (int i = 0; i < m_circles.size(); ++i)
        static_cast<ColorCircle *>(m_circles[i])->setSelected(m_selectedColor && *m_selectedColor == m_colors[i]);
}

QWidget *ColorPickerWidget::circleAt(int index) const
{
    return m_circles.value(index);
}

bool ColorPickerWidget::isCircleSelected(int index) const
{
    const auto *circle = static_cast<const ColorCircle *>(m_circles.value(index));
    return circle && circle->selected();
}

int ColorPickerWidget::heightForWidth(int width) const
{
    if (m_circles.isEmpty())
        return 0;
    const int perRow = qMax(1, (width + spacing) / (circleSize + spacing));
    const int rows = (int(m_circles.size()) + perRow - 1) / perRow;
    return rows * circleSize + (rows - 1) * spacing;
}

QSize ColorPickerWidget::sizeHint() const
{
    // Six circles a row unless the owner gives more or less room.
    const int perRow = qMin<int>(6, qMax<int>(1, int(m_circles.size())));
    const int width = perRow * circleSize + (perRow - 1) * spacing;
    return { width, heightForWidth(width) };
}

QSize ColorPickerWidget::minimumSizeHint() const
{
    // The height at the preferred width, not at one circle a row: a window's minimum height is taken from
    // its layout's minimum hints, and one colour a row would ask for several hundred pixels. A narrower
    // width still gets its true height from heightForWidth.
    return { circleSize, heightForWidth(sizeHint().width()) };
}

void ColorPickerWidget::paintEvent(QPaintEvent *)
{
    // The selected disc's glow, around it in its own colour: painted here, beneath the circles, because it
    // reaches beyond a circle's own box into the space between them.
    for (QWidget *widget : std::as_const(m_circles)) {
        const auto *circle = static_cast<const ColorCircle *>(widget);
        if (!circle->selected() || circle->fill().alpha() == 0)
            continue;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor glow = circle->fill();
        glow.setAlphaF(0.6f);
        // A blur radius of 6 as a Gaussian's sigma (radius / sqrt(3) + 0.5), spread by one pixel.
        paintSoftDisc(p, QRectF(circle->geometry()).center(), discSize / 2.0 + 1, glow, 6 * 0.57735 + 0.5);
    }
}

void ColorPickerWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCircles();
}

void ColorPickerWidget::changeEvent(QEvent *event)
{
    // The flow starts at the other side in the other direction, whether or not the width changed with it.
    if (event->type() == QEvent::LayoutDirectionChange)
        placeCircles();
    QWidget::changeEvent(event);
}

void ColorPickerWidget::placeCircles()
{
    int x = 0;
    int y = 0;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (QWidget *circle : std::as_const(m_circles)) {
        if (x > 0 && x + circleSize > width()) {
            x = 0;
            y += circleSize + spacing;
        }
        circle->move(rtl ? width() - x - circleSize : x, y);
        x += circleSize + spacing;
    }
}

} // namespace moxil
