/*
 * Builds the shared administration dialog and three input widgets used inside it. openAdminDialog
 * takes the overlay, card, title and layout from makeDialogFrame, adds an empty body layout for
 * the caller, a hidden plain-text error label and a trailing cancel/confirm row, wires only cancel
 * to dismiss the overlay, and opens it; the caller sets the texts and connects confirm.
 * UsernameField overlays an "@" label on a QLineEdit and reserves room for it through text
 * margins, ReasonField shows a live length counter against maxLength, and HoursRow pairs a slider
 * with a localized hour value. UsernameField and HoursRow re-read their localized texts on a
 * language change.
 */
#include "presentation/pages/chat_admin/admin_dialog.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/dialogs/dialog_card.h"
#include "presentation/widgets/dialogs/dialog_frame.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace moxil {

namespace {

// The current localizations, or the default set when none is available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// The field's label without its own leading "@": the field already shows one in front.
QString placeholderAfterAt()
{
    const QString label = texts().usernameFieldLabel();
    // Example: a label "@username" becomes "username"; a label without a leading "@" is kept as it
    // is.
    return label.startsWith(QLatin1Char('@')) ? label.mid(1) : label;
}

} // namespace

AdminDialog openAdminDialog(QWidget *context, const QString &objectName, const QColor &confirmColor, bool destructive)
{
    AdminDialog dialog;
    // Without a context every member stays nullptr, so callers must check overlay before using the
    // result.
    if (!context)
        return dialog;
    // The title starts empty; the caller sets it through dialog.title.
    const DialogFrame frame = makeDialogFrame(context, objectName, QString(), { 480, 300, 24 });
    dialog.overlay = frame.overlay;
    dialog.card = frame.card;
    dialog.title = frame.title;
    QWidget *card = frame.card;
    QVBoxLayout *layout = frame.layout;

    // The caller's content goes here, between the title and the error line.
    dialog.body = new QVBoxLayout();
    dialog.body->setSpacing(8);
    layout->addLayout(dialog.body);

    dialog.error = new QLabel(card);
    dialog.error->setObjectName(QStringLiteral("dialogError"));
    // Plain text, so an error message is never read as rich-text markup.
    dialog.error->setTextFormat(Qt::PlainText);
    dialog.error->setWordWrap(true);
    dialog.error->setStyleSheet(QStringLiteral("color: #F44336;"));
    dialog.error->hide();
    layout->addWidget(dialog.error);

    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addStretch();
    dialog.cancel = new QPushButton(card);
    dialog.cancel->setObjectName(QStringLiteral("dialogCancel"));
    dialog.cancel->setProperty("variant", QStringLiteral("text"));
    dialog.cancel->setCursor(Qt::PointingHandCursor);
    dialog.confirm = new QPushButton(card);
    dialog.confirm->setObjectName(QStringLiteral("dialogConfirm"));
    // A destructive dialog does not make confirm the default button, so Enter does not press it;
    // markNoLanding is applied to it as well.
    dialog.confirm->setDefault(!destructive); // Enter
    if (destructive)
        markNoLanding(dialog.confirm);
    dialog.confirm->setCursor(Qt::PointingHandCursor);
    // The confirm colour fills the button, darker(110) on hover and lighter(130) when disabled,
    // always with white text.
    dialog.confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; }"
                       " QPushButton:hover { background: %2; }"
                       " QPushButton:disabled { background: %3; color: rgba(255, 255, 255, 0.7); }")
            .arg(confirmColor.name(), confirmColor.darker(110).name(), confirmColor.lighter(130).name()));
    buttons->addWidget(dialog.cancel);
    buttons->addWidget(dialog.confirm);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    // Cancel dismisses through the guard and only once; confirm is left for the caller to connect.
    QPointer<ModalOverlay> guard(dialog.overlay);
    QObject::connect(dialog.cancel, &QPushButton::clicked, dialog.overlay, [guard] {
        if (guard && !guard->isDismissed())
            guard->dismiss();
    });
    // Opened only after body, error line and buttons are in place.
    frame.open();
    return dialog;
}

