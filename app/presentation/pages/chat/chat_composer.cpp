/*
 * Assembles a message composer from a reply bar, an emoji palette, a counter and an input row. The
 * text is kept within messagesplit::composerLimit in three places: setText, insertEmoji and
 * onTextChanged. Every text change refreshes the counter and the field height. A draftChanged
 * signal follows each change, except while m_settingText is set during setText. An event filter on
 * the field handles Enter for sending and line breaks, and one on its viewport closes the palette
 * on a click. Colours come from restyle, which is registered through keepThemed, and texts come
 * from retranslate.
 */
#include "presentation/pages/chat/chat_composer.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/text_cut.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat/chat_text.h"
#include "presentation/bloc/chat/message_split.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/pages/chat/emoji_palette.h"
#include "presentation/widgets/elided_label.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Above this many laid-out lines the field stops growing, and its vertical scroll bar takes over
// as needed.
constexpr int maxFieldLines = 4;

} // namespace

ChatComposer::ChatComposer(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("chatComposer"));
    setAttribute(Qt::WA_StyledBackground, true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Reply bar.
    m_replyBar = new QWidget(this);
    m_replyBar->setObjectName(QStringLiteral("replyBar"));
    m_replyBar->setAttribute(Qt::WA_StyledBackground, true);
    auto *replyLayout = new QHBoxLayout(m_replyBar);
    replyLayout->setContentsMargins(12, 6, 6, 6);
    replyLayout->setSpacing(8);
    m_replyAccent = new QWidget(m_replyBar);
    m_replyAccent->setFixedSize(3, 36);
    m_replyAccent->setAttribute(Qt::WA_StyledBackground, true);
    replyLayout->addWidget(m_replyAccent);
    auto *replyTexts = new QVBoxLayout;
    replyTexts->setSpacing(0);
    m_replyName = new ElidedLabel(m_replyBar);
    m_replyName->setObjectName(QStringLiteral("replyBarName"));
    m_replyText = new ElidedLabel(m_replyBar);
    m_replyText->setObjectName(QStringLiteral("replyBarText"));
    // With an Ignored horizontal policy, a long quoted text cannot widen the composer; ElidedLabel
    // fits it to the space it is given.
    m_replyText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    replyTexts->addWidget(m_replyName);
    replyTexts->addWidget(m_replyText);
    replyLayout->addLayout(replyTexts, 1);
    m_replyClose = new QToolButton(m_replyBar);
    m_replyClose->setObjectName(QStringLiteral("replyBarClose"));
    m_replyClose->setIcon(materialIcon(QStringLiteral("close"), &ColorScheme::onSurfaceVariant, 18));
    m_replyClose->setAutoRaise(true);
    m_replyClose->setCursor(Qt::PointingHandCursor);
    // Closing the bar clears the reply locally and then tells listeners, so replyTo() is already
    // empty when replyCancelled arrives.
    connect(m_replyClose, &QToolButton::clicked, this, [this] {
        setReplyTo(std::nullopt);
        emit replyCancelled();
    });
    replyLayout->addWidget(m_replyClose);
    m_replyBar->hide();
    layout->addWidget(m_replyBar);

    // Palette.
    m_palette = new EmojiPalette(220, 22, this);
    m_palette->hide();
    connect(m_palette, &EmojiPalette::emojiChosen, this, [this](const QString &emoji) { insertEmoji(emoji); });
    layout->addWidget(m_palette);

    // Counter and input row.
    auto *input = new QWidget(this);
    auto *inputLayout = new QVBoxLayout(input);
    inputLayout->setContentsMargins(8, 4, 8, 8);
    inputLayout->setSpacing(2);
    m_counter = new QLabel(input);
    m_counter->setObjectName(QStringLiteral("composerCounter"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->hide();
    inputLayout->addWidget(m_counter);

    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    m_toggle = new QToolButton(input);
    m_toggle->setObjectName(QStringLiteral("emojiToggle"));
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(24, 24));
    m_toggle->setCursor(Qt::PointingHandCursor);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setPaletteShown(!m_paletteShown); });
    row->addWidget(m_toggle, 0, Qt::AlignBottom);

    m_field = new QPlainTextEdit(input);
    setLandingControl(m_field); // a conversation opens ready to type
    m_field->setObjectName(QStringLiteral("messageField"));
    m_field->setTabChangesFocus(true);
    m_field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The viewport gets its own filter because a QPlainTextEdit receives mouse presses on its
    // viewport, not on the field itself.
    m_field->installEventFilter(this);
    m_field->viewport()->installEventFilter(this);
    connect(m_field, &QPlainTextEdit::textChanged, this, &ChatComposer::onTextChanged);
    // The height is recomputed whenever the document's layout size changes. This also covers
    // rewrapping after a width change, which fires no textChanged.
    connect(m_field->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { updateFieldHeight(); });
    row->addWidget(m_field, 1, Qt::AlignBottom);

    m_send = new QToolButton(input);
    m_send->setObjectName(QStringLiteral("sendButton"));
    m_send->setIcon(materialIcon(QStringLiteral("send"), &ColorScheme::onPrimary, 22, IconFlow::Mirrored));
    m_send->setIconSize(QSize(22, 22));
    m_send->setFixedSize(44, 44);
    m_send->setCursor(Qt::PointingHandCursor);
    connect(m_send, &QToolButton::clicked, this, &ChatComposer::sendRequested);
    row->addWidget(m_send, 0, Qt::AlignBottom);
    inputLayout->addLayout(row);
    layout->addWidget(input);

    // Sets the toggle's first icon and tooltip before any palette state change.
    updateToggleIcon();
    updateFieldHeight();
    retranslate();
    keepThemed(this, [this] { restyle(); });
}

