#pragma once

// A box that places its child widgets in rows at their size hints, wrapping to the next row when the width
// runs out (mirrored for right-to-left), with the given gaps. Its height follows heightForWidth.

#include <QList>
#include <QPointer>
#include <QWidget>

namespace moxil {

class FlowBox : public QWidget {
    Q_OBJECT

public:
    FlowBox(int spacing, int runSpacing, QWidget *parent = nullptr);

    // Takes ownership of `widget`.
    void addWidget(QWidget *widget);
    // Removes every child placed here (deleted later, so a child's own signal may ask for this).
    void clear();
    int count() const { return int(m_items.size()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int place(int width, bool apply) const;

    int m_spacing;
    int m_runSpacing;
    QList<QPointer<QWidget>> m_items;
};

} // namespace moxil
