#include "core/theme/focus_ring.h"

#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace moxil {

namespace {

constexpr const char *ownFocusProperty = "moxilOwnFocus";
constexpr int kGap = 1; // between the control and the ring, when the parent has room for it
constexpr qreal kRadius = 10;

QPointer<FocusRing> g_ring;
bool g_installed = false;

void strokeRing(QPainter &painter, const QRectF &box, const QColor &color, qreal radius)
{
    const qreal inset = FocusRing::width / 2.0;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    const qreal r = std::min({ radius, ring.width() / 2, ring.height() / 2 });
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, FocusRing::width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
}

} // namespace

FocusRing::FocusRing(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::install()
{
    if (g_installed || !qApp)
        return;
    g_installed = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget *, QWidget *now) { follow(now); });
}

FocusRing *FocusRing::current()
{
    return g_ring;
}

void FocusRing::follow(QWidget *now)
{
    // A mouse press shows where the focus went by itself; keys and code leave no such trace.
    const bool byMouse = QGuiApplication::mouseButtons() != Qt::NoButton;
    if (!now || byMouse || !wantsFocusRing(now) || !now->parentWidget()) {
        if (g_ring)
            g_ring->detach();
        return;
    }
    if (!g_ring)
        g_ring = new FocusRing(now->parentWidget());
    g_ring->attach(now);
}

void FocusRing::attach(QWidget *target)
{
    detach();
    m_target = target;
    if (parentWidget() != target->parentWidget())
        setParent(target->parentWidget());
    target->installEventFilter(this);
    // The ring is kept inside the parent: a parent that grows gives it back the room it was cut to.
    parentWidget()->installEventFilter(this);
    place();
}

void FocusRing::detach()
{
    if (m_target)
        m_target->removeEventFilter(this);
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    m_target = nullptr;
    hide();
}

void FocusRing::place()
{
    if (!m_target || !m_target->isVisible() || !m_target->hasFocus()) {
        hide();
        return;
    }
    // Kept inside the parent, so the ring never reaches past the control's container (nor the window).
    const QRect around = m_target->geometry().adjusted(-kGap - width, -kGap - width, kGap + width, kGap + width);
    const QRect kept = around.intersected(parentWidget()->rect());
    m_cut = kept != around;
    setGeometry(kept);
    show();
    raise();
    update();
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::FocusOut:
        case QEvent::ZOrderChange:
            place();
            break;
        case QEvent::ParentChange:
            if (parentWidget())
                parentWidget()->removeEventFilter(this);
            if (m_target->parentWidget()) {
                setParent(m_target->parentWidget());
                parentWidget()->installEventFilter(this);
            }
            place();
            break;
        default:
            break;
        }
    } else if (m_target && watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    if (!m_target)
        return;
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::current();
    // Where the parent has no room around the control (flush with its container's edge), the ring goes over
    // the control's own edge instead, in the on-surface colour, which stands out on a filled button too.
    if (!m_cut)
        strokeRing(painter, rect(), scheme.primary, kRadius + kGap + width);
    else
        strokeRing(painter, QRect(mapFromParent(m_target->pos()), m_target->size()), scheme.onSurface, kRadius);
}

void markOwnFocus(QWidget *widget)
{
    if (widget)
        widget->setProperty(ownFocusProperty, true);
}

bool wantsFocusRing(const QWidget *widget)
{
    if (!widget || widget->isWindow() || widget->property(ownFocusProperty).toBool())
        return false;
    if (widget->inherits("FocusRing"))
        return false;
    // These show their focus through the style sheet (a field's border) or their painted rows.
    if (qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QAbstractScrollArea *>(widget)
        || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget))
        return false;
    // The pieces of a composite field stand for their owner.
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
            return false;
    }
    return widget->focusPolicy() != Qt::NoFocus;
}

void paintRowFocus(QPainter *painter, const QStyleOptionViewItem &option)
{
    if (!(option.state & QStyle::State_HasFocus))
        return;
    painter->save();
    const ColorScheme &scheme = AppTheme::current();
    QColor tint = scheme.primary;
    tint.setAlphaF(0.08f);
    painter->fillRect(option.rect, tint);
    strokeRing(*painter, QRectF(option.rect).adjusted(2, 2, -2, -2), scheme.primary, 8);
    painter->restore();
}

} // namespace moxil
