#pragma once

// The pieces the three sign-in screens share: the form column with its width rule, the logo, and a text
// field with a caption, a leading icon and its validation message underneath.

#include "presentation/widgets/keep_translated.h"

#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace moxil {

// A vertically scrolling column. Above 600 px of offered width the column is 480 px wide and centred;
// narrower, it keeps 24 px on either side. 32 px above and below. The column takes only the height its
// content needs, starting at the top.
class AuthFormLayout : public QScrollArea {
    Q_OBJECT

public:
    explicit AuthFormLayout(QWidget *parent = nullptr);

    // The column the screen fills.
    QVBoxLayout *column() const { return m_column; }
    int sidePadding() const { return m_sidePadding; }

    static int sidePaddingFor(int width) { return width > 600 ? (width - 480) / 2 : 24; }
    static constexpr int verticalPadding = 32;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyPadding();

    QVBoxLayout *m_outer;
    QVBoxLayout *m_column;
    int m_sidePadding = 24;
};

// The application's logo: the dark-theme image when the applied theme is dark, the light one otherwise.
class MoxilLogo : public QWidget {
    Q_OBJECT

public:
    explicit MoxilLogo(QWidget *parent = nullptr);

    bool showsDarkVariant() const { return m_dark; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool m_dark = false;
};

// A caption, the entry with a leading icon, and the validation message below it (hidden while valid).
// The entry is named `name`, the message `name + "Error"`.
class AuthTextField : public QWidget {
    Q_OBJECT

public:
    using Validator = std::function<std::optional<QString>(const QString &)>;

    AuthTextField(const QString &name, CatalogueText caption, const QString &iconName, QWidget *parent = nullptr);

    QLineEdit *edit() const { return m_edit; }
    QString text() const;
    void setPasswordEntry();
    void setEmailEntry();
    void setValidator(Validator validator) { m_validator = std::move(validator); }

    // Runs the validator and shows or clears its message; true when valid.
    bool validate();
    QString errorText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void updateIcon();

    QString m_iconName;
    QLabel *m_caption;
    QLineEdit *m_edit;
    QAction *m_iconAction = nullptr;
    QLabel *m_error;
    Validator m_validator;
};

// Every text below follows the interface language in place; a validation message on show is checked again.

// A title, large and bold, and a grey subtitle.
void addAuthHeading(QVBoxLayout *column, CatalogueText title, CatalogueText subtitle);
// The full-width main button.
QPushButton *makeAuthMainButton(const QString &name, CatalogueText text, QWidget *parent);
// A text button leading to a sibling screen.
QPushButton *makeAuthTextButton(const QString &name, CatalogueText text, QWidget *parent);

} // namespace moxil
