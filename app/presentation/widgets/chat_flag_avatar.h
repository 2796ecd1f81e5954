#pragma once

// The chat avatar of every screen: a group chat as a waving flag in the chat's colour carrying its emoji (or
// a white chat glyph), a direct chat as a round avatar with a lock badge. Both occupy 1.28 x size by size.
// The painting is a free function so that map markers draw the same avatar without a widget.

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace moxil {

// The chat's colour text read as a colour; the fallback when it cannot be read.
QColor chatColorOr(const QString &colorText, const QColor &fallback);

// Paints the avatar into `box` (1.28 x size wide, size high; size = box height).
void paintChatFlagAvatar(
    QPainter &painter, const QRectF &box, const QString &color, const QString &icon, bool isDirect);

class ChatFlagAvatar : public QWidget {
    Q_OBJECT

public:
    ChatFlagAvatar(const QString &color, const QString &icon, double size, bool isDirect, QWidget *parent = nullptr);

    void setAvatar(const QString &color, const QString &icon, bool isDirect);
    QString color() const { return m_color; }
    QString icon() const { return m_icon; }
    double avatarSize() const { return m_size; }
    bool isDirect() const { return m_isDirect; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_color;
    QString m_icon;
    double m_size;
    bool m_isDirect;
};

} // namespace moxil
