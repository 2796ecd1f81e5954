#pragma once

// The chat's tinted background, drawn the same by the conversation screen, the edit page's preview and the
// background picker, so what the owner picks is what every member sees.
//
// A chat's `background` number 0 to 5 selects one of five single-colour patterns (":/assets/backgrounds/bgN.svg");
// 0, and any number outside 1..5, draws pattern 1. The pattern repeats over the area; every painted pixel takes
// the tint colour (its own coverage kept). Conversation look: the chat colour at 8 % (dark) or 12 % (light)
// over the base, the pattern white (dark) or in the chat colour (light) at 7 % or 12 %.

#include <QColor>
#include <QString>
#include <QWidget>

#include <cstdint>

class QPainter;

namespace moxil {

// The pattern a background number draws: 1..5.
int chatBackgroundPattern(std::int64_t background);
// ":/assets/backgrounds/bgN.svg" for that pattern.
QString chatBackgroundAsset(std::int64_t background);

struct ChatBackgroundLook {
    QColor fill; // the tint over the base (alpha set)
    QColor patternColor; // opaque
    qreal patternOpacity = 0;
};

// The conversation screen's look for a chat colour and theme.
ChatBackgroundLook chatBackgroundLook(const QColor &chatColor, bool dark);

// Fills `area` with the look's fill and the repeated tinted pattern. `area` is also the clip; the caller
// paints its base first.
void paintChatBackground(
    QPainter &painter, const QRectF &area, std::int64_t background, const ChatBackgroundLook &look);

// A widget that paints the conversation background (the palette's window colour as base) behind its children.
class ChatBackgroundWidget : public QWidget {
    Q_OBJECT

public:
    explicit ChatBackgroundWidget(QWidget *parent = nullptr);

    // `color` is the chat's colour text; unreadable text falls back to the default chat colour.
    void setChatBackground(std::int64_t background, const QString &color);
    std::int64_t background() const { return m_background; }
    QColor chatColor() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::int64_t m_background = 0;
    QColor m_color;
};

} // namespace moxil
