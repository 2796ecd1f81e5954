/*
 * Builds the widgets and layouts that both update dialogs share, so they look alike. Each widget
 * helper creates its widget with the given parent or the dialog as its Qt parent, so the dialog
 * deletes them with itself. `column` installs the dialog's top-level layout, and `buttonRow`
 * returns a layout with no owner. The caller must add that row to the column with `addLayout` to
 * hand it over. `applyStyle` picks out the filled button by object name, so that name must match
 * the one later passed to `button`.
 */
#include "services/update_dialog_parts.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil::updatedialog {

void applyStyle(QDialog &dialog, const QString &primaryButton)
{
    // `%1` becomes the primary button's object name. The `#name` rule is more specific than the
    // plain `QPushButton` rule, so it overrides the transparent background for that one button.
    dialog.setStyleSheet(
        QStringLiteral("QPushButton { border: none; border-radius: 10px; padding: 8px 16px; background: transparent;"
                       " color: palette(highlight); }"
                       "QPushButton:hover { background: palette(midlight); }"
                       "QPushButton#%1 { background: palette(highlight); color: palette(highlighted-text); }")
            .arg(primaryButton));
}

QVBoxLayout *column(QDialog &dialog)
{
    // Passing the dialog to the constructor makes this the dialog's own layout, so it should be
    // called only once per dialog.
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    return layout;
}

QLabel *title(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(20);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

QLabel *notes(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    // Plain text makes markup in the release notes show literally, instead of Qt guessing rich
    // text from it.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    return label;
}

QHBoxLayout *buttonRow()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    // The stretch goes in before any button, so every button added later sits at the right end.
    row->addStretch(1);
    return row;
}

QPushButton *button(const QString &text, const QString &objectName, bool isDefault, QHBoxLayout &row, QDialog &dialog)
{
    auto *button = new QPushButton(text, &dialog);
    button->setObjectName(objectName);
    if (isDefault)
        button->setDefault(true);
    else
        button->setAutoDefault(false);
    row.addWidget(button);
    return button;
}

} // namespace moxil::updatedialog
