/*
 * Builds a point's event-creation form and drives it through an EventCreateBloc. Each edit to the
 * title, description, reward or participant count reruns updateDerived, which refreshes the
 * counters and the bank preview. Date buttons open a picker whose result goes through setStart or
 * setEnd. submit checks the fields with pointrules, shows an error under each bad field, checks
 * the dates, then hands an EventDraft to the bloc. The bloc's stateChanged, created and notice
 * signals swap the button label for a spinner, close the page with the new Event, or show dialogs
 * and bars.
 */
#include "presentation/pages/point/event_create_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point/event_create_bloc.h"
#include "presentation/bloc/point/point_rules.h"
#include "presentation/pages/point/event_date_time_dialog.h"
#include "presentation/pages/point/point_details_parts.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QDateTime>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QTextCursor>
#include <QVBoxLayout>

namespace moxil {

using namespace pointparts;

namespace {

constexpr int kTitleMax = 100;
constexpr int kDescriptionMax = 500;

// DateTime travels as epoch milliseconds. The picker works in local wall time, so conversion goes
// through QDateTime's local zone, and anything finer than a millisecond is dropped.
QDateTime toLocal(const DateTime &at)
{
    return QDateTime::fromMSecsSinceEpoch(at.toMillis()).toLocalTime();
}

DateTime fromLocal(const QDateTime &at)
{
    return DateTime::fromMillis(at.toMSecsSinceEpoch(), false);
}

// Error labels start empty and hidden. showFieldError fills and shows them only after a submit
// finds a problem.
QLabel *errorLabel(const QString &objectName, QWidget *parent)
{
    QLabel *label = text(QString(), 12, parent, AppTheme::current().error);
    label->setObjectName(objectName);
    label->hide();
    return label;
}

QLineEdit *numberField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    // Digits only; nine of them keep reward x participants far from overflowing.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), field));
    // This is only a hint for on-screen keyboards. The validator is what actually rejects
    // non-digits.
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    return field;
}

} // namespace

