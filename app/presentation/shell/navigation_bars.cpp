#include "presentation/shell/navigation_bars.h"

#include "core/theme/app_theme.h"
#include "core/theme/focus_ring.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/keep_translated.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace moxil {

namespace {

constexpr int kIconSize = 24;
constexpr int kIndicatorWidth = 64;
constexpr int kIndicatorHeight = 32;
constexpr int kLabelPixelSize = 12;

AppLocalizations strings()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

NavigationBar::Destination chats()
{
    return { QStringLiteral("navChats"), QStringLiteral("chat_bubble_outline"), QStringLiteral("chat_bubble"),
        [] { return strings().navChats(); }, QStringLiteral("chats") };
}

NavigationBar::Destination map()
{
    return { QStringLiteral("navMap"), QStringLiteral("map"), QStringLiteral("map"), [] { return strings().navMap(); },
        QStringLiteral("map") };
}

NavigationBar::Destination notifications()
{
    return { QStringLiteral("navNotifications"), QStringLiteral("notifications_none"), QStringLiteral("notifications"),
        [] { return strings().navNotifications(); }, QStringLiteral("notifications"), true };
}

NavigationBar::Destination profile()
{
    return { QStringLiteral("navProfile"), QStringLiteral("person_outline"), QStringLiteral("person"),
        [] { return strings().navProfile(); }, QStringLiteral("profile") };
}

} // namespace

QString unreadBadgeText(qint64 count)
{
    if (count <= 0)
        return {};
    if (count > 99)
        return QStringLiteral("99+");
    return QString::number(count);
}

NavigationBarItem::NavigationBarItem(
    const QString &iconName, const QString &selectedIconName, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_iconName(iconName)
    , m_selectedIconName(selectedIconName)
{
    setText(label);
    setToolTip(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    markOwnFocus(this); // paints its focus itself
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void NavigationBarItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void NavigationBarItem::setBadgeText(const QString &text)
{
    if (m_badgeText == text)
        return;
    m_badgeText = text;
    update();
}

QSize NavigationBarItem::sizeHint() const
{
    return { kIndicatorWidth + 16, 64 };
}

QSize NavigationBarItem::minimumSizeHint() const
{
    return { kIndicatorWidth, 64 };
}

void NavigationBarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::current();
    const QColor textColor = scheme.onSurface;
    const QColor mutedColor = scheme.onSurfaceVariant;

    const int top = 6;
    const QRect indicator((width() - kIndicatorWidth) / 2, top, kIndicatorWidth, kIndicatorHeight);
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.secondaryContainer);
        painter.drawRoundedRect(indicator, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
    } else if (underMouse()) {
        QColor fill = textColor;
        fill.setAlpha(16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(indicator, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
    }

    const QRect iconRect(
        indicator.center().x() - kIconSize / 2 + 1, indicator.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
    const QColor iconColor = m_selected ? scheme.onSecondaryContainer : mutedColor;
    painter.drawPixmap(iconRect,
        materialPixmap(m_selected ? m_selectedIconName : m_iconName, iconColor, kIconSize, devicePixelRatioF()));

    if (!m_badgeText.isEmpty()) {
        QFont badgeFont = font();
        badgeFont.setPixelSize(11);
        badgeFont.setBold(true);
        const QFontMetrics metrics(badgeFont);
        const int badgeHeight = 16;
        const int badgeWidth = std::max(badgeHeight, metrics.horizontalAdvance(m_badgeText) + 8);
        const QRect badge(iconRect.center().x() + 4, iconRect.top() - 4, badgeWidth, badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.error);
        painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
        painter.setPen(scheme.onError);
        painter.setFont(badgeFont);
        painter.drawText(badge, Qt::AlignCenter, m_badgeText);
    }

    QFont labelFont = font();
    labelFont.setPixelSize(kLabelPixelSize);
    labelFont.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    painter.setFont(labelFont);
    painter.setPen(m_selected ? textColor : mutedColor);
    const QRect labelRect(0, indicator.bottom() + 4, width(), QFontMetrics(labelFont).height());
    // Not clipped to the line: marks below the baseline of a fallback script (Arabic) reach past it.
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
        QFontMetrics(labelFont).elidedText(text(), Qt::ElideRight, width() - 4));

    // The ring shows only for keyboard focus, not after a click.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPen focusPen(scheme.primary);
        focusPen.setWidth(2);
        painter.setPen(focusPen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(
            indicator.adjusted(-2, -2, 2, 2), kIndicatorHeight / 2.0 + 2, kIndicatorHeight / 2.0 + 2);
    }
}

NavigationBar::NavigationBar(const QList<Destination> &destinations, QWidget *parent)
    : QWidget(parent)
    , m_destinations(destinations)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFixedHeight(68);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        const Destination &destination = destinations.at(i);
        auto *item = new NavigationBarItem(destination.iconName, destination.selectedIconName, QString(), this);
        keepTranslated(item, [item, label = destination.label] {
            item->setText(label());
            item->setToolTip(item->text());
        });
        item->setObjectName(destination.objectName);
        item->setAttribute(Qt::WA_Hover);
        layout->addWidget(item);
        m_items.append(item);
        connect(item, &QAbstractButton::clicked, this,
            [this, route = destination.routeName] { emit destinationSelected(route); });
    }
}

void NavigationBar::setUnreadCount(qint64 count)
{
    m_unreadCount = count;
    const QString badge = unreadBadgeText(count);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_destinations.at(i).showsUnreadBadge)
            m_items.at(i)->setBadgeText(badge);
    }
}

void NavigationBar::setHighlightedItem(int index)
{
    m_highlighted = index;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setSelected(i == index);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::current();
    painter.fillRect(rect(), scheme.surfaceContainer);
    painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

BottomNavBar::BottomNavBar(int selectedIndex, QWidget *parent)
    : NavigationBar({ chats(), map(), notifications(), profile() }, parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    setHighlightedItem(selectedIndex >= 0 && selectedIndex < 4 ? selectedIndex : 0);
}

DesktopNavBar::DesktopNavBar(int selectedIndex, QWidget *parent)
    : NavigationBar({ chats(), notifications(), profile() }, parent)
    , m_selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("desktopNavBar"));
    setHighlightedItem(_desktopIndex());
}

int DesktopNavBar::_desktopIndex() const
{
    return desktopIndexFor(m_selectedIndex);
}

int DesktopNavBar::desktopIndexFor(int selectedIndex)
{
    switch (selectedIndex) {
    case 2:
        return 1;
    case 3:
        return 2;
    default: // chats, the map (no item of its own) and anything unknown
        return 0;
    }
}

} // namespace moxil
