#pragma once

// The camera behind CodeScanner: the system's default video input in a capture session, shown filling the
// widget, with a few frames a second handed to the decoder. Without a camera, or when it fails to start,
// the widget shows a message instead.

#include "presentation/widgets/qr/code_scanner.h"

#include <QElapsedTimer>

class QCamera;
class QLabel;
class QMediaCaptureSession;
class QVideoFrame;
class QVideoWidget;

namespace moxil {

class CameraCodeScanner : public CodeScanner {
    Q_OBJECT

public:
    explicit CameraCodeScanner(QWidget *parent = nullptr);
    ~CameraCodeScanner() override;

    bool isAvailable() const override { return m_camera != nullptr && m_error.isEmpty(); }
    QString unavailableText() const override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void onFrame(const QVideoFrame &frame);
    void showMessage();

    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoWidget *m_video = nullptr;
    QLabel *m_message = nullptr;
    QString m_error; // the camera's own failure text
    QElapsedTimer m_sinceDecode;
};

} // namespace moxil
