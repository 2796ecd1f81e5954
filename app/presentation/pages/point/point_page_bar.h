#pragma once

// The 56-pixel bar of the point creation, location picker and editor pages: an optional leading back
// button with the page's own back step (the router's, or closing a page that covers the window), the title
// and actions at the end. Object names: "<name>AppBar", "<name>Title", "<name>Back".

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace moxil {

class PointPageBar : public QWidget {
    Q_OBJECT

public:
    PointPageBar(const QString &name, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    // Shows the back button and runs `onBack` on a click; an empty function hides it.
    void setBack(std::function<void()> onBack);
    QToolButton *backButton() const { return m_back; }
    void addAction(QWidget *action);

protected:
    void changeEvent(QEvent *event) override;

private:
    QHBoxLayout *m_layout;
    QToolButton *m_back;
    QLabel *m_title;
    std::function<void()> m_onBack;
};

// A flat icon button for an app bar (24-px icon, tooltip).
QToolButton *pointBarIconButton(
    const QString &objectName, const QString &icon, QWidget *parent, const QColor &color = {});

} // namespace moxil
