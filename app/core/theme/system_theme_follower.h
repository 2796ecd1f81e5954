#pragma once

// Follows the system's light or dark setting while the program runs. Qt reports a switch with a ThemeChange
// event, sent to each top-level window (not to the widgets inside it), so the follower watches the whole
// application for that event and re-applies the theme once the events of one switch have been delivered,
// and only when the system's choice differs from the theme applied.

#include <QObject>

namespace moxil {

class SystemThemeFollower : public QObject {
    Q_OBJECT

public:
    // Watches the application from now until it is destroyed.
    explicit SystemThemeFollower(QObject *parent = nullptr);
    ~SystemThemeFollower() override;

signals:
    // After the theme was applied anew.
    void themeApplied(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    bool m_pending = false;
};

} // namespace moxil
