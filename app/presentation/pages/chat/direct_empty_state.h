#pragma once

// The page of a direct chat that does not exist yet: a back arrow and the peer's title, an invitation to
// write, and a field with a send button for the first message.
//
// Object names: "directEmptyState", "directEmptyTitle", "directEmptyText", "directEmptyHint",
// "direct_empty_input", "directEmptySend", "chatBackButton".

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace moxil {

class DirectEmptyState : public QWidget {
    Q_OBJECT

public:
    // `peerUsername` names the peer in the text when given, else `name`, else a generic wording.
    DirectEmptyState(const QString &title, const QString &peerUsername, const QString &name, QWidget *parent = nullptr);

    QPlainTextEdit *field() const { return m_field; }
    // While the first message is on its way the field and the send button take no input.
    void setSending(bool sending);
    bool isSending() const { return m_sending; }

signals:
    void backRequested();
    void sendRequested();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void retranslate();

    QString m_peerUsername;
    QString m_name;
    QToolButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_text = nullptr;
    QLabel *m_hint = nullptr;
    QPlainTextEdit *m_field = nullptr;
    QToolButton *m_send = nullptr;
    bool m_sending = false;
};

} // namespace moxil
