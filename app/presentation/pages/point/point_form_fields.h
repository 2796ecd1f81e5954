#pragma once

// The fields the point creation page and the point editor share, the draft both read from them, and the
// small widgets both lay them out with. Each page places the fields itself, under its own labels and object
// names.

#include "presentation/bloc/point_edit/point_draft.h"
#include "presentation/widgets/pixel_font.h"

#include <QFont>

#include <functional>

class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QWidget;

namespace moxil {

class PointTagsEditor;
class ToggleSwitch;

struct PointFormFields {
    QLineEdit *name = nullptr;
    QLabel *nameError = nullptr;
    QPlainTextEdit *description = nullptr;
    QLineEdit *hours = nullptr;
    PointTagsEditor *tags = nullptr;
    ToggleSwitch *phoneSwitch = nullptr;
    QLineEdit *phone = nullptr;
    ToggleSwitch *websiteSwitch = nullptr;
    QLineEdit *website = nullptr;
    ToggleSwitch *autoRenew = nullptr;

    PointDraft draft(const QString &emoji, const QColor &color) const;
    // A contact field shows while its switch is on; `costChanged` runs whenever the tags or the contacts,
    // which the monthly cost counts, change.
    void connectCostInputs(QObject *context, const std::function<void()> &costChanged) const;
    // A blank name shows the name error and takes the focus; true when the name may be sent.
    bool checkName() const;
};

// A word-wrapped label in the theme's secondary text colour.
QLabel *pointGreyLabel(QWidget *parent, int pixels, const QString &objectName = {});
// The red error under the name field, hidden until checkName finds the name blank.
QLabel *pointNameError(QWidget *parent, const QString &objectName);
// Three lines high; text beyond `limit` characters is cut off as it is typed or pasted.
QPlainTextEdit *pointDescriptionEdit(QWidget *parent, const QString &objectName, int limit);
// A line edit with a leading icon in the secondary text colour (none for an empty icon name).
QLineEdit *pointIconField(QWidget *parent, const QString &objectName, const QString &icon);
// A label (with a grey note under it when `note` is given) and a switch at the trailing end.
QWidget *pointSwitchRow(
    QWidget *parent, ToggleSwitch **toggle, QLabel **label, const QString &objectName, QLabel **note = nullptr);

} // namespace moxil
