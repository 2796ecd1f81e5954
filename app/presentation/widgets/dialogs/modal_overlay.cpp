#include "presentation/widgets/dialogs/modal_overlay.h"

#include "core/di/provider.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/page_leaving.h"
#include "presentation/widgets/dialogs/dialog_keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace moxil {

namespace {
// The toolkit's usual modal barrier: black at 54 %.
constexpr int kScrimAlpha = 138;
} // namespace

ModalOverlay::ModalOverlay(QWidget *context, Placement placement)
    : QWidget(context ? context->window() : nullptr)
    , m_window(context ? context->window() : nullptr)
    , m_context(context)
    , m_placement(placement)
{
    setObjectName(QStringLiteral("modalOverlay"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    markModalLayer(this);
    new DialogKeys(this);
    // The overlay sits on the window, above the root that provides the state holders: its content looks them
    // up from where it was opened.
    if (context) {
        setLookupOpener(this, context);
        // Its page went without saying so (deleted outright): nothing may be left to press.
        connect(context, &QObject::destroyed, this, &ModalOverlay::dismiss);
    }
    if (m_window)
        m_window->installEventFilter(this);
}

void ModalOverlay::setContent(QWidget *content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content) {
        content->setParent(this);
        // A click on the card must not fall through to the scrim and close it.
        content->setAttribute(Qt::WA_NoMousePropagation);
        // Content that grows after it was placed (lines added, a wrapped error) gets room again.
        content->installEventFilter(this);
        content->show();
    }
    relayout();
}

void ModalOverlay::open()
{
    if (m_dismissed)
        return;
    relayout();
    show();
    raise();
    if (auto *keys = findChild<DialogKeys *>(QString(), Qt::FindDirectChildrenOnly))
        keys->focusFirstControl();
}

void ModalOverlay::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    if (m_window)
        m_window->removeEventFilter(this);
    hide();
    // A sheet opened from this one's content goes with it.
    announcePageLeaving(this);
    emit closed();
    deleteLater();
}

QList<ModalOverlay *> ModalOverlay::openOverlays(QWidget *context)
{
    QList<ModalOverlay *> result;
    if (!context || !context->window())
        return result;
    const auto children = context->window()->findChildren<ModalOverlay *>(Qt::FindDirectChildrenOnly);
    for (ModalOverlay *overlay : children) {
        if (!overlay->isDismissed())
            result.append(overlay);
    }
    return result;
}

bool ModalOverlay::opensFrom(const QWidget *page) const
{
    return m_context && page && (m_context == page || page->isAncestorOf(m_context));
}

bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == PageLeavingEvent::eventType()) {
        // Closed whether or not it is dismissible: the page it acts for is gone.
        if (opensFrom(static_cast<PageLeavingEvent *>(event)->page()))
            dismiss();
        return false;
    }
    if ((watched == m_window && event->type() == QEvent::Resize)
        || (watched == m_content && event->type() == QEvent::LayoutRequest))
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, kScrimAlpha));
}

void ModalOverlay::mousePressEvent(QMouseEvent *event)
{
    // Clicks on the content never reach here: only the scrim is left.
    event->accept();
    if (m_dismissible)
        dismiss();
}

void ModalOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && m_dismissible) {
        event->accept();
        dismiss();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ModalOverlay::relayout()
{
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    setGeometry(area);
    if (!m_content)
        return;

    const auto contentHeight = [this](int width) {
        return m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    };

    const int maxWidth = m_maxWidthFor ? m_maxWidthFor(area.size()) : 0;
    if (m_placement == Placement::Centered) {
        int width = std::max(0, area.width() - 2 * m_insetH);
        if (maxWidth > 0)
            width = std::min(width, maxWidth);
        const int maxHeight
            = std::max(0, std::min(area.height() - 2 * m_insetV, static_cast<int>(area.height() * m_maxHeightFactor)));
        const int height = std::clamp(contentHeight(width), 0, maxHeight);
        m_content->setGeometry((area.width() - width) / 2, (area.height() - height) / 2, width, height);
    } else {
        int width = area.width();
        if (maxWidth > 0)
            width = std::min(width, maxWidth);
        const int maxHeight = static_cast<int>(area.height() * m_maxHeightFactor);
        const int height = std::clamp(contentHeight(width), 0, maxHeight);
        m_content->setGeometry((area.width() - width) / 2, area.height() - height, width, height);
    }
}

} // namespace moxil