// The bloc gets its own data source and HTTP client. It is parented to the page, so Qt deletes it
// together with the page.
EventCreatePage::EventCreatePage(std::int64_t pointId, const QString &pointName, QWidget *parent)
    : QWidget(parent)
    , m_pointId(pointId)
    , m_pointName(pointName)
    , m_bloc(new EventCreateBloc(std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the event creation page"))), this))
{
    setObjectName(QStringLiteral("eventCreatePage"));
    setAttribute(Qt::WA_StyledBackground);
    const ColorScheme &scheme = AppTheme::current();
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("eventCreate"), this);
    outer->addWidget(m_bar);
    auto *scroll = new QScrollArea(this);
    // The form tracks the viewport width, and horizontal scrolling is off, so wide content has to
    // fit or wrap rather than scroll sideways.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll, 1);
    auto *form = new QWidget(scroll);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);
    scroll->setWidget(form);

    // Banner with the point's name.
    auto *banner = new QFrame(form);
    banner->setObjectName(QStringLiteral("eventPointBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#eventPointBanner { background: %1; border-radius: 10px; }")
                              .arg(scheme.primaryContainer.name()));
    auto *bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 12, 12, 12);
    bannerRow->addWidget(icon(QStringLiteral("place"), scheme.primary, 20, banner));
    m_banner = text(pointName, 14, banner, scheme.onPrimaryContainer, 600);
    bannerRow->addWidget(m_banner, 1);
    column->addWidget(banner);
    column->addSpacing(8);

    m_titleLabel = text(QString(), 12, form, grey(600));
    column->addWidget(m_titleLabel);
    m_title = new QLineEdit(form);
    m_title->setObjectName(QStringLiteral("eventTitleField"));
    m_title->setMaxLength(kTitleMax);
    column->addWidget(m_title);
    auto *titleFooter = new QHBoxLayout;
    m_titleError = errorLabel(QStringLiteral("eventTitleError"), form);
    titleFooter->addWidget(m_titleError, 1);
    m_titleCounter = text(QString(), 11, form, grey(500));
    m_titleCounter->setWordWrap(false);
    titleFooter->addWidget(m_titleCounter, 0, Qt::AlignTop);
    column->addLayout(titleFooter);

    m_descriptionLabel = text(QString(), 12, form, grey(600));
    column->addWidget(m_descriptionLabel);
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("eventDescriptionField"));
    m_description->setTabChangesFocus(true);
    // The box is fixed at three text lines plus 24 px of padding. Longer descriptions scroll
    // inside it instead of growing the form.
    m_description->setFixedHeight(m_description->fontMetrics().lineSpacing() * 3 + 24);
    column->addWidget(m_description);
    m_descriptionCounter = text(QString(), 11, form, grey(500));
    m_descriptionCounter->setAlignment(Qt::AlignTrailing);
    column->addWidget(m_descriptionCounter);

    m_periodHeading = text(QString(), 15, form, {}, 500);
    column->addWidget(m_periodHeading);
    auto *dates = new QHBoxLayout;
    dates->setSpacing(8);
    m_startButton = button(QStringLiteral("eventStartButton"), QString(), QString(), QStringLiteral("outlined"), form);
    m_startButton->setIcon(materialIcon(QStringLiteral("play_arrow"), &ColorScheme::primary, 18));
    // An Ignored horizontal policy with stretch 1 on both buttons splits the row evenly, even when
    // one formatted date is wider than half the row.
    m_startButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_startButton, &QPushButton::clicked, this, [this] { pickDateTime(true); });
    dates->addWidget(m_startButton, 1);
    m_endButton = button(QStringLiteral("eventEndButton"), QString(), QString(), QStringLiteral("outlined"), form);
    m_endButton->setIcon(materialIcon(QStringLiteral("stop"), &ColorScheme::primary, 18));
    m_endButton->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    connect(m_endButton, &QPushButton::clicked, this, [this] { pickDateTime(false); });
    dates->addWidget(m_endButton, 1);
    column->addLayout(dates);
    column->addSpacing(8);

    auto *numbers = new QHBoxLayout;
    numbers->setSpacing(8);
    auto *rewardColumn = new QVBoxLayout;
    m_rewardLabel = text(QString(), 12, form, grey(600));
    rewardColumn->addWidget(m_rewardLabel);
    m_reward = numberField(QStringLiteral("eventRewardField"), form);
    // The reward starts at "0" while the participant field starts empty.
    m_reward->setText(QStringLiteral("0"));
    auto *rewardRow = new QHBoxLayout;
    rewardRow->addWidget(m_reward, 1);
    rewardRow->addWidget(text(QStringLiteral("🌕"), 16, form));
    rewardColumn->addLayout(rewardRow);
    m_rewardError = errorLabel(QStringLiteral("eventRewardError"), form);
    rewardColumn->addWidget(m_rewardError);
    rewardColumn->addStretch(1);
    numbers->addLayout(rewardColumn, 1);
    auto *maxColumn = new QVBoxLayout;
    m_maxLabel = text(QString(), 12, form, grey(600));
    maxColumn->addWidget(m_maxLabel);
    m_max = numberField(QStringLiteral("eventMaxField"), form);
    maxColumn->addWidget(m_max);
    m_maxError = errorLabel(QStringLiteral("eventMaxError"), form);
    maxColumn->addWidget(m_maxError);
    maxColumn->addStretch(1);
    numbers->addLayout(maxColumn, 1);
    column->addLayout(numbers);

    m_bankBox = new QFrame(form);
    m_bankBox->setObjectName(QStringLiteral("eventBankPreview"));
    m_bankBox->setStyleSheet(QStringLiteral("QFrame#eventBankPreview { background: %1; border-radius: 10px; }")
                                 .arg(scheme.secondaryContainer.name()));
    auto *bankRow = new QHBoxLayout(m_bankBox);
    bankRow->setContentsMargins(12, 12, 12, 12);
    bankRow->addWidget(icon(QStringLiteral("account_balance_wallet"), scheme.onSecondaryContainer, 20, m_bankBox));
    m_bankText = text(QString(), 14, m_bankBox, scheme.onSecondaryContainer);
    m_bankText->setObjectName(QStringLiteral("eventBankText"));
    bankRow->addWidget(m_bankText, 1);
    column->addWidget(m_bankBox);
    column->addSpacing(8);

    m_create = new QPushButton(form);
    m_create->setObjectName(QStringLiteral("eventCreateButton"));
    // The spinner is a child of the button, so the position computed on each state change is in
    // button coordinates.
    m_createProgress = new ProgressIndicator(m_create, 18, 2.5);
    m_createProgress->followParentText(); // the button's label colour, as the button shows it now
    m_createProgress->hide();
    connect(m_create, &QPushButton::clicked, this, &EventCreatePage::submit);
    column->addWidget(m_create);
    column->addStretch(1);

    // setMaxLength already caps the title, so only the counter needs refreshing. The description
    // has no built-in cap, which is why it gets the trimming handler below.
    connect(m_title, &QLineEdit::textChanged, this, &EventCreatePage::updateDerived);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        // The description is cut at its limit as it is typed or pasted.
        const QString typed = m_description->toPlainText();
        if (typed.size() > kDescriptionMax) {
            QTextCursor cursor = m_description->textCursor();
            // setPlainText fires textChanged again, re-entering this handler. For a 520-character
            // paste, the inner call sees exactly 500 and only runs updateDerived; the outer call
            // then finishes and runs updateDerived once more.
            m_description->setPlainText(typed.left(kDescriptionMax));
            // Replacing the text moves the cursor to the start, so it is put at the end of the
            // kept text. Wherever the user was editing is lost.
            cursor.setPosition(kDescriptionMax);
            m_description->setTextCursor(cursor);
        }
        updateDerived();
    });
    connect(m_reward, &QLineEdit::textChanged, this, &EventCreatePage::updateDerived);
    connect(m_max, &QLineEdit::textChanged, this, &EventCreatePage::updateDerived);
    connect(m_bloc, &EventCreateBloc::stateChanged, this, [this] {
        // While submitting, the button is disabled and its label is blanked so that only the
        // spinner shows. The spinner is re-centred each time because the button may have been
        // resized; for example, a 200x40 button with a 20x20 spinner puts it at (90, 10).
        const bool busy = m_bloc->state().submitting;
        m_create->setEnabled(!busy);
        m_create->setText(busy ? QString() : AppLocalizations::of().eventCreateButton());
        m_createProgress->move(
            (m_create->width() - m_createProgress->width()) / 2, (m_create->height() - m_createProgress->height()) / 2);
        m_createProgress->setVisible(busy);
    });
    connect(m_bloc, &EventCreateBloc::created, this, [this](const moxil::Event &event) {
        // The bar is attached to the window rather than the page, because the page is being closed
        // with the Event as its result.
        showTransientBar(window(), AppLocalizations::of().eventCreated(), { TransientBarKind::Success });
        closePointPage(this, QVariant::fromValue(event));
    });
    connect(m_bloc, &EventCreateBloc::notice, this, [this](const PointNotice &notice) {
        // Insufficient funds and an unverified email each get their own dialog. Any other notice
        // shows its text in an error bar on the page.
        if (notice.kind == PointNotice::Kind::InsufficientFunds)
            showInsufficientFundsDialog(this);
        else if (notice.kind == PointNotice::Kind::EmailNotVerified)
            showEmailNotVerifiedDialog(this);
        else
            showTransientBar(this, notice.text, { TransientBarKind::Error });
    });
    retranslate();
    updateDerived();
}