void ChatComposer::restyle()
{
    const ColorScheme &scheme = AppTheme::current();
    setStyleSheet(QStringLiteral("#chatComposer { background: %1; border-top: 1px solid %2; }")
                      .arg(scheme.surface.name(), scheme.outlineVariant.name()));
    // The reply bar uses the primary container colour at 30% opacity; HexArgb keeps the alpha in
    // the stylesheet colour.
    QColor replyFill = scheme.primaryContainer;
    replyFill.setAlphaF(0.3);
    m_replyBar->setStyleSheet(QStringLiteral("#replyBar { background: %1; }").arg(replyFill.name(QColor::HexArgb)));
    m_replyAccent->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(scheme.primary.name()));
    m_replyName->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(scheme.primary.name()));
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit#messageField { border: 1px solid %1; border-radius: 18px;"
                                          " padding: 4px 10px; background: %2; }")
                               .arg(scheme.outline.name(), scheme.surfaceContainerLowest.name()));
    m_send->setStyleSheet(QStringLiteral("QToolButton#sendButton { background: %1; border-radius: 22px; border: none; }"
                                         "QToolButton#sendButton:hover { background: %2; }")
                              .arg(scheme.primary.name(), scheme.primary.darker(115).name()));
    // The counter's normal colour comes from the theme, so a theme change re-runs updateCounter.
    updateCounter();
}

void ChatComposer::retranslate()
{
    const AppLocalizations l10n = texts();
    m_field->setPlaceholderText(l10n.typeMessage());
    m_send->setToolTip(l10n.sendTooltip());
    m_replyClose->setToolTip(l10n.cancelReplyTooltip());
    // The toggle's tooltip depends on the palette state, the same rule updateToggleIcon follows.
    m_toggle->setToolTip(m_paletteShown ? l10n.keyboardTooltip() : l10n.emojiTooltip());
    updateCounter();
}

void ChatComposer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool ChatComposer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Dropping KeypadModifier makes the keypad's Enter act like the main Return key.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter is the field's submit action; Shift+Enter breaks the line.
            if (modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier) {
                // Returning true swallows the key, so no newline reaches the field. Alt+Enter and
                // other combinations fall through to the field's default handling.
                emit sendRequested();
                return true;
            }
            if (modifiers == Qt::ShiftModifier) {
                m_field->textCursor().insertText(QStringLiteral("\n"));
                m_field->ensureCursorVisible();
                return true;
            }
        }
    }
    // A click into the text hides an open palette. The press is still passed on, so the click also
    // places the cursor.
    if (watched == m_field->viewport() && event->type() == QEvent::MouseButtonPress && m_paletteShown)
        setPaletteShown(false);
    return QWidget::eventFilter(watched, event);
}

QString ChatComposer::text() const
{
    return m_field->toPlainText();
}

void ChatComposer::setText(const QString &text)
{
    // Keeps onTextChanged, which setPlainText triggers, from emitting draftChanged for a restored
    // draft.
    m_settingText = true;
    // The text is cut to the limit with leftWhole before it reaches the field, so a restored draft
    // never exceeds it.
    m_field->setPlainText(leftWhole(text, messagesplit::composerLimit));
    m_field->moveCursor(QTextCursor::End);
    m_settingText = false;
    updateCounter();
    updateFieldHeight();
}

