#pragma once

// The edit page's dialog for a new chat username: a field that lets only a-z, A-Z, 0-9 and "_" through,
// Cancel and Confirm. Confirm sends the trimmed name (nothing for an empty field); while the request runs both
// buttons are disabled, Confirm shows a spinner and the dialog cannot be dismissed. On success the dialog
// closes and `onChanged` receives the updated chat. A refusal for lack of money or an unconfirmed e-mail
// closes the dialog and opens the shared dialog; any other refusal stays in the dialog as a readable error,
// the typed name kept.
//
// Object names: "changeUsernameDialog", "changeUsernameField", "changeUsernameError", "changeUsernameCancel",
// "changeUsernameConfirm", "changeUsernameSpinner".

#include "domain/entities/chat.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace moxil {

class ModalOverlay;
class ProgressIndicator;

class ChangeUsernameDialog : public QWidget {
    Q_OBJECT

public:
    using OnChanged = std::function<void(const Chat &)>;

    // Opens the dialog over the window of `context`.
    static ChangeUsernameDialog *open(QWidget *context, std::int64_t chatId, OnChanged onChanged);

    QLineEdit *field() const { return m_field; }
    bool isBusy() const { return m_busy; }
    void confirm();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ChangeUsernameDialog(QWidget *context, std::int64_t chatId, OnChanged onChanged);
    QCoro::Task<void> _changeUsername(QString username);
    void setBusy(bool busy);

    QPointer<QWidget> m_context;
    QPointer<ModalOverlay> m_overlay;
    std::int64_t m_chatId;
    OnChanged m_onChanged;
    bool m_busy = false;

    QLineEdit *m_field;
    QLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
    ProgressIndicator *m_spinner;
};

} // namespace moxil
