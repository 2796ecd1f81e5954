#pragma once

// A modal layer inside a window: a dimming scrim over the whole window with one content widget placed on it
// (a dialog card in the middle, a sheet at the bottom). It blocks the window below without a nested event
// loop, so whoever opens it returns at once. A click on the scrim or Escape closes it when it is
// dismissible. It follows the window's size and deletes itself once closed. It belongs to the page it was
// opened from: when that page leaves (PageLeavingEvent) or is destroyed, the overlay closes with it.

#include <QPointer>
#include <QWidget>

#include <functional>

namespace moxil {

class ModalOverlay : public QWidget {
    Q_OBJECT

public:
    enum class Placement { Centered, Bottom };

    // Covers the window of `context`; provider lookups from the content continue at `context`, and the overlay
    // closes when `context` or a page holding it goes. The content is set with setContent.
    explicit ModalOverlay(QWidget *context, Placement placement);

    // The overlay takes ownership of `content`.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // For a centred card: the margins kept from the window's edges and the width cap; the height is at most
    // `maxHeightFactor` of the window's height. A bottom sheet spans the window's width, capped at maxWidth.
    void setInsets(int horizontal, int vertical) { m_insetH = horizontal; m_insetV = vertical; relayout(); }
    void setMaxWidth(int width)
    {
        m_maxWidthFor = [width](const QSize &) { return width; };
        relayout();
    }
    // The width cap as a function of the window's size.
    void setMaxWidthRule(std::function<int(const QSize &window)> rule)
    {
        m_maxWidthFor = std::move(rule);
        relayout();
    }
    void setMaxHeightFactor(qreal factor) { m_maxHeightFactor = factor; relayout(); }
    void setDismissible(bool dismissible) { m_dismissible = dismissible; }

    // The window the overlay covers (nullptr once it is gone).
    QWidget *hostWindow() const { return m_window; }

    // Shows the overlay above everything else in the window and gives the content the focus.
    void open();
    // Hides the overlay, emits closed() and deletes it later. Further calls do nothing.
    void dismiss();
    bool isDismissed() const { return m_dismissed; }

    // The overlays currently open in the window of `context`, oldest first; for tests and for callers
    // that must not open a second one.
    static QList<ModalOverlay *> openOverlays(QWidget *context);

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void relayout();

    bool opensFrom(const QWidget *page) const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_context;
    QPointer<QWidget> m_content;
    Placement m_placement;
    int m_insetH = 16;
    int m_insetV = 24;
    std::function<int(const QSize &)> m_maxWidthFor; // none, or 0: no cap beyond the insets
    qreal m_maxHeightFactor = 1.0;
    bool m_dismissible = true;
    bool m_dismissed = false;
};

} // namespace moxil
