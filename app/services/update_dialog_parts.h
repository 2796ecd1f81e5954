#pragma once

// The pieces the two update dialogs share: their look (flat text buttons, one filled primary button), the
// title, the release notes and the buttons of the bottom row.

#include <QString>

class QDialog;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace moxil::updatedialog {

// The dialog's style sheet; the button named `primaryButton` is the filled one.
void applyStyle(QDialog &dialog, const QString &primaryButton);
// The column with the dialog's margins and spacing.
QVBoxLayout *column(QDialog &dialog);
QLabel *title(const QString &text, const QString &objectName, QWidget *parent);
// The release notes as plain text in the smaller size.
QLabel *notes(const QString &text, const QString &objectName, QWidget *parent);
// The bottom row, right-aligned.
QHBoxLayout *buttonRow();
// A button of the bottom row; only the default one reacts to Return.
QPushButton *button(const QString &text, const QString &objectName, bool isDefault, QHBoxLayout &row, QDialog &dialog);

} // namespace moxil::updatedialog
