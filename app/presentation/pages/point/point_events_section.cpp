/*
 * Builds the event list of a point page as a throwaway widget tree. setData stores its inputs and
 * calls rebuild, which discards the previous content widget and lays out a header, then a spinner,
 * an empty-state label or one card per event. card reads the stored owner, deleting and joining
 * state to choose each card's status chip, delete button and participation row, and forwards
 * clicks as the class's signals. A language change rebuilds everything, because every text is read
 * from AppLocalizations only while building.
 */
#include "presentation/pages/point/point_events_section.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/pages/point/point_details_parts.h"
#include "presentation/widgets/progress_indicator.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

using namespace pointparts;

namespace {

// Active and Upcoming get their own text. Other breaks out of the switch, so the completed text
// after it covers Other and any value outside the enum.
QString statusText(const AppLocalizations &l10n, pointrules::EventStatus status)
{
    switch (status) {
    case pointrules::EventStatus::Active:
        return l10n.eventStatusActive();
    case pointrules::EventStatus::Upcoming:
        return l10n.eventStatusUpcoming();
    case pointrules::EventStatus::Other:
        break;
    }
    return l10n.eventStatusCompleted();
}

// A pill whose text uses `color` and whose background is the same colour at 15% opacity. The
// background is written with HexArgb because plain name() would drop the alpha. The fixed size
// policy stops the chip from stretching across the row.
QLabel *statusChip(const QString &text, const QColor &color, QWidget *parent)
{
    auto *chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("eventStatusChip"));
    QColor background = color;
    background.setAlphaF(0.15f);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; padding: 3px 8px;"
                                       " font-size: 11px; font-weight: 600; }")
                            .arg(color.name(), background.name(QColor::HexArgb)));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

} // namespace

