/*
 * Factory helpers that create widgets for the point pages, each parented to the given widget. They
 * make word-wrapped plain-text labels with a pixel font size, a weight and an optional colour, and
 * fixed-size icon labels from the material icons. They also make IconLabelButtons with an optional
 * theme variant and an 18-pixel icon. A left-to-right text wrapper and a lookup of the theme's
 * grey shades complete the set.
 */
#include "presentation/pages/point/point_details_parts.h"

#include "core/theme/emoji_font_loader.h"
#include "core/theme/material_icons.h"
#include "core/utils/bidi_text.h"
#include "presentation/widgets/icon_label_button.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVariant>

namespace moxil::pointparts {

QLabel *text(const QString &value, int pixelSize, QWidget *parent, const QColor &color, int weight)
{
    // The weight is cast straight to QFont::Weight, so callers pass values on that enum's scale.
    auto *label = new QLabel(value, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    // Emoji in colour: the emoji family after the text fonts, before system fallbacks that draw outlines.
    QStringList families = font.families();
    // A font can report no family list and still have a primary family. Seeding the list with that
    // family keeps the text font first once the two emoji families are appended.
    if (families.isEmpty())
        families << font.family();
    families << QString::fromLatin1(EmojiFontLoader::familyName) << QStringLiteral("Noto Color Emoji");
    font.setFamilies(families);
    label->setFont(font);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Start-aligned in both directions, also for a Latin text on a right-to-left page.
    label->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter
        | (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    // An invalid, default-constructed colour leaves the inherited palette and style alone. A valid
    // colour goes into both the palette and a style sheet, and HexArgb keeps its alpha channel in
    // the style sheet.
    if (color.isValid()) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    }
    return label;
}

QLabel *icon(const QString &name, const QColor &color, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // The pixmap is drawn at the label's device pixel ratio, while the label is fixed to the
    // logical size. A 24-pixel icon on a 2.0 screen is therefore a 48-pixel bitmap in a 24×24
    // label.
    label->setPixmap(materialPixmap(name, color, size, label->devicePixelRatioF()));
    label->setFixedSize(size, size);
    return label;
}

QPushButton *button(
    const QString &objectName, const QString &iconName, const QString &label, const QString &variant, QWidget *parent)
{
    auto *button = new IconLabelButton(label, parent);
    button->setObjectName(objectName);
    // An empty variant leaves the "variant" property unset on the button.
    if (!variant.isEmpty())
        button->setProperty("variant", variant);
    // An empty icon name gives a label-only button; otherwise the icon is made at 18 px and shown
    // at 18×18.
    if (!iconName.isEmpty()) {
        button->setIcon(materialIcon(iconName, QColor(), 18));
        button->setIconSize(QSize(18, 18));
    }
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QString ltr(const QString &text)
{
    return leftToRight(text);
}

QColor grey(int shade)
{
    // Only 300, 500, 600 and 700 have their own colour; any other shade, such as 400, gets the
    // same grey as 500.
    switch (shade) {
    case 300:
        return QColor(0xE0, 0xE0, 0xE0);
    case 500:
        return QColor(0x9E, 0x9E, 0x9E);
    case 600:
        return QColor(0x75, 0x75, 0x75);
    case 700:
        return QColor(0x61, 0x61, 0x61);
    default:
        return QColor(0x9E, 0x9E, 0x9E);
    }
}

} // namespace moxil::pointparts
