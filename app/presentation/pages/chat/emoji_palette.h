#pragma once

// The composer's fixed palette of 80 emoji, which the options sheet's reaction grid shows too. The rows hold
// as many cells as the width gives room for, ten at most, so every emoji can be picked in a narrow window.
// A click on a cell emits emojiChosen. Object names: "emojiPalette", cells "emojiCell<index>".

#include <QStringList>
#include <QWidget>

class QGridLayout;
class QScrollArea;
class QToolButton;

namespace moxil {

// The 80 emoji in palette order.
const QStringList &chatPaletteEmoji();

class EmojiPalette : public QWidget {
    Q_OBJECT

public:
    // `cellFont` is the emoji's point size; the grid scrolls inside `height` pixels when it does not fit.
    EmojiPalette(int height, int emojiSize, QWidget *parent = nullptr);

    // The cells a row holds at the current width.
    int columns() const;

signals:
    void emojiChosen(const QString &emoji);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int columnsForWidth(int width) const;
    void placeCells(int columns);

    QScrollArea *m_scroll = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QToolButton *> m_cells;
    int m_columns = 0;
};

} // namespace moxil