EventCreatePage::~EventCreatePage()
{
    // The bloc is closed explicitly here, before QObject child deletion destroys it along with the
    // page.
    m_bloc->close();
}

void EventCreatePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showPointPageBackStep(this, m_bar);
}

void EventCreatePage::changeEvent(QEvent *event)
{
    // Texts are rebuilt on LanguageChange before the base class handles the event.
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

void EventCreatePage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_bar->setTitle(l10n.createEvent());
    m_titleLabel->setText(l10n.eventTitleLabel());
    m_title->setPlaceholderText(l10n.eventTitleHint());
    m_descriptionLabel->setText(l10n.eventDescriptionLabel());
    m_description->setPlaceholderText(l10n.eventDescriptionHint());
    m_periodHeading->setText(l10n.eventDateRange());
    m_rewardLabel->setText(l10n.eventRewardLabel());
    m_maxLabel->setText(l10n.eventMaxParticipants());
    // During a submission the label stays blank for the spinner. stateChanged puts the localized
    // label back when busy ends.
    if (!m_bloc->state().submitting)
        m_create->setText(l10n.eventCreateButton());
    updateDateButtons();
    updateDerived();
}

void EventCreatePage::updateDerived()
{
    // Counts are in UTF-16 code units, the same unit used by setMaxLength and the description
    // trim. For example, "abc" shows "3/100".
    m_titleCounter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(kTitleMax));
    m_descriptionCounter->setText(
        QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(kDescriptionMax));
    // Whether the preview appears, and the total it shows, are both decided by pointrules from the
    // raw field texts. The box is hidden, not just emptied, when there is no preview.
    const bool preview = pointrules::showsBankPreview(m_reward->text(), m_max->text());
    m_bankBox->setVisible(preview);
    if (preview)
        m_bankText->setText(
            AppLocalizations::of().eventBankPreview(pointrules::totalBank(m_reward->text(), m_max->text())));
}

void EventCreatePage::updateDateButtons()
{
    const AppLocalizations l10n = AppLocalizations::of();
    // An unset date shows the localized placeholder instead of a formatted value.
    m_startButton->setText(m_start ? pointrules::formatDateTime(*m_start) : l10n.eventStartDate());
    m_endButton->setText(m_end ? pointrules::formatDateTime(*m_end) : l10n.eventEndDate());
}

