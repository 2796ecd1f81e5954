#include "presentation/pages/point/event_date_time_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/dialog_card.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace moxil {

ModalOverlay *showEventDateTimeDialog(QWidget *context, const QString &title, const QDateTime &initial,
    const QDate &first, const QDate &last, std::function<void(const QDateTime &picked)> onPicked)
{
    if (!context)
        return nullptr;
    const AppLocalizations l10n = AppLocalizations::of();
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(24, 24);
    overlay->setMaxWidth(420);
    auto *card = new DialogCard();
    card->setObjectName(QStringLiteral("eventDateTimeDialog"));
    card->setPalette(context->palette());
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(12);
    auto *heading = new QLabel(title, card);
    heading->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 500;"));
    layout->addWidget(heading);

    auto *calendar = new QCalendarWidget(card);
    calendar->setObjectName(QStringLiteral("eventDateCalendar"));
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    calendar->setSelectedDate(std::clamp(initial.date(), first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    layout->addWidget(calendar);

    auto *time = new QTimeEdit(QTime(initial.time().hour(), initial.time().minute()), card);
    time->setObjectName(QStringLiteral("eventTimeEdit"));
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(time, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(l10n.cancel(), card);
    cancel->setObjectName(QStringLiteral("eventDateCancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    auto *ok = new QPushButton(l10n.ok(), card);
    ok->setObjectName(QStringLiteral("eventDateOk"));
    ok->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    QPointer<ModalOverlay> guard(overlay);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->dismiss();
    });
    QObject::connect(ok, &QPushButton::clicked, overlay, [guard, calendar, time, onPicked] {
        if (!guard)
            return;
        const QTime chosen(time->time().hour(), time->time().minute(), 0);
        const QDateTime picked(calendar->selectedDate(), chosen, Qt::LocalTime);
        guard->dismiss();
        if (onPicked)
            onPicked(picked);
    });
    overlay->setContent(card);
    overlay->open();
    return overlay;
}

} // namespace moxil
