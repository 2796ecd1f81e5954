#pragma once

// The composer at the bottom of a conversation, top to bottom: the reply bar (while answering a message),
// the emoji palette (while toggled on), the length counter, and a row of the palette toggle, the text field
// (one line growing to four) and the send button. Enter is the field's submit action and sends, as Ctrl+Enter
// does; Shift+Enter inserts a line break. The send button's tooltip names the key.
//
// The field takes at most 3000 UTF-16 units, typed, pasted or inserted from the palette; an emoji that does
// not fit is not inserted. The counter runs the send's own splitter: past 1000 units it shows how many
// messages the text makes, and it turns orange past 2550 units or beyond three messages.
//
// Object names: "chatComposer", "replyBar", "replyBarName", "replyBarText", "replyBarClose", "emojiToggle",
// "emojiPalette", "composerCounter", "messageField", "sendButton".

#include "domain/entities/message.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace moxil {

class EmojiPalette;

class ChatComposer : public QWidget {
    Q_OBJECT

public:
    explicit ChatComposer(QWidget *parent = nullptr);

    QString text() const;
    // Replaces the field's text (a restored draft); emits no draftChanged.
    void setText(const QString &text);
    void clear();
    // Puts the emoji at the selection (replacing a selected range) and the cursor after it; refused when the
    // text would pass the limit. Returns whether it was inserted.
    bool insertEmoji(const QString &emoji);

    void setReplyTo(const std::optional<Message> &message);
    const std::optional<Message> &replyTo() const { return m_replyTo; }

    bool isPaletteShown() const { return m_paletteShown; }
    void setPaletteShown(bool shown);

    QPlainTextEdit *field() const { return m_field; }
    QLabel *counter() const { return m_counter; }

signals:
    void sendRequested();
    // Every change of the text, typed or inserted.
    void draftChanged(const QString &text);
    void replyCancelled();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();
    // The colours, from the current theme.
    void restyle();
    void onTextChanged();
    void updateCounter();
    void updateFieldHeight();
    void updateToggleIcon();

    QWidget *m_replyBar = nullptr;
    QWidget *m_replyAccent = nullptr;
    QLabel *m_replyName = nullptr;
    QLabel *m_replyText = nullptr;
    QToolButton *m_replyClose = nullptr;
    EmojiPalette *m_palette = nullptr;
    QLabel *m_counter = nullptr;
    QToolButton *m_toggle = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QToolButton *m_send = nullptr;
    std::optional<Message> m_replyTo;
    bool m_paletteShown = false;
    bool m_settingText = false;
};

} // namespace moxil
