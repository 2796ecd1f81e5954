#include "presentation/navigation/right_panel_placeholder.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/keep_translated.h"

#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations strings()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Centred icon over one or two lines of text, in the palette's muted colours.
void buildNotice(QWidget *page, const QString &iconName, const QString &text, const QString &detail = {})
{
    const ColorScheme &scheme = AppTheme::current();
    const QColor iconColor = scheme.outlineVariant;
    const QColor textColor = scheme.outline;

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch();

    auto *icon = new QLabel(page);
    icon->setObjectName(QStringLiteral("noticeIcon"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(materialPixmap(iconName, iconColor, 72, page->devicePixelRatioF()));
    layout->addWidget(icon);
    layout->addSpacing(16);

    auto *label = new QLabel(text, page);
    label->setObjectName(QStringLiteral("noticeText"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(textColor.name()));
    layout->addWidget(label);

    if (!detail.isEmpty()) {
        layout->addSpacing(8);
        auto *detailLabel = new QLabel(detail, page);
        detailLabel->setObjectName(QStringLiteral("noticeDetail"));
        detailLabel->setAlignment(Qt::AlignCenter);
        detailLabel->setWordWrap(true);
        detailLabel->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(textColor.name()));
        layout->addWidget(detailLabel);
    }
    layout->addStretch();
}

} // namespace

RightPanelPlaceholder::RightPanelPlaceholder(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rightPanelPlaceholder"));
    buildNotice(this, QStringLiteral("chat_bubble_outline"), QString());
    auto *label = findChild<QLabel *>(QStringLiteral("noticeText"));
    keepTranslated(label, [label] { label->setText(strings().selectChatOrSection()); });
}

RightPanelEmpty::RightPanelEmpty(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("rightPanelEmpty"));
    buildNotice(this, QStringLiteral("chat_bubble_outline"), QString());
    auto *label = findChild<QLabel *>(QStringLiteral("noticeText"));
    keepTranslated(label, [label] { label->setText(strings().selectChatOrSection()); });
}

} // namespace moxil
