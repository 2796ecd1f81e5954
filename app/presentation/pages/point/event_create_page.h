#pragma once

// The owner's form for a new reward event at a point: title, optional description, period, reward per
// participant and the number of participants, with the bank (reward x participants) shown before sending.
// Validated on submit; the page closes with the created Event (a QVariant holding it). A refusal keeps
// every field as typed.

#include "core/utils/date_time.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace moxil {

class EventCreateBloc;
class PointPageBar;
class ProgressIndicator;

class EventCreatePage : public QWidget {
    Q_OBJECT

public:
    EventCreatePage(std::int64_t pointId, const QString &pointName, QWidget *parent = nullptr);
    ~EventCreatePage() override;

    EventCreateBloc *bloc() const { return m_bloc; }
    const std::optional<DateTime> &start() const { return m_start; }
    const std::optional<DateTime> &end() const { return m_end; }
    // What the pickers would set (tests and the pickers' OK).
    void setStart(const DateTime &start);
    void setEnd(const DateTime &end);
    // Validates and sends.
    void submit();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void updateDerived();
    void updateDateButtons();
    void pickDateTime(bool isStart);
    // Shows the field's message (or hides it); true when the field is valid.
    bool showFieldError(QWidget *field, QLabel *message, const QString &text);

    std::int64_t m_pointId;
    QString m_pointName;
    EventCreateBloc *m_bloc;
    PointPageBar *m_bar;
    QLabel *m_banner;
    QLineEdit *m_title;
    QLabel *m_titleLabel;
    QLabel *m_titleError;
    QLabel *m_titleCounter;
    QLabel *m_descriptionLabel;
    QPlainTextEdit *m_description;
    QLabel *m_descriptionCounter;
    QLabel *m_periodHeading;
    QPushButton *m_startButton;
    QPushButton *m_endButton;
    QLabel *m_rewardLabel;
    QLineEdit *m_reward;
    QLabel *m_rewardError;
    QLabel *m_maxLabel;
    QLineEdit *m_max;
    QLabel *m_maxError;
    QWidget *m_bankBox;
    QLabel *m_bankText;
    QPushButton *m_create;
    ProgressIndicator *m_createProgress;
    std::optional<DateTime> m_start;
    std::optional<DateTime> m_end;
    bool m_validated = false;
};

} // namespace moxil
