#pragma once

// The program's one top-level window. It stays hidden until the application logic has put its content in;
// closing it ends the program.

#include <QWidget>

namespace moxil {

class HostWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int originX = 10;
    static constexpr int originY = 10;
    static constexpr int width = 1280; // logical units; Qt scales them by the monitor's DPI
    static constexpr int height = 720;

    explicit HostWindow(QWidget *parent = nullptr);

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
    bool m_framed = false;
};

} // namespace moxil
