#pragma once

// The details form under the chat creation map: the icon box (a click opens the emoji dialog), the name
// field with its error line, the twelve colours and the create button with its price. The form holds what
// the user chose; the screen decides when the button is enabled and what a press does.
//
// Object names: "chatIconButton", "chatNameField", "chatNameError", "chatColorLabel", "chatColorPicker",
// "createChatButton", "createChatSpinner"; the emoji dialog "emojiPickerDialog" with "emojiGrid".

#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace moxil {

class ColorPickerWidget;
class ModalOverlay;
class ProgressIndicator;

class ChatCreateForm : public QWidget {
    Q_OBJECT

public:
    static constexpr int maxNameLength = 30;
    static const QStringList &palette();

    explicit ChatCreateForm(QString firstIcon, QWidget *parent = nullptr);

    QString name() const;
    QString icon() const { return m_icon; }
    void setIcon(const QString &icon);
    QString color() const { return m_color; }
    void setColor(const QString &color);

    QLineEdit *nameField() const { return m_name; }
    QPushButton *createButton() const { return m_create; }

    // The name's error text, or none when it passes (1 to 30 UTF-16 units, spaces count).
    static std::optional<QString> nameError(const QString &name);
    // Shows the error under the field (or clears it) and returns whether the name passes.
    bool validate();

    void setCreateEnabled(bool enabled);
    void setCreating(bool creating);

    ModalOverlay *showEmojiPicker();

signals:
    void nameChanged();
    void colorChanged(const QString &color);
    void createPressed();

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QString m_icon;
    QString m_color;
    bool m_creating = false;
    QPushButton *m_iconButton;
    QLineEdit *m_name;
    QLabel *m_nameError;
    QLabel *m_colorLabel;
    ColorPickerWidget *m_colors;
    QPushButton *m_create;
    QLabel *m_coin;
    QLabel *m_createLabel;
    ProgressIndicator *m_spinner;
};

} // namespace moxil