// Builds once at construction, so the header and the "No events" text show before setData is first
// called.
EventsSection::EventsSection(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("eventsSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

void EventsSection::setData(
    const QList<Event> &events, bool loading, bool isOwner, const QSet<std::int64_t> &deleting, bool joining)
{
    // Skips the rebuild only when every input equals the stored one and content exists; any
    // difference, even one more id in `deleting`, rebuilds every card.
    if (events == m_events && loading == m_loading && isOwner == m_isOwner && deleting == m_deleting
        && joining == m_joining && m_content)
        return;
    m_events = events;
    m_loading = loading;
    m_isOwner = isOwner;
    m_deleting = deleting;
    m_joining = joining;
    rebuild();
}

void EventsSection::changeEvent(QEvent *event)
{
    // Texts are fixed when the widgets are built, so a language switch needs a full rebuild.
    if (event->type() == QEvent::LanguageChange)
        rebuild();
    QWidget::changeEvent(event);
}

void EventsSection::rebuild()
{
    // deleteLater rather than delete, so a button inside the old content whose click led to this
    // rebuild is not destroyed while its signal is still running. Hiding it first keeps it from
    // showing beside the new content until it goes.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    // Each build gets a fresh content widget in the outer layout, and every card and label below
    // is parented to it.
    m_content = new QWidget(this);
    m_layout->addWidget(m_content);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const AppLocalizations l10n = AppLocalizations::of();

    auto *header = new QHBoxLayout;
    header->addWidget(text(l10n.eventSectionTitle(), 16, m_content, {}, 700), 1);
    // Only the owner gets the create button; it re-emits its click as createRequested.
    if (m_isOwner) {
        QPushButton *create = button(QStringLiteral("createEventButton"), QStringLiteral("add"), l10n.createEvent(),
            QStringLiteral("text"), m_content);
        create->setIcon(materialIcon(QStringLiteral("add"), &ColorScheme::primary, 18));
        connect(create, &QPushButton::clicked, this, &EventsSection::createRequested);
        header->addWidget(create);
    }
    column->addLayout(header);

    // While loading, only the header and the spinner show, even when events are already stored.
    if (m_loading) {
        auto *progress = new ProgressIndicator(m_content, 32, 3);
        progress->setObjectName(QStringLiteral("eventsProgress"));
        column->addWidget(progress, 0, Qt::AlignHCenter);
        return;
    }
    if (m_events.isEmpty()) {
        QLabel *none = text(l10n.eventNoEvents(), 13, m_content, grey(500));
        none->setObjectName(QStringLiteral("eventsEmpty"));
        column->addWidget(none);
        return;
    }
    for (const Event &event : m_events)
        column->addWidget(card(event));
}

// The frame's object name carries the id, for example "eventCard_42". The stylesheet selects by
// that name because QLabel derives from QFrame, and a plain QFrame selector would also give every
// label inside the card the border.
QWidget *EventsSection::card(const Event &event)
{
    const AppLocalizations l10n = AppLocalizations::of();
    const ColorScheme &scheme = AppTheme::current();
    auto *card = new QFrame(m_content);
    card->setObjectName(QStringLiteral("eventCard_%1").arg(event.id));
    // Stores the id as qlonglong so the card can be matched back to its event.
    card->setProperty("eventId", QVariant::fromValue<qlonglong>(event.id));
    card->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                            .arg(card->objectName(), scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(6);

    const pointrules::EventStatus status = pointrules::eventStatus(event);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(statusChip(statusText(l10n, status), pointrules::eventStatusColor(status), card));
    QLabel *title = text(event.title, 15, card, {}, 700);
    title->setObjectName(QStringLiteral("eventTitle"));
    top->addWidget(title, 1);
    // The delete button needs both ownership and ownerMayDelete. It is disabled while the event's
    // id is in m_deleting, so a running deletion cannot be requested twice.
    if (m_isOwner && pointrules::ownerMayDelete(event)) {
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("deleteEventButton"));
        remove->setIcon(materialIcon(QStringLiteral("delete_outline"), QColor(0xE5, 0x73, 0x73), 18));
        remove->setIconSize(QSize(18, 18));
        remove->setToolTip(l10n.delete_());
        remove->setCursor(Qt::PointingHandCursor);
        remove->setEnabled(!m_deleting.contains(event.id));
        // The event is captured by value, so the emitted copy stays valid after the content is
        // rebuilt and the card is gone.
        connect(remove, &QToolButton::clicked, this, [this, event] { emit deleteRequested(event); });
        top->addWidget(remove);
    }
    column->addLayout(top);

    if (!event.description.isEmpty())
        column->addWidget(text(event.description, 13, card, grey(600)));

    auto *schedule = new QHBoxLayout;
    schedule->setSpacing(4);
    schedule->addWidget(icon(QStringLiteral("schedule"), grey(500), 14, card));
    QLabel *period = text(QStringLiteral("%1 — %2").arg(pointrules::formatShortDateTime(event.startsAt),
                              pointrules::formatShortDateTime(event.endsAt)),
        12, card, grey(500));
    period->setObjectName(QStringLiteral("eventPeriod"));
    schedule->addWidget(period, 1);
    column->addLayout(schedule);

    auto *figures = new QHBoxLayout;
    figures->setSpacing(4);
    figures->addWidget(icon(QStringLiteral("people"), scheme.primary, 14, card));
    QLabel *count
        = text(l10n.eventParticipants(event.participantsCount, event.maxParticipants), 12, card, scheme.primary, 600);
    count->setObjectName(QStringLiteral("eventParticipants"));
    count->setWordWrap(false);
    figures->addWidget(count);
    // The reward badge shows only for a positive reward; zero or less adds nothing.
    if (event.rewardPerParticipant > 0) {
        figures->addSpacing(12);
        QLabel *reward = text(l10n.eventRewardBadge(event.rewardPerParticipant), 12, card);
        reward->setObjectName(QStringLiteral("eventRewardBadge"));
        reward->setWordWrap(false);
        figures->addWidget(reward);
    }
    // The trailing stretch keeps the participant count and reward packed at the start of the row.
    figures->addStretch(1);
    column->addLayout(figures);

    const QColor green(0x43, 0xA0, 0x47);
    // participationOf picks at most one action row per card; None adds nothing.
    switch (pointrules::participationOf(event, m_isOwner)) {
    case pointrules::Participation::None:
        break;
    case pointrules::Participation::AlreadyParticipated: {
        auto *row = new QHBoxLayout;
        row->addWidget(icon(QStringLiteral("check_circle"), green, 16, card));
        QLabel *done = text(l10n.eventAlreadyParticipated(), 13, card, green);
        done->setObjectName(QStringLiteral("eventParticipated"));
        row->addWidget(done, 1);
        column->addLayout(row);
        break;
    }
    case pointrules::Participation::Full: {
        QLabel *full = text(l10n.eventFull(), 13, card, grey(500));
        full->setObjectName(QStringLiteral("eventFull"));
        column->addWidget(full);
        break;
    }
    case pointrules::Participation::ShowQr: {
        QPushButton *qr = button(QStringLiteral("eventGetQrButton"), QString(), l10n.eventGetQR(), QString(), card);
        qr->setIcon(materialIcon(QStringLiteral("qr_code"), Qt::white, 18));
        qr->setStyleSheet(QStringLiteral("QPushButton { background: #43A047; color: white; }"
                                         " QPushButton:hover { background: #4CAF50; }"));
        connect(qr, &QPushButton::clicked, this, [this, event] { emit showQrRequested(event); });
        column->addWidget(qr);
        break;
    }
    case pointrules::Participation::JoinChat: {
        QLabel *hint = text(l10n.eventJoinChatFirst(), 12, card, QColor(0xF5, 0x7C, 0x00));
        hint->setObjectName(QStringLiteral("eventJoinHint"));
        column->addWidget(hint);
        QPushButton *join = button(QStringLiteral("eventJoinChatButton"), QStringLiteral("group_add"),
            l10n.eventJoinChat(), QStringLiteral("outlined"), card);
        join->setIcon(materialIcon(QStringLiteral("group_add"), &ColorScheme::primary, 18));
        // Disabled while a join runs. joinRequested carries no event, so every card's join button
        // asks for the same action.
        join->setEnabled(!m_joining);
        connect(join, &QPushButton::clicked, this, &EventsSection::joinRequested);
        column->addWidget(join);
        break;
    }
    }
    return card;
}

} // namespace moxil
