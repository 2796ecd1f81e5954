#pragma once

// A round avatar: a filled circle in the avatar colour holding the avatar emoji, else a picture from the
// network, else a white person icon. The picture is fetched only over http(s) and refused beyond
// kMaxAvatarBytes or kMaxAvatarPixels, so a hostile address cannot exhaust memory.

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QNetworkReply;

namespace moxil {

class AvatarCircle : public QWidget {
    Q_OBJECT

public:
    static constexpr qint64 kMaxAvatarBytes = 2 * 1024 * 1024;
    static constexpr qint64 kMaxAvatarPixels = 4096LL * 4096LL;

    AvatarCircle(int radius, int emojiPixelSize, int iconSize, QWidget *parent = nullptr);
    ~AvatarCircle() override;

    void setColor(const QColor &color);
    void setEmoji(const std::optional<QString> &emoji);
    // Starts fetching the picture (shown when there is no emoji); an empty or non-web address clears it.
    void setImageUrl(const std::optional<QString> &url);

    QColor color() const { return m_color; }
    std::optional<QString> emoji() const { return m_emoji; }
    bool hasImage() const { return !m_image.isNull(); }
    // The picture is being fetched.
    bool isLoading() const { return !m_reply.isNull(); }

    QSize sizeHint() const override { return { m_radius * 2, m_radius * 2 }; }

    // Deletes the network manager the pictures come through, and with it its thread and the downloads still
    // running; the next picture makes a new one. For a stopping application.
    static void releaseNetwork();

signals:
    // The picture arrived (or was refused: then hasImage() stays false).
    void imageSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onImageReply(QNetworkReply *reply);

    int m_radius;
    int m_emojiPixelSize;
    int m_iconSize;
    QColor m_color;
    std::optional<QString> m_emoji;
    QString m_imageUrl;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
};

} // namespace moxil