void EventCreatePage::setStart(const DateTime &start)
{
    m_start = start;
    // The end is recomputed from the new start, so both buttons are refreshed rather than only the
    // start.
    m_end = pointrules::endAfterNewStart(start, m_end);
    updateDateButtons();
}

void EventCreatePage::setEnd(const DateTime &end)
{
    m_end = end;
    updateDateButtons();
}

void EventCreatePage::pickDateTime(bool isStart)
{
    const DateTime now = DateTime::now();
    const DateTime initial
        = isStart ? pointrules::initialStart(m_start, now) : pointrules::initialEnd(m_start, m_end, now);
    const QDate today = QDate::currentDate();
    // 31,536,000 seconds is 365 days, so the selectable range runs from today's local date to the
    // local date 365 days from now. Across a leap day, that range ends one calendar day short of
    // the same date next year.
    const QDate last = toLocal(DateTime::fromMicros(now.micros() + 31'536'000LL * 1'000'000, false)).date();
    const AppLocalizations l10n = AppLocalizations::of();
    // The dialog's callback can run after the page has been deleted. The QPointer is null by then,
    // and the pick is dropped.
    QPointer<EventCreatePage> guard(this);
    showEventDateTimeDialog(this, isStart ? l10n.eventStartDate() : l10n.eventEndDate(), toLocal(initial), today, last,
        [guard, isStart](const QDateTime &picked) {
            if (!guard)
                return;
            if (isStart)
                guard->setStart(fromLocal(picked));
            else
                guard->setEnd(fromLocal(picked));
        });
}

bool EventCreatePage::showFieldError(QWidget *field, QLabel *message, const QString &errorText)
{
    message->setText(errorText);
    message->setVisible(!errorText.isEmpty());
    // The "error" dynamic property feeds a stylesheet selector. Qt does not re-evaluate property
    // selectors on its own, so the widget is unpolished and repolished to restyle it.
    field->setProperty("error", !errorText.isEmpty());
    field->style()->unpolish(field);
    field->style()->polish(field);
    return errorText.isEmpty();
}

void EventCreatePage::submit()
{
    // Repeated presses during a submission do nothing, even if the button was not yet disabled.
    if (m_bloc->state().submitting)
        return;
    m_validated = true;
    const AppLocalizations l10n = AppLocalizations::of();
    const auto titleProblem = pointrules::validateTitle(m_title->text());
    const auto rewardProblem = pointrules::validateReward(m_reward->text());
    const auto maxProblem = pointrules::validateMaxParticipants(m_max->text());
    bool valid = showFieldError(
        m_title, m_titleError, titleProblem == pointrules::FieldError::None ? QString() : l10n.eventTitleRequired());
    // &= is used instead of && so that every field is checked and all errors appear at once,
    // rather than stopping at the first bad field.
    valid &= showFieldError(
        m_reward, m_rewardError, rewardProblem == pointrules::FieldError::None ? QString() : l10n.eventRewardInvalid());
    QString maxText;
    // The participant count has two distinct messages: one for exceeding the limit and one for a
    // missing value.
    if (maxProblem == pointrules::FieldError::MaxLimit)
        maxText = l10n.eventMaxParticipantsLimit();
    else if (maxProblem == pointrules::FieldError::MaxRequired)
        maxText = l10n.eventMaxParticipantsRequired();
    valid &= showFieldError(m_max, m_maxError, maxText);
    if (!valid)
        return;
    // The dates are checked only once every field passes. A date problem appears in a transient
    // bar rather than under a field, and only one problem is reported at a time.
    switch (pointrules::checkEventDates(m_start, m_end, DateTime::now())) {
    case pointrules::DateProblem::Missing:
        showTransientBar(this, l10n.eventSelectDates());
        return;
    case pointrules::DateProblem::EndBeforeStart:
        showTransientBar(this, l10n.eventEndBeforeStart());
        return;
    case pointrules::DateProblem::EndInPast:
        showTransientBar(this, l10n.eventEndInPast());
        return;
    case pointrules::DateProblem::None:
        break;
    }
    EventDraft draft;
    draft.pointId = m_pointId;
    draft.title = m_title->text();
    draft.description = m_description->toPlainText();
    // The fields passed validation above. The 0 fallback applies only if readInteger still yields
    // nothing.
    draft.rewardPerParticipant = pointrules::readInteger(m_reward->text()).value_or(0);
    draft.maxParticipants = pointrules::readInteger(m_max->text()).value_or(0);
    draft.startsAt = *m_start;
    draft.endsAt = *m_end;
    // The outcome arrives asynchronously through the stateChanged, created and notice connections
    // made in the constructor. The fields are not touched here, so a refusal leaves them as typed.
    m_bloc->submit(draft);
}

} // namespace moxil
