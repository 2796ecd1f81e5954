/*
 * Shared building blocks for the profile pages: a section title, a divider, an error column with
 * an optional retry button, a centred column and a frameless vertical scroll area, each created
 * under the given parent with its object name. Widgets whose text or colour comes from the
 * language or theme hand the setter to keepTranslated or keepThemed as a closure over the widget
 * and its inputs. Helpers also turn exceptions into display text, prefer the emoji family in a
 * font and give the theme's secondary text colour.
 */
#include "presentation/pages/profile/page_parts.h"

#include "core/theme/app_theme.h"
#include "core/theme/emoji_font_loader.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

AppLocalizations currentTexts()
{
    // Falls back to a default-constructed AppLocalizations when maybeOf gives none.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

QLabel *sectionTitle(QWidget *parent, CatalogueText text, const QString &objectName)
{
    auto *label = new QLabel(parent);
    // An empty name leaves the label without one.
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    setFontPx(label, 18, QFont::Bold);
    label->setWordWrap(true);
    keepTranslated(label, [label, text] { label->setText(translated(text)); });
    return label;
}

QFrame *horizontalDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    keepThemed(line, [line] {
        QPalette palette = line->palette();
        // autoFillBackground paints the Window role, so this colour is what makes the one-pixel,
        // frameless widget show as a line.
        palette.setColor(QPalette::Window, AppTheme::current().outlineVariant);
        line->setPalette(palette);
    });
    return line;
}

QWidget *errorColumn(QWidget *parent, const QString &objectName, int iconSize, const QString &message,
    CatalogueText retryText, const QString &retryName, std::function<void()> onRetry)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addStretch(1);
    auto *icon = new QLabel(box);
    icon->setPixmap(
        materialPixmap(QStringLiteral("error_outline"), QColor(0xF4, 0x43, 0x36), iconSize, box->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text = new QLabel(message, box);
    text->setObjectName(objectName + QStringLiteral("Message"));
    // Plain text, so a failure message containing markup is shown literally.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(text);
    // A false CatalogueText leaves out the button, so the column holds only the icon and the
    // message.
    if (retryText) {
        auto *retry = new QPushButton(box);
        retry->setObjectName(retryName);
        retry->setCursor(Qt::PointingHandCursor);
        keepTranslated(retry, [retry, retryText] { retry->setText(translated(retryText)); });
        // Connected with the box as context, so the handler goes with the box; an empty onRetry
        // makes a click do nothing.
        QObject::connect(retry, &QPushButton::clicked, box, [onRetry = std::move(onRetry)] {
            if (onRetry)
                onRetry();
        });
        layout->addWidget(retry, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);
    return box;
}

QWidget *centredColumn(QWidget *parent, const QString &objectName, QWidget *child)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectName);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(24, 32, 24, 32);
    layout->addStretch(1);
    // The box takes ownership of the child.
    child->setParent(box);
    layout->addWidget(child, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return box;
}

QScrollArea *scrollingBody(QWidget *parent, QWidget *content, const QString &objectName)
{
    auto *area = new QScrollArea(parent);
    area->setObjectName(objectName);
    // The content is stretched to the viewport's width and, with the horizontal bar off, is never
    // scrolled sideways.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    // Neither the content nor the viewport paints a background, so the parent's shows through.
    content->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QString failureString(const std::exception &error)
{
    const QString text = QString::fromUtf8(error.what());
    // An exception with an empty what() is shown as the translated generic failure text.
    return text.isEmpty() ? currentTexts().somethingWentWrong() : text;
}

QString withoutExceptionPrefix(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    // Only the first occurrence goes: "Error: Exception: timed out" becomes "Error: timed out".
    const qsizetype at = text.indexOf(prefix);
    if (at < 0)
        return text;
    QString result = text;
    result.remove(at, prefix.size());
    return result;
}

QFont emojiFont(const QFont &base, int pixelSize)
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    QStringList families = base.families();
    // When families() is empty the single family() is kept, so prepending the emoji family still
    // leaves the base font as the fallback after it.
    if (families.isEmpty())
        families << base.family();
    families.prepend(QString::fromLatin1(EmojiFontLoader::familyName));
    font.setFamilies(families);
    return font;
}

QColor secondaryTextColor()
{
    return AppTheme::current().onSurfaceVariant;
}

} // namespace moxil
