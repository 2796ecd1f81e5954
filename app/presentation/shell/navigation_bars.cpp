/*
 * Builds the tab bars: a NavigationBar lays out one NavigationBarItem per destination in a row of
 * fixed height, turns an item's click into destinationSelected with that destination's route name,
 * and passes the unread badge text only to destinations marked to show it. Each item paints
 * itself: the indicator pill when selected or hovered, the icon, the badge, the label and a ring
 * for keyboard focus. The label is fitted to the item's width on every paint by shownLabel, which
 * shrinks the font and tries two-line splits before eliding. BottomNavBar holds four destinations;
 * DesktopNavBar holds three, without the map, and maps a tab index onto them.
 */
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
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace moxil {

namespace {

constexpr int kIconSize = 24;
constexpr int kIndicatorWidth = 64;
constexpr int kIndicatorHeight = 32;
constexpr int kLabelPixelSize = 12;
constexpr int kSmallLabelPixelSize = 11;
// The smallest size a label is still read at; below it a label is cut instead.
constexpr int kLegibleLabelPixelSize = 9;
constexpr QChar kSoftHyphen(0x00AD);
constexpr int kBarHeight = 68;
// The same for every item, so the icons stay in line whether a label takes one line or two.
constexpr int kIndicatorTop = 5;
constexpr int kLabelGap = 2;
// The label starts under the indicator: 5 + 32 + 2 = 39 pixels from the item's top.
constexpr int kLabelTop = kIndicatorTop + kIndicatorHeight + kLabelGap;
constexpr int kLabelPadding = 2; // on each side

// The places where `text` may take a second line: after a space, a soft hyphen the translation marks (shown as
// a hyphen at the break), or between the characters of a script written without spaces.
QList<QStringList> lineSplits(const QString &text)
{
    QList<QStringList> splits;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // Boundaries at 0 and at the text's end would leave one line empty, so only those strictly
    // inside are tried; the loop also ends when the finder returns -1 after the last boundary.
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < text.size(); at = finder.toNextBoundary()) {
        QString first = text.left(at);
        // Checked before trimming, since a soft hyphen just before the break is what asks for a
        // visible hyphen.
        const bool hyphenated = first.endsWith(kSoftHyphen);
        first = first.trimmed().remove(kSoftHyphen);
        if (hyphenated)
            first += QLatin1Char('-');
        // The soft hyphens of the second line are dropped without a hyphen, as they are not at the
        // break.
        const QString second = text.mid(at).trimmed().remove(kSoftHyphen);
        // A split that leaves only whitespace on either side is no split.
        if (!first.isEmpty() && !second.isEmpty())
            splits.append({ first, second });
    }
    return splits;
}

// The split of `text` into two lines whose wider one is narrowest, or nothing when no split fits `width`.
std::optional<QStringList> twoLines(const QString &text, const QFontMetrics &metrics, int width)
{
    std::optional<QStringList> best;
    // Starts one past the width, so any fitting split wins; on a tie the strict comparison keeps
    // the earlier split. With width 60 and splits whose wider lines measure 50 and 45, the second
    // is chosen.
    int bestWidth = width + 1;
    for (const QStringList &lines : lineSplits(text)) {
        const int wider = std::max(metrics.horizontalAdvance(lines.at(0)), metrics.horizontalAdvance(lines.at(1)));
        if (wider <= width && wider < bestWidth) {
            best = lines;
            bestWidth = wider;
        }
    }
    return best;
}

AppLocalizations strings()
{
    // Without localizations in reach, a default-constructed set gives the labels.
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

NavigationBar::Destination chats()
{
    // The fields in order: object name, icon, selected icon, label getter, route name. The label
    // is a function so it can be read again whenever the language changes.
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
    // The extra true sets showsUnreadBadge, which only this destination sets.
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
    // No badge for zero or a negative count; 7 gives "7", 150 gives "99+".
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
    // The tooltip has the label without soft hyphens, as the reader sees it.
    setToolTip(shownText());
    setCursor(Qt::PointingHandCursor);
    // Tab focus only: a click on an item does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    markOwnFocus(this); // paints its focus itself
    // Expanding horizontally, so the items share the bar's width among them.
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
    return { kIndicatorWidth + 16, kBarHeight };
}

QSize NavigationBarItem::minimumSizeHint() const
{
    return { kIndicatorWidth, kBarHeight };
}

QFont NavigationBarItem::labelFont(int pixelSize) const
{
    QFont labelFont = font();
    labelFont.setPixelSize(pixelSize);
    // The weight follows the selection, so a selected label is measured wider; shownLabel measures
    // with this font on every paint.
    labelFont.setWeight(m_selected ? QFont::DemiBold : QFont::Medium);
    return labelFont;
}

NavigationBarItem::Label NavigationBarItem::shownLabel() const
{
    // An 80-pixel item leaves 76 for the label; clamped at 0 for an item narrower than the
    // padding.
    const int width = std::max(0, this->width() - 2 * kLabelPadding);
    const QString plain = shownText();
    const auto oneLine = [&](const QFont &labelFont, const QString &line, bool elided) {
        return Label { labelFont, { line }, elided,
            QRect(kLabelPadding, kLabelTop, width, QFontMetrics(labelFont).height()), 0 };
    };
    // The full size is tried only on one line; splitting starts at the smaller sizes.
    if (const QFont full = labelFont(kLabelPixelSize); QFontMetrics(full).horizontalAdvance(plain) <= width)
        return oneLine(full, plain, false);
    // Each smaller size is tried on one line, then on two, before the next.
    for (int pixels = kSmallLabelPixelSize; pixels >= kLegibleLabelPixelSize; --pixels) {
        const QFont labelFont = this->labelFont(pixels);
        const QFontMetrics metrics(labelFont);
        if (metrics.horizontalAdvance(plain) <= width)
            return oneLine(labelFont, plain, false);
        // The text with its soft hyphens is split, so the translation's marked breaks are seen;
        // the one-line tries measure the plain text.
        if (const auto lines = twoLines(text(), metrics, width)) {
            // The second line as close under the first as the bar's height asks.
            const int pitch = std::min(metrics.height(), kBarHeight - kLabelTop - metrics.height());
            return Label { labelFont, *lines, false, QRect(kLabelPadding, kLabelTop, width, pitch + metrics.height()),
                pitch };
        }
    }
    // Nothing fits at 9 pixels, on one line or two: the plain text is cut with an ellipsis and
    // marked elided.
    const QFont smallest = labelFont(kLegibleLabelPixelSize);
    return oneLine(smallest, QFontMetrics(smallest).elidedText(plain, Qt::ElideRight, width), true);
}

QString NavigationBarItem::shownText() const
{
    return QString(text()).remove(kSoftHyphen);
}

void NavigationBarItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ColorScheme &scheme = AppTheme::current();
    const QColor textColor = scheme.onSurface;
    const QColor mutedColor = scheme.onSurfaceVariant;

    // Centred in the item: in an 80-pixel item the 64-pixel indicator starts at x 8.
    const QRect indicator((width() - kIndicatorWidth) / 2, kIndicatorTop, kIndicatorWidth, kIndicatorHeight);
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

    // QRect::center rounds down, so the +1 recentres the icon: for the indicator at (8, 5) the
    // centre is (39, 20) and the icon starts at (28, 9), which spans 28 to 51 within 8 to 71.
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
        // At least as wide as high, so a single digit gets a circle; longer text gets 4 pixels on
        // each side.
        const int badgeWidth = std::max(badgeHeight, metrics.horizontalAdvance(m_badgeText) + 8);
        // Anchored at the icon's centre and 4 pixels above its top, so the badge overlaps the
        // icon's upper trailing part.
        const QRect badge(iconRect.center().x() + 4, iconRect.top() - 4, badgeWidth, badgeHeight);
        painter.setPen(Qt::NoPen);
        painter.setBrush(scheme.error);
        painter.drawRoundedRect(badge, badgeHeight / 2.0, badgeHeight / 2.0);
        painter.setPen(scheme.onError);
        painter.setFont(badgeFont);
        painter.drawText(badge, Qt::AlignCenter, m_badgeText);
    }

    const Label label = shownLabel();
    painter.setFont(label.font);
    painter.setPen(m_selected ? textColor : mutedColor);
    const int lineHeight = QFontMetrics(label.font).height();
    for (qsizetype i = 0; i < label.lines.size(); ++i) {
        // Each further line is moved down by the label's pitch; a one-line label has pitch 0.
        const QRect line(label.rect.left(), label.rect.top() + int(i) * label.pitch, label.rect.width(), lineHeight);
        // Not clipped to the line: marks below the baseline of a fallback script (Arabic) reach past it.
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, label.lines.at(i));
    }

    // The ring shows only for keyboard focus, not after a click.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        // Drawn 2 pixels outside the indicator, with radii widened to match.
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
    // Fixed at the same 68 pixels that the items' size hints ask for.
    setFixedHeight(kBarHeight);
    auto *layout = new QHBoxLayout(this);
    // The items share the whole width, which their labels use.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (qsizetype i = 0; i < destinations.size(); ++i) {
        const Destination &destination = destinations.at(i);
        // Created without text; the label getter handed to keepTranslated sets the text and
        // tooltip.
        auto *item = new NavigationBarItem(destination.iconName, destination.selectedIconName, QString(), this);
        keepTranslated(item, [item, label = destination.label] {
            item->setText(label());
            item->setToolTip(item->shownText());
        });
        item->setObjectName(destination.objectName);
        item->setAttribute(Qt::WA_Hover);
        layout->addWidget(item);
        m_items.append(item);
        // The route name is copied into the handler, so the signal carries it without looking the
        // destination up again.
        connect(item, &QAbstractButton::clicked, this,
            [this, route = destination.routeName] { emit destinationSelected(route); });
    }
}

