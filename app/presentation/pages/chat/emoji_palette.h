#pragma once

// The composer's fixed palette of 80 emoji (ten per row), which the options sheet's reaction grid shows too.
// A click on a cell emits emojiChosen. Object names: "emojiPalette", cells "emojiCell<index>".

#include <QStringList>
#include <QWidget>

namespace moxil {

// The 80 emoji in palette order.
const QStringList &chatPaletteEmoji();

class EmojiPalette : public QWidget {
    Q_OBJECT

public:
    // `cellFont` is the emoji's point size; the grid scrolls inside `height` pixels when it does not fit.
    EmojiPalette(int height, int emojiSize, QWidget *parent = nullptr);

signals:
    void emojiChosen(const QString &emoji);
};

} // namespace moxil
