// The scrolling body of the point details page, built again whenever the shown point changes.

#include "presentation/pages/point/point_details_screen.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point/point_details_bloc.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/pages/point/flow_box.h"
#include "presentation/pages/point/point_details_parts.h"
#include "presentation/pages/point/point_events_section.h"
#include "presentation/pages/point/point_map_preview.h"
#include "presentation/pages/point/point_navigation.h"
#include "presentation/widgets/button_row.h"
#include "presentation/widgets/chat_flag_avatar.h"
#include "presentation/widgets/elided_label.h"
#include "presentation/widgets/progress_indicator.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace moxil {

using namespace pointparts;

namespace {

// The divider takes the outlineVariant colour of the theme that is current when the body is built.
QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1;").arg(AppTheme::current().outlineVariant.name()));
    return line;
}

// A text that reacts to clicks like a link, in blue and underlined.
QPushButton *linkButton(const QString &objectName, const QString &label, QWidget *parent)
{
    // The button is flat and its style sheet removes the background, border and padding, so it
    // lines up with plain text beside it.
    auto *link = new QPushButton(label, parent);
    link->setObjectName(objectName);
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    link->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; padding: 0; color: #1E88E5;"
                       " text-decoration: underline; font-weight: 400; }"));
    return link;
}

// One figure of the row under the name: its icon and its text, which is cut at the end it reads towards when
// even a row of its own is too narrow.
QLabel *figure(const QString &iconName, const QColor &iconColor, int iconSize, const QString &value,
    const QString &objectName, FlowBox *row)
{
    // The group has no parent until the FlowBox takes it. The label gets stretch 1, so the text is
    // cut while the icon keeps its size. The label is returned so the caller can keep it.
    auto *group = new QWidget;
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(icon(iconName, iconColor, iconSize, group));
    auto *label = new ElidedLabel(value, group);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setPixelSize(14);
    label->setFont(font);
    layout->addWidget(label, 1);
    row->addWidget(group);
    return label;
}

