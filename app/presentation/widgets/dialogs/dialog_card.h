#pragma once

// The surface of a dialog or picker shown in a ModalOverlay: the window colour with 28-pixel rounded corners.

#include <QWidget>

namespace moxil {

class DialogCard : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace moxil
