/*
 * A word-wrapped label styled as a form section title: applyLook sets a 14 px semi-bold font and
 * the theme's secondary text colour on construction, and changeEvent applies it again whenever a
 * palette or style change leaves the text colour different from the current theme's.
 */
#include "presentation/widgets/section_header.h"

#include "core/theme/app_theme.h"

#include <QEvent>

namespace moxil {

SectionHeader::SectionHeader(const QString &title, QWidget *parent)
    : QLabel(title, parent)
{
    setObjectName(QStringLiteral("sectionHeader"));
    setWordWrap(true);
    applyLook();
}

void SectionHeader::applyLook()
{
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, AppTheme::current().onSurfaceVariant);
    setPalette(pal);
}

void SectionHeader::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // Follow a theme switch; guarded so our own setPalette does not loop.
        const QColor wanted = AppTheme::current().onSurfaceVariant;
        if (palette().color(QPalette::WindowText) != wanted)
            applyLook();
    }
}

} // namespace moxil
