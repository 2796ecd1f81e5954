#pragma once

// A painted on/off switch (a track with a sliding knob) for settings rows. Checkable; clicked(bool) and
// toggled(bool) as any QAbstractButton.

#include <QAbstractButton>

namespace moxil {

class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace moxil