// The line edit gets the caller's objectName, so lookups by that name find the edit, not this
// wrapper.
UsernameField::UsernameField(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(objectName);
    // The fixed "@" sits inside the field, before the typed text.
    m_at = new QLabel(QStringLiteral("@"), m_edit);
    m_at->setObjectName(QStringLiteral("usernameAt"));
    m_at->setStyleSheet(QStringLiteral("background: transparent; border: none; padding: 0;"));
    // Clicks pass through the "@" to the line edit beneath it.
    m_at->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_edit);
    m_edit->setPlaceholderText(placeholderAfterAt());
    // Sets the first margins and position; resizeEvent repeats this whenever the size changes.
    place();
}

QString UsernameField::text() const
{
    return m_edit->text();
}

void UsernameField::setText(const QString &text)
{
    m_edit->setText(text);
}

void UsernameField::changeEvent(QEvent *event)
{
    // The placeholder depends on the language, the "@" position on the layout direction.
    if (event->type() == QEvent::LanguageChange)
        m_edit->setPlaceholderText(placeholderAfterAt());
    if (event->type() == QEvent::LayoutDirectionChange)
        place();
    QWidget::changeEvent(event);
}

void UsernameField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // place() reads the edit's current width and height, so it runs again on each resize.
    place();
}

void UsernameField::place()
{
    // Keep the "@" on the leading side in both directions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_at->adjustSize();
    // The label's width plus a 2-pixel gap; a 10-pixel "@" reserves 12 pixels of text margin on
    // the leading side.
    const int reserve = m_at->width() + 2;
    m_edit->setTextMargins(rtl ? 0 : reserve, 0, rtl ? reserve : 0, 0);
    // The label sits 13 pixels in from the leading edge, centred vertically; right-to-left, a
    // 200-pixel edit with a 10-pixel label puts it at x = 200 - 10 - 13 = 177.
    m_at->move(rtl ? m_edit->width() - m_at->width() - 13 : 13, (m_edit->height() - m_at->height()) / 2);
}

ReasonField::ReasonField(const QString &objectName, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(objectName);
    // The edit refuses text beyond maxLength, so the counter never goes past it.
    m_edit->setMaxLength(maxLength);
    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("reasonCounter"));
    m_counter->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_counter->setStyleSheet(QStringLiteral("font-size: 11px;"));
    const auto count
        = [this] { m_counter->setText(QStringLiteral("%1/%2").arg(m_edit->text().size()).arg(maxLength)); };
    connect(m_edit, &QLineEdit::textChanged, this, count);
    // Run once so the counter reads "0/200" before any typing.
    count();
    layout->addWidget(m_edit);
    layout->addWidget(m_counter);
}

void ReasonField::setLabel(const QString &label)
{
    // The label is shown as the edit's placeholder rather than as a separate widget.
    m_edit->setPlaceholderText(label);
}

HoursRow::HoursRow(int minimum, int maximum, int value, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_label = new QLabel(this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("hoursSlider"));
    m_slider->setRange(minimum, maximum);
    m_slider->setSingleStep(1);
    // A page step of 1 makes paging move by one hour, like the arrow keys.
    m_slider->setPageStep(1);
    // Set after setRange, so QSlider clamps the starting value into [minimum, maximum].
    m_slider->setValue(value);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("hoursValue"));
    m_value->setMinimumWidth(48);
    layout->addWidget(m_label);
    layout->addWidget(m_slider, 1);
    layout->addWidget(m_value);
    // Each value change rewrites the value label and the tooltip through retranslate().
    connect(m_slider, &QSlider::valueChanged, this, &HoursRow::retranslate);
    retranslate();
}

int HoursRow::hours() const
{
    return m_slider->value();
}

void HoursRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void HoursRow::retranslate()
{
    const AppLocalizations l10n = texts();
    // Trimmed, so whitespace in the localized label does not add to the layout's spacing.
    m_label->setText(l10n.hoursLabel().trimmed());
    m_value->setText(l10n.hoursValue(m_slider->value()));
    // The tooltip repeats the value text.
    m_slider->setToolTip(m_value->text());
}

} // namespace moxil
