#pragma once

// Small building blocks of the point details page and its events section: labels in a given size and
// colour, icons as labels, and buttons with an icon.

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace moxil::pointparts {

QLabel *text(const QString &text, int pixelSize, QWidget *parent, const QColor &color = {}, int weight = 400);
QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent);
// `variant` is the theme's button variant ("", "outlined", "text", "tonal", "danger"). Icon and label stand
// together in the middle, mirrored right to left (IconLabelButton).
QPushButton *button(
    const QString &objectName, const QString &icon, const QString &label, const QString &variant, QWidget *parent);
// Text that reads left to right whatever the page's direction (usernames, tags, phone numbers, addresses),
// wrapped in a directional isolate.
QString ltr(const QString &text);
// The theme's grey shades.
QColor grey(int shade);

} // namespace moxil::pointparts
