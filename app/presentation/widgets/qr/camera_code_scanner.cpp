/*
 * Builds the message label and, when the system has a default video input, a camera, capture
 * session and video widget. Frames reaching the video widget's sink are sampled at most once per
 * decode interval, scaled down and passed to feedImage. A camera error is stored, and showMessage
 * shows either the video or the message. It runs at construction, on each error and on each
 * language change, so the text follows the language.
 */
#include "presentation/widgets/qr/camera_code_scanner.h"

#include "generated/l10n/app_localizations.h"

#include <QCamera>
#include <QEvent>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

namespace moxil {

namespace {
// Decoding every frame would keep the UI thread busy; a few pictures a second find a code as quickly.
constexpr int kDecodeIntervalMs = 200;
} // namespace

CameraCodeScanner::CameraCodeScanner(QWidget *parent)
    : CodeScanner(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("codeScannerMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(24, 24, 24, 24);
    m_message->setStyleSheet(QStringLiteral("font-size: 15px;"));
    layout->addWidget(m_message);

    // With no device, m_camera stays null, so isAvailable is false and only the message shows.
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (!device.isNull()) {
        m_camera = new QCamera(device, this);
        m_session = new QMediaCaptureSession(this);
        m_video = new QVideoWidget(this);
        m_video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        layout->addWidget(m_video, 1);
        m_session->setCamera(m_camera);
        m_session->setVideoOutput(m_video);
        // The sink of the widget that shows the video also hands its frames to the decoder.
        connect(m_video->videoSink(), &QVideoSink::videoFrameChanged, this, &CameraCodeScanner::onFrame);
        connect(m_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error, const QString &text) {
            if (error == QCamera::NoError)
                return;
            // An empty error text gets a fallback, so m_error becomes non-empty and isAvailable
            // turns false.
            m_error = text.isEmpty() ? QStringLiteral("camera error") : text;
            showMessage();
        });
        // The clock starts before the camera, so the first frame decoded comes at least one
        // interval later.
        m_sinceDecode.start();
        m_camera->start();
    }
    showMessage();
}

CameraCodeScanner::~CameraCodeScanner()
{
    // Stops capture before the child objects are destroyed.
    if (m_camera)
        m_camera->stop();
}

QString CameraCodeScanner::unavailableText() const
{
    const AppLocalizations l10n = AppLocalizations::of();
    if (!m_camera)
        return l10n.qrScannerNoCamera();
    // An available camera has no text to show.
    return m_error.isEmpty() ? QString() : l10n.qrScannerCameraError(m_error);
}

void CameraCodeScanner::showMessage()
{
    const bool available = isAvailable();
    m_message->setText(available ? QString() : unavailableText());
    m_message->setVisible(!available);
    if (m_video)
        m_video->setVisible(available);
}

void CameraCodeScanner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        showMessage();
    CodeScanner::changeEvent(event);
}

void CameraCodeScanner::onFrame(const QVideoFrame &frame)
{
    if (!frame.isValid() || m_sinceDecode.elapsed() < kDecodeIntervalMs)
        return;
    // Restarting only after a frame is accepted keeps decodes at least one interval apart.
    m_sinceDecode.restart();
    QImage image = frame.toImage();
    // Large frames are scaled down first: a QR code on a phone screen stays readable at 800 pixels.
    if (image.width() > 800)
        image = image.scaledToWidth(800, Qt::FastTransformation);
    feedImage(image);
}

} // namespace moxil
