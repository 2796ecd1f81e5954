#pragma once

// The keyboard of a ModalOverlay, which is a layer inside the window rather than a window of its own, so the
// platform's dialog keys have to be given to it: the focus starts on the dialog's first useful control (its
// first field, else its default button, else its first control), Tab and Shift+Tab go round inside it while it
// is open, Enter presses the focused button or else the default button (a QPushButton marked with
// setDefault(true), when it is enabled), and when the dialog closes the focus goes back to the control that
// had it before, unless the action chosen in the dialog gave it to a control of its own. Escape stays with the overlay, which closes only while it is dismissible.

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace moxil {

class ModalOverlay;

class DialogKeys : public QObject {
    Q_OBJECT

public:
    // Lives as long as `overlay`.
    explicit DialogKeys(ModalOverlay *overlay);

    // Gives the focus to the first useful control of the overlay's content; remembers who had it.
    void focusFirstControl();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void keepFocusInside(QWidget *old, QWidget *now);
    QList<QWidget *> controls() const;
    bool pressDefault();

    ModalOverlay *m_overlay;
    QPointer<QWidget> m_opener;
    // Where the focus stood right after the dialog closed, for the queued return to the opener.
    std::weak_ptr<std::optional<QPointer<QWidget>>> m_settled;
};

} // namespace moxil