void NavigationBar::setUnreadCount(qint64 count)
{
    m_unreadCount = count;
    const QString badge = unreadBadgeText(count);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // Items and destinations were appended in the same order, so index i names the same
        // destination in both lists.
        if (m_destinations.at(i).showsUnreadBadge)
            m_items.at(i)->setBadgeText(badge);
    }
}

void NavigationBar::setHighlightedItem(int index)
{
    // An index outside the items leaves none selected.
    m_highlighted = index;
    for (qsizetype i = 0; i < m_items.size(); ++i)
        m_items.at(i)->setSelected(i == index);
}

void NavigationBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const ColorScheme &scheme = AppTheme::current();
    painter.fillRect(rect(), scheme.surfaceContainer);
    // A one-pixel line on the bar's top edge parts it from the page above.
    painter.fillRect(QRect(0, 0, width(), 1), scheme.outlineVariant);
}

BottomNavBar::BottomNavBar(int selectedIndex, QWidget *parent)
    : NavigationBar({ chats(), map(), notifications(), profile() }, parent)
{
    setObjectName(QStringLiteral("bottomNavBar"));
    // An index outside the four tabs highlights chats.
    setHighlightedItem(selectedIndex >= 0 && selectedIndex < 4 ? selectedIndex : 0);
}

DesktopNavBar::DesktopNavBar(int selectedIndex, QWidget *parent)
    : NavigationBar({ chats(), notifications(), profile() }, parent)
    , m_selectedIndex(selectedIndex)
{
    setObjectName(QStringLiteral("desktopNavBar"));
    // The selected tab index is kept as given; only the highlight is translated to this bar's
    // three items.
    setHighlightedItem(_desktopIndex());
}

int DesktopNavBar::_desktopIndex() const
{
    return desktopIndexFor(m_selectedIndex);
}

int DesktopNavBar::desktopIndexFor(int selectedIndex)
{
    // Notifications (2) and profile (3) move down one place because the map has no item; chats,
    // the map and any other index highlight chats.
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
