/*
 * Builds a QLabel whose material icon pixmap keepThemed redraws in the role's current theme
 * colour, at the label's device pixel ratio.
 */
#include "presentation/widgets/themed_icon_label.h"

#include "core/theme/app_theme.h"
#include "core/theme/theme_changes.h"

#include <QLabel>

namespace moxil {

QLabel *themedIconLabel(const QString &icon, ThemeRole role, int size, QWidget *parent, bool fixedSize)
{
    auto *label = new QLabel(parent);
    if (fixedSize)
        label->setFixedSize(size, size);
    keepThemed(label, [label, icon, role, size] {
        label->setPixmap(materialPixmap(icon, AppTheme::current().*role, size, label->devicePixelRatioF()));
    });
    return label;
}

} // namespace moxil
