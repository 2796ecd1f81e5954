/*
 * Shows a rounded message bar as a direct child of a window. showTransientBar replaces any bar it
 * finds by object name and builds a TransientBar. The bar places itself, watches the window
 * through an event filter to place and raise itself again, and starts a timer that fades its
 * opacity effect to zero and then deletes it. The object name is the shared state: it marks the
 * current bar, and it changes once a bar is replaced or starts fading.
 */
#include "presentation/widgets/transient_bar.h"

#include "core/theme/app_theme.h"

#include <QEvent>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>

namespace moxil {

namespace {

constexpr auto barName = "transientBar";
constexpr int bottomMargin = 24;
constexpr int sideMargin = 16;
constexpr int maxWidth = 560;
constexpr int fadeMs = 250;

QColor background(TransientBarKind kind)
{
    switch (kind) {
    case TransientBarKind::Success:
        return QColor(0x43, 0xA0, 0x47); // green
    case TransientBarKind::Error:
        return QColor(0xE5, 0x39, 0x35); // red
    case TransientBarKind::Warning:
        return QColor(0xEF, 0x6C, 0x00); // orange
    case TransientBarKind::Default:
        break;
    }
    // Material's snack bar: the inverse surface, dark on a light theme and light on a dark one.
    return AppTheme::current().inverseSurface;
}

QColor foreground(TransientBarKind kind)
{
    return kind == TransientBarKind::Default ? AppTheme::current().onInverseSurface : QColor(Qt::white);
}

// A child of the top-level window, kept above its siblings and re-centred when the window resizes.
class TransientBar final : public QFrame {
public:
    TransientBar(QWidget *window, const QString &text, TransientBarKind kind)
        : QFrame(window)
        , m_window(window)
    {
        setObjectName(QString::fromLatin1(barName));
        // No focus and no activation on show, so showing the bar leaves the keyboard focus where
        // it was.
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_ShowWithoutActivating);
        m_background = background(kind);

        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        m_label = new QLabel(text, this);
        m_label->setObjectName(QStringLiteral("transientBarText"));
        m_label->setWordWrap(true);
        // Plain text, so the message is never read as rich-text markup.
        m_label->setTextFormat(Qt::PlainText);
        m_label->setFocusPolicy(Qt::NoFocus);
        m_label->setStyleSheet(
            QStringLiteral("color: %1; font-size: 14px; background: transparent;").arg(foreground(kind).name()));
        layout->addWidget(m_label);

        m_opacity = new QGraphicsOpacityEffect(this);
        m_opacity->setOpacity(1.0);
        setGraphicsEffect(m_opacity);

        window->installEventFilter(this);
        place();
        show();
        raise();
    }

    void dismissAfter(int durationMs)
    {
        // A negative duration is clamped to an immediate fade; the timer dies with the bar.
        QTimer::singleShot(qMax(0, durationMs), this, [this] { fadeOut(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_background);
        // The QFrame's own frame is not drawn; the rounded fill is the whole background.
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
            place();
        // A child added to the window later would cover the bar.
        if (watched == m_window && event->type() == QEvent::ChildAdded)
            QTimer::singleShot(0, this, [this] { raise(); });
        return QFrame::eventFilter(watched, event);
    }

private:
    void place()
    {
        if (!m_window)
            return;
        const int available = qMax(80, m_window->width() - 2 * sideMargin);
        const QMargins m = layout()->contentsMargins();
        const int textWidth = m_label->fontMetrics().horizontalAdvance(m_label->text());
        // Example: a 400 px window leaves 368 px; text 500 px wide plus 32 px of margins and 2
        // gives width min(560, 368, 534) = 368, and the height is the wrapped text's height at
        // that width, at least 48.
        const int width = qMin(qMin(maxWidth, available), textWidth + m.left() + m.right() + 2);
        const int height
            = qMax(48, layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : sizeHint().height());
        // Horizontally centred, with its bottom edge 24 px above the window's bottom or above a
        // visible bottom navigation bar.
        setGeometry((m_window->width() - width) / 2, m_window->height() - height - bottomMargin - navigationHeight(),
            width, height);
    }

    // The narrow layout's bottom navigation stays usable: the bar stands above it when it shows.
    int navigationHeight() const
    {
        // The first visible bar found counts; its height is the distance from its top to the
        // window's bottom, never below zero.
        for (const QWidget *bar : m_window->findChildren<QWidget *>(QStringLiteral("bottomNavBar"))) {
            if (bar->isVisible()) {
                const int top = bar->mapTo(m_window, QPoint(0, 0)).y();
                return qMax(0, m_window->height() - top);
            }
        }
        return 0;
    }

    void fadeOut()
    {
        auto *animation = new QPropertyAnimation(m_opacity, "opacity", this);
        animation->setDuration(fadeMs);
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        // The bar deletes itself once the animation ends; the animation is deleted when it stops.
        connect(animation, &QPropertyAnimation::finished, this, &QObject::deleteLater);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
        // Gone from lookups at once, so a check right after the duration does not see a fading bar.
        setObjectName(QStringLiteral("transientBarFading"));
    }

    QPointer<QWidget> m_window;
    QColor m_background;
    QLabel *m_label = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
};

} // namespace

QWidget *currentTransientBar(QWidget *context)
{
    if (!context)
        return nullptr;
    QWidget *window = context->window();
    // Only direct children of the window are searched, which is where bars are created.
    return window->findChild<QWidget *>(QString::fromLatin1(barName), Qt::FindDirectChildrenOnly);
}

void showTransientBar(QWidget *context, const QString &text, TransientBarOptions options)
{
    if (!context)
        return;
    QWidget *window = context->window();
    if (QWidget *old = currentTransientBar(window)) {
        old->setObjectName(QString()); // the new bar is the current one from now on
        // Hidden now so only the new bar shows; its deletion waits for the event loop.
        old->hide();
        old->deleteLater();
    }
    auto *bar = new TransientBar(window, text, options.kind);
    bar->dismissAfter(options.durationMs);
}

} // namespace moxil
