/*
 * Reads and wires the point form fields shared by the creation page and the editor, and builds the
 * small widgets both lay them out with. draft copies every field, plus the emoji and colour each
 * page keeps itself, into a PointDraft. connectCostInputs ties the tags and the contact switches
 * and fields to one cost callback, and checkName gates a send on a non-blank name. Every pointer
 * in PointFormFields must be set before these run.
 */
#include "presentation/pages/point/point_form_fields.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/pages/point/point_tags_editor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace moxil {

// Text is copied as typed, untrimmed, and a contact's text is copied even while its switch is off.
PointDraft PointFormFields::draft(const QString &emoji, const QColor &color) const
{
    PointDraft d;
    d.name = name->text();
    d.description = description->toPlainText();
    d.emoji = emoji;
    d.color = color;
    d.phoneOn = phoneSwitch->isChecked();
    d.phone = phone->text();
    d.websiteOn = websiteSwitch->isChecked();
    d.website = website->text();
    d.workingHours = hours->text();
    d.autoRenew = autoRenew->isChecked();
    d.tags = tags->tags();
    return d;
}

// The connections use `context` as receiver, so they end when it is destroyed. Name, description,
// hours and auto-renew are not connected, so only tags and contacts reach costChanged.
void PointFormFields::connectCostInputs(QObject *context, const std::function<void()> &costChanged) const
{
    QObject::connect(tags, &PointTagsEditor::tagsChanged, context, costChanged);
    // The lambdas capture the field pointer, not this struct, so they do not depend on the
    // PointFormFields value staying alive.
    QObject::connect(phoneSwitch, &ToggleSwitch::toggled, context, [field = phone, costChanged](bool on) {
        field->setVisible(on);
        costChanged();
    });
    QObject::connect(websiteSwitch, &ToggleSwitch::toggled, context, [field = website, costChanged](bool on) {
        field->setVisible(on);
        costChanged();
    });
    QObject::connect(phone, &QLineEdit::textChanged, context, costChanged);
    QObject::connect(website, &QLineEdit::textChanged, context, costChanged);
}

bool PointFormFields::checkName() const
{
    // A name of only spaces counts as blank. The error is shown here but never hidden again by
    // this method.
    if (!name->text().trimmed().isEmpty())
        return true;
    nameError->show();
    name->setFocus();
    return false;
}

QLabel *pointGreyLabel(QWidget *parent, int pixels, const QString &objectName)
{
    auto *label = new QLabel(parent);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    setFontPx(label, pixels);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().onSurfaceVariant.name()));
    return label;
}

QLabel *pointNameError(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::current().error.name()));
    setFontPx(label, 12);
    label->hide();
    return label;
}

QPlainTextEdit *pointDescriptionEdit(QWidget *parent, const QString &objectName, int limit)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(objectName);
    edit->setTabChangesFocus(true);
    // Three text lines plus 18 pixels for the frame and margins.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * 3 + 18);
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit, limit] {
        const QString text = edit->toPlainText();
        // The length is counted in UTF-16 units; with a limit of 2000, a paste that makes 2010
        // keeps the first 2000. The blocker stops setPlainText from re-entering this handler, and
        // the cursor is moved to the end because setPlainText resets it.
        if (text.size() > limit) {
            QSignalBlocker block(edit);
            edit->setPlainText(text.left(limit));
            edit->moveCursor(QTextCursor::End);
        }
    });
    return edit;
}

QLineEdit *pointIconField(QWidget *parent, const QString &objectName, const QString &icon)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    if (!icon.isEmpty())
        field->addAction(materialIcon(icon, &ColorScheme::onSurfaceVariant, 20), QLineEdit::LeadingPosition);
    return field;
}

// Fills `toggle` and `label`, and `note` only when it is non-null; the row owns all of them.
QWidget *pointSwitchRow(
    QWidget *parent, ToggleSwitch **toggle, QLabel **label, const QString &objectName, QLabel **note)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    *label = new QLabel(row);
    (*label)->setWordWrap(true);
    texts->addWidget(*label);
    if (note) {
        *note = pointGreyLabel(row, 12);
        texts->addWidget(*note);
    }
    layout->addLayout(texts, 1);
    *toggle = new ToggleSwitch(row);
    (*toggle)->setObjectName(objectName);
    layout->addWidget(*toggle);
    return row;
}

} // namespace moxil
