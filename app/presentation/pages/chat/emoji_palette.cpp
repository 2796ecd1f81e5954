#include "presentation/pages/chat/emoji_palette.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_changes.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

const QStringList &chatPaletteEmoji()
{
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

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);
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
        connect(cell, &QToolButton::clicked, this, [this, e = emoji[i]] { emit emojiChosen(e); });
        layout->addWidget(cell, i / 10, i % 10);
    }
    scroll->setWidget(grid);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

} // namespace moxil
