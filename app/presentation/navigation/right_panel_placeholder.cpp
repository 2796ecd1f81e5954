/*
 * Builds the page the right-hand panel shows when it has nothing else: an icon centred above a
 * word-wrapped hint, with equal stretches above and below. Both are recoloured on each theme
 * change and the hint is set again on each language change.
 */
#include "presentation/navigation/right_panel_placeholder.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/keep_translated.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

RightPanelPlaceholder::RightPanelPlaceholder(Kind kind, QWidget *parent)
    : QWidget(parent)
{
    // Only the object name differs between the two kinds; the picture and text are the same.
    setObjectName(kind == Kind::empty ? QStringLiteral("rightPanelEmpty") : QStringLiteral("rightPanelPlaceholder"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch();

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("noticeIcon"));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    layout->addSpacing(16);

    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    layout->addStretch();

    keepThemed(this, [this, icon, label] {
        const ColorScheme &scheme = AppTheme::current();
        // The pixmap is rebuilt at the widget's device pixel ratio on each theme change, so the
        // 72-pixel icon follows both the scheme and the screen.
        icon->setPixmap(
            materialPixmap(QStringLiteral("chat_bubble_outline"), scheme.outlineVariant, 72, devicePixelRatioF()));
        label->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(scheme.outline.name()));
    });
    // When maybeOf gives no localizations, a default-constructed AppLocalizations supplies the
    // text.
    keepTranslated(label,
        [label] { label->setText(AppLocalizations::maybeOf().value_or(AppLocalizations()).selectChatOrSection()); });
}

} // namespace moxil
