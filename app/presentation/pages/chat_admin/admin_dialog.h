#pragma once

// The dialogs of the administration pages: a rounded card over the window with a title, a body the caller
// fills, an error line (hidden until used) and a cancel and a confirm button. Confirm does not close the
// dialog: the caller decides, so a dialog can stay open with its input while a request runs or after it
// failed. Also the small fields these dialogs share.

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace moxil {

class ModalOverlay;

struct AdminDialog {
    ModalOverlay *overlay = nullptr;
    QWidget *card = nullptr;
    QLabel *title = nullptr;
    QVBoxLayout *body = nullptr;
    QLabel *error = nullptr; // "dialogError"
    QPushButton *cancel = nullptr; // "dialogCancel"; closes the dialog
    QPushButton *confirm = nullptr; // "dialogConfirm"
};

// Opens the dialog over the window of `context`; `confirmColor` fills the confirm button (white text). Enter
// presses confirm, unless it is `destructive` (red: it bans someone): then it takes a deliberate Tab or click.
AdminDialog openAdminDialog(QWidget *context, const QString &objectName, const QColor &confirmColor,
                            bool destructive = false);

// A text field with a fixed "@" in front; objectName of the line edit as given.
class UsernameField : public QWidget {
    Q_OBJECT

public:
    UsernameField(const QString &objectName, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setText(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    QLineEdit *m_edit;
    QLabel *m_at;
};

// A reason field of at most 200 characters with its counter below ("reasonCounter").
class ReasonField : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxLength = 200;
    ReasonField(const QString &objectName, QWidget *parent = nullptr);
    QLineEdit *edit() const { return m_edit; }
    void setLabel(const QString &label);

private:
    QLineEdit *m_edit;
    QLabel *m_counter;
};

// "Hours: ", a slider over whole hours and the value ("<n> h."). objectName "hoursSlider" on the slider,
// "hoursValue" on the value label.
class HoursRow : public QWidget {
    Q_OBJECT

public:
    HoursRow(int minimum, int maximum, int value, QWidget *parent = nullptr);
    int hours() const;
    QSlider *slider() const { return m_slider; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_label;
    QSlider *m_slider;
    QLabel *m_value;
};

} // namespace moxil