void ChatComposer::clear()
{
    setText(QString());
}

bool ChatComposer::insertEmoji(const QString &emoji)
{
    QTextCursor cursor = m_field->textCursor();
    // The selected range is replaced by the emoji, so its length is freed. For example, with the
    // text one unit below the limit and nothing selected, a two-unit emoji would go one unit over
    // and is refused. Selecting one character first lets it in.
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    if (text().size() - selected + emoji.size() > messagesplit::composerLimit)
        return false;
    cursor.insertText(emoji);
    m_field->setTextCursor(cursor);
    return true;
}

void ChatComposer::onTextChanged()
{
    const QString current = text();
    if (current.size() > messagesplit::composerLimit) {
        // Typing and pasting stop at the limit; the cursor stays where the input ended.
        QTextCursor cursor = m_field->textCursor();
        const QString kept = leftWhole(current, messagesplit::composerLimit);
        // A cursor past the kept text is pulled back to its end. A cursor within it stays where it
        // was.
        const int position = std::min(cursor.position(), int(kept.size()));
        // Blocks the textChanged signal from setPlainText, so this method does not run again for
        // the cut text. The counter, the height and the single draftChanged below then see the
        // kept text.
        QSignalBlocker block(m_field);
        m_field->setPlainText(kept);
        cursor = m_field->textCursor();
        cursor.setPosition(position);
        m_field->setTextCursor(cursor);
    }
    updateCounter();
    updateFieldHeight();
    if (!m_settingText)
        emit draftChanged(text());
}

void ChatComposer::updateCounter()
{
    const ComposerCount count = composerCount(text());
    m_counter->setVisible(count.visible);
    if (!count.visible)
        return;
    QString label = QStringLiteral("%1 / %2").arg(count.length).arg(messagesplit::composerLimit);
    // The part count is added only when composerCount asks for it, after the length and a bullet.
    if (count.showsParts)
        label += QStringLiteral("  \u2022  ") + texts().composerParts(count.parts, messagesplit::maxParts);
    m_counter->setText(label);
    // The warning colour is a fixed orange, the same in every theme; otherwise the theme's
    // onSurfaceVariant is used.
    const QColor colour = count.warning ? QColor(0xFF, 0x98, 0x00) : AppTheme::current().onSurfaceVariant;
    m_counter->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(colour.name()));
}

void ChatComposer::updateFieldHeight()
{
    const QFontMetrics metrics(m_field->font());
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    lines = std::clamp(lines, 1, maxFieldLines);
    // For example, three lines with a line spacing of 17 and a document margin of 4 give 3×17 + 8
    // + 12 = 71. One line gives 37, which std::max raises to 40.
    const int height = lines * metrics.lineSpacing() + 2 * int(m_field->document()->documentMargin()) + 12;
    if (m_field->height() != height)
        m_field->setFixedHeight(std::max(height, 40));
}

void ChatComposer::updateToggleIcon()
{
    m_toggle->setIcon(m_paletteShown
            ? materialIcon(QStringLiteral("keyboard"), &ColorScheme::primary, 24)
            : materialIcon(QStringLiteral("sentiment_satisfied_alt"), &ColorScheme::onSurfaceVariant, 24));
    const AppLocalizations l10n = texts();
    m_toggle->setToolTip(m_paletteShown ? l10n.keyboardTooltip() : l10n.emojiTooltip());
}

void ChatComposer::setPaletteShown(bool shown)
{
    // Nothing changes when the state is already the requested one, so the palette is never shown
    // or hidden twice.
    if (m_paletteShown == shown)
        return;
    m_paletteShown = shown;
    m_palette->setVisible(shown);
    updateToggleIcon();
}

void ChatComposer::setReplyTo(const std::optional<Message> &message)
{
    m_replyTo = message;
    // Clearing the reply only hides the bar; the old name and text stay in the labels until the
    // next reply.
    if (message) {
        m_replyName->setText(senderDisplayName(*message));
        m_replyText->setText(replyBarText(*message));
    }
    m_replyBar->setVisible(message.has_value());
    // Choosing a message to answer moves the focus to the field, so typing can start at once.
    if (message)
        m_field->setFocus();
}

} // namespace moxil
