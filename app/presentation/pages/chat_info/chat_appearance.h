#pragma once

// The look pickers of the edit chat page besides the emoji grid and the colour circles: the background tiles,
// the live preview of the conversation background with two sample bubbles, and the round avatar preview.
// None keeps a choice: each shows what it is given and reports taps; the page stores the choice.
//
// Background tiles 0..5 (80 x 100, 12 apart) are drawn with the conversation's own painter. Tile 0 is the
// chat's default look and shows what the conversation then draws (pattern 1) with a "Default" caption.
//
// Object names: "backgroundPicker", "chatPreview", "editChatAvatar".

#include <QColor>
#include <QWidget>

#include <cstdint>

namespace moxil {

class BackgroundPicker : public QWidget {
    Q_OBJECT

public:
    static constexpr int tileWidth = 80;
    static constexpr int tileHeight = 100;
    static constexpr int tileSpacing = 12;
    static constexpr int tileCount = 6;

    explicit BackgroundPicker(QWidget *parent = nullptr);

    void setSelection(std::int64_t background, const QColor &chatColor);
    std::int64_t selectedBackground() const { return m_selected; }
    // Where tile `number` lies (mirrored in right-to-left layouts).
    QRect tileRect(int number) const;
    int tileAt(const QPoint &pos) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void backgroundChosen(std::int64_t background);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::int64_t m_selected = 0;
    QColor m_color;
};

class ChatPreview : public QWidget {
    Q_OBJECT

public:
    explicit ChatPreview(QWidget *parent = nullptr);

    void setLook(std::int64_t background, const QColor &chatColor);
    std::int64_t background() const { return m_background; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    std::int64_t m_background = 0;
    QColor m_color;
};

class EditChatAvatar : public QWidget {
    Q_OBJECT

public:
    explicit EditChatAvatar(QWidget *parent = nullptr);

    void setLook(const QString &emoji, const QColor &color);
    QString emoji() const { return m_emoji; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QColor m_color;
};

} // namespace moxil
