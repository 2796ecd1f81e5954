/*
 * Draws a round avatar and fetches its picture. setImageUrl aborts any earlier fetch, starts a GET
 * through one shared manager and keeps the reply in m_reply. onImageReply accepts only the current
 * reply, decodes it within the byte and pixel caps at the circle's device size, stores it and
 * emits imageSettled. paintEvent fills the colour, then draws the emoji if set, else the clipped
 * picture, else the person icon.
 */
#include "presentation/widgets/avatar_circle.h"

#include "core/theme/material_icons.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QUrl>

namespace moxil {

namespace {
// One manager for every avatar. Its HTTP thread must stop before the application is gone (a manager left to the
// end of the process has its thread woken by a closing connection after that and crashes inside Qt): the
// stopping application releases it, and the application owns it where nothing does.
QPointer<QNetworkAccessManager> &avatarManager()
{
    // A QPointer, so once the application or releaseNetwork deletes the manager it reads null and
    // avatarNetwork makes a new one.
    static QPointer<QNetworkAccessManager> manager;
    return manager;
}

QNetworkAccessManager *avatarNetwork()
{
    QPointer<QNetworkAccessManager> &manager = avatarManager();
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return manager;
}
} // namespace

void AvatarCircle::releaseNetwork()
{
    // If the manager is already gone, data() is null and deleting it does nothing.
    delete avatarManager().data();
}

AvatarCircle::AvatarCircle(int radius, int emojiPixelSize, int iconSize, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_emojiPixelSize(emojiPixelSize)
    , m_iconSize(iconSize)
    , m_color(0xEE, 0xEE, 0xEE)
{
    setFixedSize(radius * 2, radius * 2);
}

AvatarCircle::~AvatarCircle()
{
    if (m_reply)
        m_reply->abort();
}

void AvatarCircle::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void AvatarCircle::setEmoji(const std::optional<QString> &emoji)
{
    // An empty string counts as no emoji, so the picture or icon shows instead.
    m_emoji = emoji && !emoji->isEmpty() ? emoji : std::nullopt;
    update();
}

void AvatarCircle::setImageUrl(const std::optional<QString> &address)
{
    const QString text = address.value_or(QString());
    // The same address again keeps the current picture or fetch; nullopt and "" both mean no
    // address.
    if (text == m_imageUrl)
        return;
    m_imageUrl = text;
    // The old picture is dropped at once, so nothing stale shows while the new one loads or after
    // it is refused.
    m_image = QImage();
    if (m_reply)
        m_reply->abort();
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Strict parsing rejects malformed addresses, and any scheme other than http or https is never
    // fetched.
    if (text.isEmpty() || !url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        update();
        return;
    }
    QNetworkRequest request(url);
    // Redirects are followed at most three times and never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(3);
    QNetworkReply *reply = avatarNetwork()->get(request);
    m_reply = reply;
    // Stop as soon as the picture outgrows the cap, announced or not.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 when no length is announced, so only received can trip the cap then; 3 MiB
        // received aborts against the 2 MiB cap either way.
        if (received > kMaxAvatarBytes || total > kMaxAvatarBytes)
            reply->abort();
    });
    // The context is this widget, so a reply finishing after the widget is deleted does not reach
    // onImageReply.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onImageReply(reply); });
}

void AvatarCircle::onImageReply(QNetworkReply *reply)
{
    // Queued for deletion first, so every finished reply is freed, stale ones included.
    reply->deleteLater();
    // A reply replaced by a newer setImageUrl is dropped without touching the picture or emitting.
    if (reply != m_reply)
        return;
    QImage image;
    if (reply->error() == QNetworkReply::NoError) {
        const QByteArray bytes = reply->readAll();
        if (bytes.size() <= kMaxAvatarBytes) {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            // The size is read before decoding, so a file claiming 10000×10000 (100 million
            // pixels, over 16,777,216) is refused without decoding; the product is taken in
            // qint64.
            if (size.isValid() && qint64(size.width()) * size.height() <= kMaxAvatarPixels) {
                const int side = int(m_radius * 2 * devicePixelRatioF());
                // Decoded straight to cover the circle in device pixels: radius 20 at ratio 2
                // gives side 80, so a 400×200 picture is read as 160×80.
                reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatioByExpanding));
                image = reader.read();
            }
        }
    }
    // A failed, oversized or undecodable reply leaves a null image, so hasImage() is false and the
    // icon shows.
    m_image = image;
    update();
    emit imageSettled();
}

void AvatarCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, m_radius * 2, m_radius * 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(circle);
    // The emoji wins over a loaded picture; returning skips the picture and icon.
    if (m_emoji) {
        QFont font = this->font();
        font.setPixelSize(m_emojiPixelSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(circle, Qt::AlignCenter, *m_emoji);
        return;
    }
    if (!m_image.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        // The picture covers the circle around its centre, and the clip path cuts off the
        // overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(circle.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled), m_image);
        return;
    }
    const QPixmap icon = materialPixmap(QStringLiteral("person"), Qt::white, m_iconSize, devicePixelRatioF());
    // Centred in the circle: radius 20 and iconSize 24 put the icon at (8, 8).
    painter.drawPixmap(QPointF(m_radius - m_iconSize / 2.0, m_radius - m_iconSize / 2.0), icon);
}

} // namespace moxil
