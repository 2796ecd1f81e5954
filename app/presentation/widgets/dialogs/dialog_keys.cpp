#include "presentation/widgets/dialogs/dialog_keys.h"

#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace moxil {

namespace {

bool usable(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

} // namespace

DialogKeys::DialogKeys(ModalOverlay *overlay)
    : QObject(overlay)
    , m_overlay(overlay)
{
    // The scrim is no stop of the Tab key: Tab goes round the dialog's own controls.
    overlay->setFocusPolicy(Qt::ClickFocus);
    overlay->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &DialogKeys::keepFocusInside);
    // Closing has moved the focus out of the dialog by now, before the chosen action runs.
    connect(overlay, &ModalOverlay::closed, this, [this] {
        if (const auto settled = m_settled.lock())
            *settled = QPointer<QWidget>(QApplication::focusWidget());
    });
}

QList<QWidget *> DialogKeys::controls() const
{
    QList<QWidget *> result;
    QWidget *content = m_overlay->content();
    if (!content)
        return result;
    for (QWidget *w = content->nextInFocusChain(); w && w != content; w = w->nextInFocusChain()) {
        if (content->isAncestorOf(w) && usable(w))
            result.append(w);
        if (result.size() > 1000)
            break;
    }
    return result;
}

void DialogKeys::focusFirstControl()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && !m_overlay->isAncestorOf(focus))
        m_opener = focus;
    QWidget *content = m_overlay->content();
    if (!content) {
        m_overlay->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget *target = landingControl(content);
    const bool field = qobject_cast<QLineEdit *>(target) || qobject_cast<QTextEdit *>(target)
        || qobject_cast<QPlainTextEdit *>(target);
    if (!field) {
        for (QPushButton *button : content->findChildren<QPushButton *>()) {
            if (button->isDefault() && usable(button)) {
                target = button;
                break;
            }
        }
    }
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else
        content->setFocus(Qt::OtherFocusReason);
}

bool DialogKeys::pressDefault()
{
    QWidget *content = m_overlay->content();
    if (!content)
        return false;
    for (QPushButton *button : content->findChildren<QPushButton *>()) {
        if (button->isDefault() && button->isVisible()) {
            if (button->isEnabled())
                button->click();
            return true; // a disabled default (a request running) swallows the key
        }
    }
    return false;
}

bool DialogKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_overlay && event->type() == QEvent::Hide && !m_overlay->isVisible()) {
        // Back to the opener once the dialog is gone, unless what was chosen in it put the focus somewhere
        // itself (a reply puts it in the composer): then the focus has moved on from where closing left it.
        QPointer<QWidget> opener = m_opener;
        m_opener = nullptr;
        if (opener) {
            auto settled = std::make_shared<std::optional<QPointer<QWidget>>>();
            m_settled = settled;
            QTimer::singleShot(0, opener, [opener, settled] {
                QWidget *focus = QApplication::focusWidget();
                if (*settled && focus && focus != settled->value())
                    return;
                if (opener && opener->isVisible() && opener->isEnabled() && !modalLayerOpen(opener))
                    opener->setFocus(Qt::OtherFocusReason);
            });
        }
        return false;
    }
    if (watched != m_overlay || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // Only keys the focused control let through reach the overlay.
    QWidget *focus = QApplication::focusWidget();
    if (auto *button = qobject_cast<QAbstractButton *>(focus); button && m_overlay->isAncestorOf(button)) {
        if (button->isEnabled())
            button->click();
        key->accept();
        return true;
    }
    if (qobject_cast<QAbstractItemView *>(focus))
        return false; // a list in the dialog chose its row with the key
    if (pressDefault()) {
        key->accept();
        return true;
    }
    return false;
}

void DialogKeys::keepFocusInside(QWidget *old, QWidget *now)
{
    if (!now || !m_overlay->isVisible() || m_overlay->isDismissed() || m_overlay->isAncestorOf(now))
        return;
    if (now->window() != m_overlay->window())
        return;
    // Only the newest overlay of the window holds the focus.
    const QList<ModalOverlay *> open = ModalOverlay::openOverlays(m_overlay);
    if (open.isEmpty() || open.last() != m_overlay)
        return;
    const QList<QWidget *> inside = controls();
    if (inside.isEmpty()) {
        m_overlay->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Tab past the last control comes round to the first; Shift+Tab past the first to the last.
    QWidget *target = inside.first();
    if (old && old == inside.first() && inside.size() > 1)
        target = inside.last();
    target->setFocus(old == inside.first() ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

} // namespace moxil