// The icon is top-aligned so it stays beside the first line when the value wraps. An empty label
// leaves the value alone in the column.
QWidget *infoRow(const QString &iconName, const QString &label, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(icon(iconName, grey(500), 18, row), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    if (!label.isEmpty())
        column->addWidget(text(label, 12, row, grey(500)));
    column->addWidget(text(value, 14, row));
    layout->addLayout(column, 1);
    return row;
}

// Unknown contact types, including an empty one, fall back to the "info_outline" icon.
QString contactIcon(const QString &type)
{
    if (type == u"phone")
        return QStringLiteral("phone");
    if (type == u"website")
        return QStringLiteral("language");
    if (type == u"social")
        return QStringLiteral("share");
    return QStringLiteral("info_outline");
}

QWidget *contactRow(const PointContact &contact, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("pointContactRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(icon(contactIcon(contact.type), grey(500), 18, row));
    const QString label = contact.label;
    if (!label.isEmpty()) {
        // The label and its ": " do not wrap, so they stay on one line. The value, passed through
        // ltr like the phone and website buttons, takes the remaining width.
        QLabel *labelText = text(label + QStringLiteral(": "), 13, row, grey(500));
        labelText->setWordWrap(false);
        layout->addWidget(labelText);
    }
    layout->addWidget(text(ltr(contact.value), 14, row), 1);
    return row;
}

QPushButton *fullWidthOutlined(
    const QString &objectName, const QString &iconName, const QString &label, QWidget *parent)
{
    // A plain button: its label keeps to the leading edge, which the style sheet's alignment says.
    auto *button = new QPushButton(parent);
    button->setObjectName(objectName);
    button->setProperty("variant", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(materialIcon(iconName, &ColorScheme::primary, 18));
    // Long numbers and addresses are cut with an ellipsis rather than widening the page.
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // "fullText" keeps the label as given, while the shown text goes through ltr. The tooltip
    // shows the whole label when the button cuts it.
    button->setProperty("fullText", label);
    button->setText(ltr(label));
    button->setToolTip(label);
    // The style sheet's "left" is the leading edge: it is mirrored with the button in a right-to-left page.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 16px; padding-right: 16px; }"));
    return button;
}

} // namespace

// Builds a whole new body from the state and keeps pointers to the widgets other methods use
// (m_statsLabel, m_checkinButton, m_checkinIcon, m_checkinProgress, m_events, m_renewButton). Each
// of them is reassigned here because the old ones are deleted with the old body at the end.
void PointDetailsScreen::rebuildBody(const PointDetailsState &state)
{
    // The caller must pass a state whose point is set, because it is dereferenced without a check.
    const Point &point = *state.point;
    const AppLocalizations l10n = AppLocalizations::of();
    const ColorScheme &scheme = AppTheme::current();

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("pointDetailsBody"));
    auto *page = new QVBoxLayout(body);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *preview = new PointMapPreview(point, body);
    connect(preview, &PointMapPreview::fullscreenRequested, this, &PointDetailsScreen::openFullscreenMap);
    page->addWidget(preview);

    // The strip dereferences daysUntilDeletion, so it relies on showsExpiryWarning holding only
    // when that value is present.
    if (pointrules::showsExpiryWarning(point)) {
        auto *strip = new QFrame(body);
        strip->setObjectName(QStringLiteral("pointExpiredWarning"));
        strip->setStyleSheet(QStringLiteral("QFrame#pointExpiredWarning { background: #D32F2F; }"));
        auto *row = new QHBoxLayout(strip);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(8);
        row->addWidget(icon(QStringLiteral("warning"), Qt::white, 20, strip));
        row->addWidget(text(l10n.pointExpiredWarning(*point.daysUntilDeletion), 13, strip, Qt::white), 1);
        page->addWidget(strip);
    }

    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    page->addWidget(content);

    // Heading: the emoji beside the name and the username link.
    auto *heading = new QHBoxLayout;
    heading->setSpacing(12);
    QLabel *emoji = text(point.emoji, 38, content);
    emoji->setObjectName(QStringLiteral("pointEmoji"));
    // Word wrap is off so the emoji stays whole on one line beside the name.
    emoji->setWordWrap(false);
    heading->addWidget(emoji, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    QLabel *name = text(point.name, 22, content, {}, 700);
    name->setObjectName(QStringLiteral("pointName"));
    names->addWidget(name);
    // The username link appears only for a present, non-empty username. A click copies the link
    // and the bar shows the link itself rather than the "copied" message.
    if (point.username && !point.username->isEmpty()) {
        QPushButton *username
            = linkButton(QStringLiteral("pointUsernameLink"), ltr(QStringLiteral("@") + *point.username), content);
        connect(username, &QPushButton::clicked, this, [this] { copyLink(false); });
        names->addWidget(username, 0, Qt::AlignLeading);
    }
    heading->addLayout(names, 1);
    column->addLayout(heading);

    // Figures: rating, check-ins, favourites. The favourites move under the rest when the row is too narrow,
    // and a figure longer than the whole row is cut.
    auto *figures = new FlowBox(12, 4, content);
    figures->setObjectName(QStringLiteral("pointFigures"));
    // The rating is formatted with one decimal and joined to the check-in label. For example, a
    // rating of 4.06 reads "4.1 · " followed by the check-in count text.
    m_statsLabel = figure(QStringLiteral("star"), QColor(0xFF, 0xC1, 0x07), 18,
        QStringLiteral("%1 · %2").arg(QString::number(point.rating, 'f', 1), l10n.checkinCountLabel(point.checkinCount)),
        QStringLiteral("pointStats"), figures);
    // A favourites count of zero or less adds no figure, so the row holds only the stats.
    if (state.favoritesCount > 0) {
        figure(QStringLiteral("bookmark"), scheme.primary, 16, l10n.favoritesCount(state.favoritesCount),
            QStringLiteral("pointFavoritesCount"), figures);
    }
    column->addWidget(figures);

    // The point's chat.
    if (point.chatId > 0 && point.chatName) {
        auto *chatRow = new QHBoxLayout;
        chatRow->setSpacing(8);
        chatRow->addWidget(new ChatFlagAvatar(point.chatColor.value_or(QStringLiteral("#007AFF")),
            point.chatIcon.value_or(QStringLiteral("chat")), 24, false, content));
        QPushButton *chat = linkButton(QStringLiteral("pointChatLink"), *point.chatName, content);
        // The click reads the point from the bloc at click time rather than capturing this build's
        // point, and does nothing if the state then has no point.
        connect(chat, &QPushButton::clicked, this, [this] {
            if (m_bloc->state().point)
                openPointChat(this, *m_bloc->state().point);
        });
        chatRow->addWidget(chat);
        // The chevron is chosen by the layout direction when the body is built, so it points
        // towards the reading direction.
        chatRow->addWidget(icon(
            layoutDirection() == Qt::RightToLeft ? QStringLiteral("chevron_left") : QStringLiteral("chevron_right"),
            grey(500), 18, content));
        chatRow->addStretch(1);
        column->addLayout(chatRow);
    }

    // Tags, each opening the map filtered by it.
    if (!point.tags.isEmpty()) {
        auto *tags = new FlowBox(6, 4, content);
        tags->setObjectName(QStringLiteral("pointTags"));
        for (const QString &tag : point.tags) {
            auto *chip = new QPushButton(ltr(tag));
            chip->setObjectName(QStringLiteral("pointTagChip"));
            chip->setCursor(Qt::PointingHandCursor);
            chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 14px;"
                                               " padding: 4px 12px; font-weight: 500; min-height: 0; }")
                                    .arg(scheme.primaryContainer.name(), scheme.primary.name()));
            // Each chip captures its own tag by value and opens the map filtered by that tag.
            connect(chip, &QPushButton::clicked, this, [this, tag] { openMapWithTag(this, tag); });
            tags->addWidget(chip);
        }
        column->addWidget(tags);
    }

    if (!point.description.isEmpty()) {
        QLabel *description = text(point.description, 15, content);
        description->setObjectName(QStringLiteral("pointDescription"));
        description->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(description);
    }
    if (point.workingHours && !point.workingHours->isEmpty())
        column->addWidget(infoRow(QStringLiteral("schedule"), l10n.workingHoursLabel(), *point.workingHours, content));
    if (point.phone && !point.phone->isEmpty()) {
        QPushButton *phone
            = fullWidthOutlined(QStringLiteral("pointPhoneButton"), QStringLiteral("phone"), *point.phone, content);
        // The number is copied so the lambda does not depend on the point after a rebuild. A
        // failed launch reports it as "tel:" followed by the number.
        const QString number = *point.phone;
        connect(phone, &QPushButton::clicked, this,
            [this, number] { launchUrl(pointrules::phoneUrl(number), QStringLiteral("tel:") + number); });
        column->addWidget(phone);
    }
    if (point.website && !point.website->isEmpty()) {
        QPushButton *website = fullWidthOutlined(
            QStringLiteral("pointWebsiteButton"), QStringLiteral("language"), *point.website, content);
        // The address is copied for the same reason. On failure, the bar shows the address as
        // stored.
        const QString address = *point.website;
        connect(website, &QPushButton::clicked, this,
            [this, address] { launchUrl(pointrules::websiteUrl(address), address); });
        column->addWidget(website);
    }
    for (const PointContact &contact : point.contacts)
        column->addWidget(contactRow(contact, content));

    // Actions: directions, check-in, share.
    auto *actions = new ButtonRow(8, content);
    actions->setObjectName(QStringLiteral("pointActionRow"));
    QPushButton *route
        = button(QStringLiteral("pointRouteButton"), QString(), l10n.buildRoute(), QStringLiteral("outlined"), content);
    route->setIcon(materialIcon(QStringLiteral("directions"), &ColorScheme::primary, 18));
    connect(route, &QPushButton::clicked, this, &PointDetailsScreen::buildRoute);
    actions->addButton(route);
    // The check-in button uses the point's own colour, with text and icon in its contrast colour.
    // When disabled, darker(115) divides the background's brightness by 1.15 and keeps the same
    // text colour.
    const QColor pinColour = pointrules::pointColor(point.color);
    const QColor onPin = pointrules::contrastColor(pinColour);
    m_checkinButton
        = button(QStringLiteral("pointCheckinButton"), QString(), l10n.checkinAtPoint(), QString(), content);
    m_checkinIcon = materialIcon(QStringLiteral("where_to_vote"), onPin, 18);
    m_checkinButton->setIcon(m_checkinIcon);
    m_checkinButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }"
                                                  " QPushButton:disabled { background: %3; color: %2; }")
                                       .arg(pinColour.name(), onPin.name(), pinColour.darker(115).name()));
    connect(m_checkinButton, &QPushButton::clicked, this, [this] { m_bloc->add(CheckinAtPointEvent {}); });
    // The indicator is a child of the button and starts hidden.
    m_checkinProgress = new ProgressIndicator(m_checkinButton, 18, 2.5);
    m_checkinProgress->followParentText(); // the label's colour, chosen against the point's colour
    m_checkinProgress->hide();
    actions->addButton(m_checkinButton);
    // The share button uses the same condition as the username link. Unlike the link, it shows the
    // "copied" message.
    if (point.username && !point.username->isEmpty()) {
        QPushButton *share
            = button(QStringLiteral("pointShareButton"), QString(), l10n.share(), QStringLiteral("outlined"), content);
        share->setIcon(materialIcon(QStringLiteral("share"), &ColorScheme::primary, 18));
        connect(share, &QPushButton::clicked, this, [this] { copyLink(true); });
        actions->addButton(share);
    }
    column->addWidget(actions);

    // Dates.
    auto *dates = new QHBoxLayout;
    dates->setSpacing(24);
    auto *created = new QVBoxLayout;
    created->setSpacing(2);
    created->addWidget(text(l10n.pointCreatedAt(), 11, content, grey(500)));
    QLabel *placed = text(pointrules::formatDateTime(point.placedAt), 13, content);
    placed->setObjectName(QStringLiteral("pointPlacedAt"));
    created->addWidget(placed);
    dates->addLayout(created);
    // The paid-until column appears only when expiresAt is set. Otherwise only the placed date
    // shows.
    if (point.expiresAt) {
        auto *paid = new QVBoxLayout;
        paid->setSpacing(2);
        paid->addWidget(text(l10n.pointPaidUntil(), 11, content, grey(500)));
        QLabel *until = text(pointrules::formatDateTime(*point.expiresAt), 13, content);
        until->setObjectName(QStringLiteral("pointExpiresAt"));
        paid->addWidget(until);
        dates->addLayout(paid);
    }
    dates->addStretch(1);
    column->addLayout(dates);

    column->addWidget(divider(content));
    m_events = new EventsSection(content);
    // The events section's requests go to this screen's actions. Joining goes straight to the bloc
    // as a JoinPointChatEvent.
    connect(m_events, &EventsSection::createRequested, this, &PointDetailsScreen::openCreateEvent);
    connect(m_events, &EventsSection::showQrRequested, this, &PointDetailsScreen::showQrSheet);
    connect(m_events, &EventsSection::joinRequested, this, [this] { m_bloc->add(JoinPointChatEvent {}); });
    connect(m_events, &EventsSection::deleteRequested, this, &PointDetailsScreen::deleteEvent);
    column->addWidget(m_events);

    // The pointer is cleared first so that, for a non-owner, it does not keep pointing at a button
    // that is deleted with the old body.
    m_renewButton = nullptr;
    if (state.isOwner()) {
        column->addWidget(divider(content));
        m_renewButton = button(QStringLiteral("pointRenewButton"), QString(),
            l10n.pointRenewCost(pointrules::renewalCost(point)), QString(), content);
        m_renewButton->setIcon(materialIcon(QStringLiteral("autorenew"), &ColorScheme::onPrimary, 18));
        connect(m_renewButton, &QPushButton::clicked, this, &PointDetailsScreen::showRenewDialog);
        column->addWidget(m_renewButton);
    }
    column->addStretch(1);

    // The old body goes with its widgets; the new one takes its place.
    m_scroll->setWidget(body);
    // m_body now refers to the body that the scroll area owns.
    m_body = body;
}

} // namespace moxil
