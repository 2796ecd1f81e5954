#pragma once

// One action card of the moderation page: a round icon in the action's colour on a faint disc of that
// colour, the title in the colour (weight 600) and a 13-px subtitle. Painted; a click anywhere triggers it.

#include <QAbstractButton>
#include <QColor>

namespace moxil {

class ModerationActionTile : public QAbstractButton {
    Q_OBJECT

public:
    ModerationActionTile(const QString &icon, const QColor &color, QWidget *parent = nullptr);

    void setTexts(const QString &title, const QString &subtitle);
    const QString &subtitle() const { return m_subtitle; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QColor m_color;
    QString m_subtitle;
};

} // namespace moxil
