#pragma once

// A row of buttons that never cuts a label: side by side with equal widths when every label fits its share of
// the width, otherwise one above the other at the full width (a point page's actions, "Check In Her"; a
// segmented choice in German). Mirrored for right-to-left. Its height follows heightForWidth; arrangementChanged
// tells an owner that styles the buttons by their place (a segmented control's rounded ends).

#include <QList>
#include <QPointer>
#include <QWidget>

class QAbstractButton;

namespace moxil {

class ButtonRow : public QWidget {
    Q_OBJECT

public:
    explicit ButtonRow(int spacing, QWidget *parent = nullptr);

    // Takes ownership of `button`.
    void addButton(QAbstractButton *button);
    // Whether the buttons stand side by side at `width`, and as they are placed now.
    bool fitsSideBySide(int width) const;
    bool isSideBySide() const { return m_sideBySide; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void arrangementChanged(bool sideBySide);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    QList<QAbstractButton *> visibleButtons() const;
    int place(int width);
    int measure(int width) const;

    int m_spacing;
    QList<QPointer<QAbstractButton>> m_buttons;
    bool m_sideBySide = true;
};

} // namespace moxil
