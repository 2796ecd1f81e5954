#pragma once

// The check-in dialog of the main map: the user's square, today's free check-ins, a paid-check-in warning,
// the chat to check in to (one of the member chats owning the square), whether the chat is told, and the
// check-in itself. A refusal for missing funds or an unconfirmed e-mail closes it and opens the shared
// dialog on the page it was opened from (while that page still exists); other refusals stay in it. While
// the check-in request runs, neither Escape nor a click beside the card closes it: a second, paid check-in
// must not be one click away while the first one is still being charged.

#include "domain/entities/chat.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoroTask>

#include <exception>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace moxil {

class CheckinUsecase;
class ProgressIndicator;

// Opens the dialog over the window of `context`; true when the check-in succeeded, false when it was
// cancelled, dismissed or ended in a follow-up dialog. `chats` must not be empty.
QCoro::Task<bool> showCheckinDialog(QWidget *context, QList<Chat> chats, double latitude, double longitude);

// The text shown for a failed check-in: the reply's "error" when the backend sent one, else the failure's
// own text.
QString _extractErrorMessage(const std::exception &error);

class _CheckinDialog : public QWidget {
    Q_OBJECT

public:
    _CheckinDialog(QWidget *pageContext, QList<Chat> chats, double latitude, double longitude,
        std::shared_ptr<CheckinUsecase> usecase, QWidget *parent = nullptr);

    const Chat *selectedChat() const;
    bool notify() const { return m_notify; }
    bool isSubmitting() const { return m_submitting; }
    bool isCountLoading() const { return m_countLoading; }
    std::int64_t dailyCount() const { return m_dailyCount; }
    std::int64_t dailyLimit() const { return m_dailyLimit; }
    const std::optional<QString> &errorText() const { return m_error; }

    // Ends the dialog once with `result`; later calls do nothing.
    void finish(bool result);

signals:
    void finished(bool result);
    // The check-in request started or ended; while it runs the dialog cannot be dismissed from outside.
    void submittingChanged(bool submitting);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> _loadDailyCount();
    QCoro::Task<void> _submit();
    void render();

    QPointer<QWidget> m_pageContext;
    QList<Chat> m_chats;
    double m_latitude;
    double m_longitude;
    std::shared_ptr<CheckinUsecase> m_usecase;

    qsizetype m_selected = 0;
    bool m_notify = true;
    bool m_submitting = false;
    bool m_countLoading = true;
    std::int64_t m_dailyCount = 0;
    std::int64_t m_dailyLimit = 5;
    std::optional<QString> m_error;
    bool m_finished = false;
    bool m_shownSubmitting = false;

    ProgressIndicator *m_countProgress;
    QLabel *m_usage;
    QLabel *m_paidWarning;
    QComboBox *m_chatSelect = nullptr;
    QCheckBox *m_notifyBox;
    QLabel *m_errorLine;
    QPushButton *m_cancel;
    QPushButton *m_submit;
    ProgressIndicator *m_submitSpinner;
};

} // namespace moxil
