/*
 * Shows a fixed-height, vertically scrolling grid of emoji buttons and emits emojiChosen with the
 * text of the emoji clicked. The buttons are created once from chatPaletteEmoji and afterwards
 * only rearranged: an event filter on the scroll area's viewport recomputes the column count on
 * each resize, and placeCells lays the same buttons out again row by row. The background follows
 * the theme through keepThemed.
 */
#include "presentation/pages/chat/emoji_palette.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_changes.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace moxil {

namespace {
constexpr int margin = 8;
constexpr int cellSpacing = 4;
constexpr int maxColumns = 10;
} // namespace

const QStringList &chatPaletteEmoji()
{
    // The list is built once on first call and split on spaces, with empty pieces dropped; the
    // returned reference stays valid for the program's lifetime.
    static const QStringList emoji = QString::fromUtf8("😀 😂 😍 🥰 😎 🤔 😅 😭 😤 🤣 "
                                                       "😊 😇 🥺 😌 🤩 🥳 😏 😢 😡 😱 "
                                                       "🤗 😶 😴 🤐 🥴 💀 🤮 🫠 🫡 😩 "
                                                       "👍 👎 ❤️ 🔥 🎉 ✨ 💯 🙏 👏 💪 "
                                                       "🤝 🤞 ✌️ 👌 🤙 🫶 💔 🖕 🤑 😆 "
                                                       "🍕 🍔 🍺 ☕ 🎮 🎵 📱 💻 🚀 🏠 "
                                                       "🐶 🐱 🐸 🦊 🐼 🦁 🦄 🐉 🦋 🐯 "
                                                       "🌍 🌈 ⭐ 🌙 ☀️ ❄️ ⚡ 🌊 🍀 🌸")
                                         .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return emoji;
}

EmojiPalette::EmojiPalette(int height, int emojiSize, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("emojiPalette"));
    setFixedHeight(height);
    setAttribute(Qt::WA_StyledBackground, true);
    keepThemed(this, [this] {
        setStyleSheet(
            QStringLiteral("#emojiPalette { background: %1; }").arg(AppTheme::current().surfaceContainerHighest.name()));
    });

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // The grid widget gets its owner when setWidget hands it to the scroll area.
    auto *grid = new QWidget;
    m_grid = new QGridLayout(grid);
    m_grid->setContentsMargins(margin, margin, margin, margin);
    m_grid->setSpacing(cellSpacing);
    QFont font = this->font();
    font.setPixelSize(emojiSize);
    const QStringList &emoji = chatPaletteEmoji();
    for (int i = 0; i < emoji.size(); ++i) {
        auto *cell = new QToolButton(grid);
        cell->setObjectName(QStringLiteral("emojiCell%1").arg(i));
        cell->setText(emoji[i]);
        cell->setFont(font);
        cell->setAutoRaise(true);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        cell->setMinimumHeight(emojiSize + 14);
        // Each cell captures its own emoji string by value, so its click emits that emoji.
        connect(cell, &QToolButton::clicked, this, [this, e = emoji[i]] { emit emojiChosen(e); });
        m_cells << cell;
    }
    // The cells start in the maximum column count until the first viewport resize lays them out
    // for the real width.
    placeCells(maxColumns);
    m_scroll->setWidget(grid);
    m_scroll->viewport()->installEventFilter(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scroll);
}

int EmojiPalette::columns() const
{
    return m_columns;
}

int EmojiPalette::columnsForWidth(int width) const
{
    // Each cell keeps the width its emoji needs; as many as fit, ten at most.
    int cellWidth = 0;
    for (const QToolButton *cell : m_cells)
        cellWidth = std::max(cellWidth, cell->minimumSizeHint().width());
    // n columns need n·cell + (n−1)·spacing + 2·margin pixels, hence the added spacing; width 400
    // with cells 36 wide gives (400 − 16 + 4) / 40 = 9 columns. The max(1, …) keeps the divisor
    // from being zero.
    const int fitting = (width - 2 * margin + cellSpacing) / std::max(1, cellWidth + cellSpacing);
    // The result is always between 1 and 10, so narrow widths still show one column.
    return std::clamp(fitting, 1, maxColumns);
}

void EmojiPalette::placeCells(int columns)
{
    // An unchanged count skips the relayout, so most resizes cost only the width calculation.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (QToolButton *cell : std::as_const(m_cells))
        m_grid->removeWidget(cell);
    // Cell i goes to row i / columns, column i % columns; with 9 columns cell 20 lands at row 2,
    // column 2.
    for (int i = 0; i < m_cells.size(); ++i)
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
}

bool EmojiPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeCells(columnsForWidth(m_scroll->viewport()->width()));
    return QWidget::eventFilter(watched, event);
}

} // namespace moxil
