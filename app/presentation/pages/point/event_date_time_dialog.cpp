/*
 * Builds a modal date-and-time picker on the overlay from makeDialogFrame: a calendar limited to
 * first..last, an hour:minute editor, and Cancel and OK buttons in the card. OK reads both
 * widgets, dismisses the overlay and then passes one local QDateTime to onPicked. Cancel only
 * dismisses. The overlay is returned after it is opened; without a context widget nothing is
 * built, nullptr is returned and onPicked is never called.
 */
#include "presentation/pages/point/event_date_time_dialog.h"

#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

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
    const DialogFrame frame = makeDialogFrame(context, QStringLiteral("eventDateTimeDialog"), title, { 420, 0, 24 });
    ModalOverlay *overlay = frame.overlay;
    DialogCard *card = frame.card;
    QVBoxLayout *layout = frame.layout;

    auto *calendar = new QCalendarWidget(card);
    calendar->setObjectName(QStringLiteral("eventDateCalendar"));
    calendar->setMinimumDate(first);
    calendar->setMaximumDate(last);
    // The initial date is clamped into the allowed range, so the calendar always starts on a date
    // it accepts. For example, with first on 10 June and last on 10 June of the next year, an
    // initial date of 1 June selects 10 June. std::clamp requires first not to be after last.
    calendar->setSelectedDate(std::clamp(initial.date(), first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // The month bar is filled with the palette's highlight (primary); its buttons would take the theme's
    // muted tool-button text, dark on dark blue. They take the colour made for primary instead.
    keepThemedSheet(calendar, [](const ColorScheme &scheme) {
        return QStringLiteral("#qt_calendar_navigationbar { background: %1; }"
                              " #qt_calendar_navigationbar QToolButton { color: %2; }"
                              " #qt_calendar_navigationbar QToolButton:hover { background: %3; }")
            .arg(scheme.primary.name(), scheme.onPrimary.name(),
                QStringLiteral("rgba(%1, %2, %3, 31)")
                    .arg(scheme.onPrimary.red())
                    .arg(scheme.onPrimary.green())
                    .arg(scheme.onPrimary.blue()));
    });
    layout->addWidget(calendar);

    // Seconds and milliseconds of the initial time are dropped, so the editor starts on a whole
    // minute that the HH:mm format can show in full.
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
    ok->setDefault(true); // Enter
    ok->setProperty("variant", QStringLiteral("text"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    // The QPointer turns null once the overlay is deleted, and each handler checks it before
    // touching the overlay.
    QPointer<ModalOverlay> guard(overlay);
    QObject::connect(cancel, &QPushButton::clicked, overlay, [guard] {
        if (guard)
            guard->dismiss();
    });
    QObject::connect(ok, &QPushButton::clicked, overlay, [guard, calendar, time, onPicked] {
        if (!guard)
            return;
        // The time is rebuilt from hour and minute only. An editor holding 14:05 therefore yields
        // 14:05:00 whatever finer parts it carried.
        const QTime chosen(time->time().hour(), time->time().minute(), 0);
        const QDateTime picked(calendar->selectedDate(), chosen, Qt::LocalTime);
        // The result is built before dismissing, so the callback needs nothing from the dialog's
        // widgets. An empty onPicked turns OK into a plain close.
        guard->dismiss();
        if (onPicked)
            onPicked(picked);
    });
    // The frame is opened only after every widget and connection is in place.
    frame.open();
    return overlay;
}

} // namespace moxil
