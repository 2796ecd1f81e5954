#pragma once

// A button whose content is laid out by child widgets (an icon and a text centred together, or any row), so
// icon and text stay together in both directions and tall scripts are never clipped. It paints its own
// background: filled, outlined, red outlined, or a flat row with a hover tint.

#include <QAbstractButton>
#include <QColor>

class QHBoxLayout;
class QLabel;

namespace moxil {

class ContentButton : public QAbstractButton {
    Q_OBJECT

public:
    enum class Kind { Filled, Outlined, Danger, Row };

    explicit ContentButton(Kind kind, QWidget *parent = nullptr);

    // For the icon-and-text form: the icon (material name) and the text, centred together.
    void setIconName(const QString &name);
    void setLabel(const QString &text);
    QString label() const;
    // The filled kind's colours (defaults: the theme's primary and on-primary).
    void setColors(const QColor &background, const QColor &foreground);

    // The row kind's own layout for its children.
    QHBoxLayout *rowLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QColor foreground() const;
    void updateIcon();

    Kind m_kind;
    QHBoxLayout *m_layout;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QString m_iconName;
    QColor m_background;
    QColor m_foreground;
    bool m_hover = false;
};

} // namespace moxil
