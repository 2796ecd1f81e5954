#pragma once

// The program's one top-level window. It stays hidden until the application logic has put its content in;
// closing it ends the program. It opens centred on its screen at its usual size (smaller when the screen is),
// and cannot be made smaller than the narrow layout needs.

#include <QWidget>

namespace moxil {

class SingleInstance;

class HostWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int width = 1280; // logical units; Qt scales them by the monitor's DPI
    static constexpr int height = 720;
    // The narrow layout's bottom bar, app bars and sign-in form still fit at this size.
    static constexpr int minimumWidth = 360;
    static constexpr int minimumHeight = 560;

    explicit HostWindow(QWidget *parent = nullptr);

    // Restored when minimised, raised and activated: a second start of the program asked for this window.
    void bringForward();
    // Follows a second start: a handed-over link or a bare start brings this window forward.
    void followSecondStarts(SingleInstance &instance);

    // Shows the window; firstFrame follows once the window system has it on screen and it was painted.
    void showWhenReady();

signals:
    void firstFrame();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    // On Windows the title bar follows the app mode, also when the user switches it while the program runs.
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void centreOnScreen();

    bool m_framed = false;
};

} // namespace moxil
