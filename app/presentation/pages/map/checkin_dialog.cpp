/*
 * Builds and runs the map's check-in dialog, a card whose widgets are all redrawn by render() from
 * a few state fields: the selected chat, count loading, submitting, the daily count and limit, and
 * the error text. Each step changes those fields and then calls render(). The constructor starts
 * _loadDailyCount() without awaiting it, and the submit button starts _submit(), which calls the
 * usecase and turns a failure into an error line or a follow-up dialog. showCheckinDialog() puts
 * the dialog into a centred ModalOverlay, ties the overlay's closing and dismissibility to the
 * dialog's signals, and awaits the first finished() result through a DialogAnswer.
 */
#include "presentation/pages/map/checkin_dialog.h"

#include "core/di/service_locator.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "domain/entities/square_grid.h"
#include "domain/usecases/checkin_usecase.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/dialog_answer.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/progress_indicator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

Q_LOGGING_CATEGORY(checkinLog, "moxil.map.checkin", QtInfoMsg)

const QColor kUsageFree(0x4C, 0xAF, 0x50);
const QColor kUsagePaid(0xFF, 0x98, 0x00);
const QColor kErrorRed(0xF4, 0x43, 0x36);

// Uses the current localizations when there are any, else a default-built AppLocalizations, so
// text can be produced either way.
AppLocalizations strings()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Builds a style sheet rule from QColor::name(), which gives the "#rrggbb" form.
QString colored(const QColor &color)
{
    return QStringLiteral("color: %1;").arg(color.name());
}

} // namespace

// An HttpError whose JSON body is an object gives its "error" member: a string as is, and any
// other JSON value as its dump text (the number 5 becomes "5"). When "error" is missing or null,
// the HTTP error's own message is used. An HttpError whose body is not an object falls through to
// the two cases below.
QString _extractErrorMessage(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        const nlohmann::json &body = http->body();
        if (body.is_object()) {
            const auto found = body.find("error");
            if (found == body.end() || found->is_null())
                return http->message();
            return found->is_string() ? QString::fromStdString(found->get<std::string>())
                                      : QString::fromStdString(found->dump());
        }
    }
    // Then any MoxilError's message; every other exception gives its what() text, read as UTF-8.
    if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error))
        return moxilError->message();
    return QString::fromUtf8(error.what());
}

_CheckinDialog::_CheckinDialog(QWidget *pageContext, QList<Chat> chats, double latitude, double longitude,
    std::shared_ptr<CheckinUsecase> usecase, QWidget *parent)
    : QWidget(parent)
    , m_pageContext(pageContext)
    , m_chats(std::move(chats))
    , m_latitude(latitude)
    , m_longitude(longitude)
    , m_usecase(std::move(usecase))
{
    setObjectName(QStringLiteral("checkinDialog"));
    // The overlay keeps 40 px from the window's sides: at the window's smallest width (360) that leaves 280.
    setMinimumWidth(280);
    // Read once for the fixed texts built here; render() fetches the strings again each time it
    // runs.
    const AppLocalizations l10n = strings();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);

    auto *title = new QLabel(l10n.checkinDialogTitle(), this);
    title->setObjectName(QStringLiteral("dialogTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    layout->addWidget(title);

    QString squareText;
    try {
        // squareCentre may throw for a position off the grid. The label then shows "?" for both
        // coordinates and a warning is logged instead of the dialog failing. Coordinates are
        // printed with three decimals, so 52.52049 becomes "52.520".
        const GeoPoint centre = squaregrid::squareCentre({ m_latitude, m_longitude });
        squareText = l10n.checkinSquareLabel(
            QString::number(centre.latitude, 'f', 3), QString::number(centre.longitude, 'f', 3));
    } catch (const std::exception &error) {
        qCWarning(checkinLog).noquote() << "position off the grid:" << error.what();
        squareText = l10n.checkinSquareLabel(QStringLiteral("?"), QStringLiteral("?"));
    }
    auto *square = new QLabel(squareText, this);
    square->setObjectName(QStringLiteral("checkinSquare"));
    layout->addWidget(square);

    // Shown only while the daily count loads; render() swaps it with m_usage.
    m_countProgress = new ProgressIndicator(this, 20, 2.5);
    m_countProgress->setObjectName(QStringLiteral("checkinCountProgress"));
    layout->addWidget(m_countProgress, 0, Qt::AlignLeft);
    m_usage = new QLabel(this);
    m_usage->setObjectName(QStringLiteral("checkinUsage"));
    layout->addWidget(m_usage);
    m_paidWarning = new QLabel(l10n.checkinPaidWarning(), this);
    m_paidWarning->setObjectName(QStringLiteral("checkinPaidWarning"));
    m_paidWarning->setWordWrap(true);
    m_paidWarning->setStyleSheet(colored(kUsagePaid));
    layout->addWidget(m_paidWarning);

    // With one chat, a fixed name row is shown and m_selected stays 0. With several, a combo box
    // sets m_selected. With none, neither is built, selectedChat() returns null and submit stays
    // disabled.
    if (m_chats.size() == 1) {
        auto *row = new QHBoxLayout();
        auto *icon = new QLabel(this);
        icon->setPixmap(
            materialPixmap(QStringLiteral("chat"), palette().color(QPalette::WindowText), 20, devicePixelRatioF()));
        row->addWidget(icon);
        auto *name = new QLabel(m_chats.first().name, this);
        name->setObjectName(QStringLiteral("checkinChatName"));
        // Plain text shows a chat name with markup characters literally. The Ignored horizontal
        // policy lets a long name shrink with the row instead of widening the dialog.
        name->setTextFormat(Qt::PlainText);
        name->setStyleSheet(QStringLiteral("font-weight: bold;"));
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(name, 1);
        layout->addLayout(row);
    } else if (m_chats.size() > 1) {
        auto *label = new QLabel(l10n.checkinSelectChat(), this);
        label->setObjectName(QStringLiteral("checkinSelectLabel"));
        layout->addWidget(label);
        m_chatSelect = new QComboBox(this);
        m_chatSelect->setObjectName(QStringLiteral("checkinChatSelect"));
        for (const Chat &chat : std::as_const(m_chats))
            m_chatSelect->addItem(chat.name);
        m_chatSelect->setCurrentIndex(0);
        // Items are added in m_chats order, so the combo index is an index into m_chats; -1 from a
        // cleared combo makes selectedChat() null.
        connect(m_chatSelect, &QComboBox::currentIndexChanged, this, [this](int index) {
            m_selected = index;
            render();
        });
        layout->addWidget(m_chatSelect);
    }

    m_notifyBox = new QCheckBox(l10n.checkinNotifyChat(), this);
    m_notifyBox->setObjectName(QStringLiteral("checkinNotify"));
    m_notifyBox->setChecked(m_notify);
    // Only stored here; _submit() reads it when it sends the request.
    connect(m_notifyBox, &QCheckBox::toggled, this, [this](bool checked) { m_notify = checked; });
    layout->addWidget(m_notifyBox);

    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("checkinErrorText"));
    m_errorLine->setWordWrap(true);
    // Server-sent failure text is shown literally, never as rich text.
    m_errorLine->setTextFormat(Qt::PlainText);
    m_errorLine->setStyleSheet(colored(kErrorRed));
    layout->addWidget(m_errorLine);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    m_cancel = new QPushButton(l10n.cancel(), this);
    m_cancel->setObjectName(QStringLiteral("checkinCancel"));
    m_cancel->setProperty("variant", QStringLiteral("text"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { finish(false); });
    buttons->addWidget(m_cancel);
    m_submit = new QPushButton(l10n.checkinButton(), this);
    m_submit->setObjectName(QStringLiteral("checkinSubmit"));
    m_submit->setDefault(true); // Enter
    m_submit->setMinimumWidth(110);
    // The spinner sits inside the submit button, and render() clears the button text while it
    // shows, so the button keeps its width during the request.
    auto *submitLayout = new QHBoxLayout(m_submit);
    submitLayout->setContentsMargins(0, 0, 0, 0);
    m_submitSpinner = new ProgressIndicator(m_submit, 18, 2);
    m_submitSpinner->setObjectName(QStringLiteral("checkinSubmitSpinner"));
    m_submitSpinner->followParentText(); // the disabled button's content colour while the check-in runs
    submitLayout->addWidget(m_submitSpinner, 0, Qt::AlignCenter);
    // Ignores clicks while a request runs or with no chat selected; render() also disables the
    // button in those states. The coroutine is started without being awaited.
    connect(m_submit, &QPushButton::clicked, this, [this] {
        if (!m_submitting && selectedChat())
            startDetached(_submit(), QStringLiteral("Check-in failed"));
    });
    buttons->addWidget(m_submit);
    layout->addSpacing(4);
    layout->addLayout(buttons);

    render();
    startDetached(_loadDailyCount(), QStringLiteral("Daily check-in count failed"));
}

const Chat *_CheckinDialog::selectedChat() const
{
    // The bounds check turns an empty list or a combo index of -1 into null instead of an invalid
    // access.
    return m_selected >= 0 && m_selected < m_chats.size() ? &m_chats.at(m_selected) : nullptr;
}

void _CheckinDialog::finish(bool result)
{
    // The flag makes finished() fire at most once, so cancel, an overlay close and a finished
    // request cannot report twice; after finish(true), a later finish(false) is ignored.
    if (m_finished)
        return;
    m_finished = true;
    emit finished(result);
}

void _CheckinDialog::render()
{
    // submittingChanged is emitted only when m_submitting differs from the value last reported, so
    // repeated render() calls do not resend it; the overlay uses it to block dismissal.
    if (m_shownSubmitting != m_submitting) {
        m_shownSubmitting = m_submitting;
        emit submittingChanged(m_submitting);
    }
    const AppLocalizations l10n = strings();
    m_countProgress->setVisible(m_countLoading);
    // With the start values 0 and 5 the count is not exhausted. A count of 7 with a limit of 5
    // shows "5 of 5" (std::min caps it) in the paid colour, plus the warning, which stays hidden
    // while loading.
    const bool exhausted = m_dailyCount >= m_dailyLimit;
    m_usage->setVisible(!m_countLoading);
    m_usage->setText(l10n.checkinDailyUsage(std::min(m_dailyCount, m_dailyLimit), m_dailyLimit));
    m_usage->setStyleSheet(colored(exhausted ? kUsagePaid : kUsageFree));
    m_paidWarning->setVisible(!m_countLoading && exhausted);
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setText(m_error ? l10n.checkinError(*m_error) : QString());
    m_cancel->setEnabled(!m_submitting);
    m_submit->setEnabled(!m_submitting && selectedChat());
    m_submit->setText(m_submitting ? QString() : l10n.checkinButton());
    m_submitSpinner->setVisible(m_submitting);
    if (m_chatSelect)
        m_chatSelect->setEnabled(!m_submitting);
}

QCoro::Task<void> _CheckinDialog::_loadDailyCount()
{
    // The dialog can be deleted while the request awaits, and the QPointer detects that. The
    // usecase is copied into the coroutine frame so it stays alive either way.
    QPointer<_CheckinDialog> self(this);
    std::shared_ptr<CheckinUsecase> usecase = m_usecase;
    std::optional<CheckinResult> result;
    try {
        result = co_await usecase->getDailyCheckinCount();
    } catch (const std::exception &error) {
        // The start values stay; the count is only a hint.
        qCInfo(checkinLog).noquote() << "daily count failed:" << error.what();
    }
    // After the await, members are touched only if the dialog still exists.
    if (!self)
        co_return;
    // On failure the start values (0 of 5) remain, but loading still ends.
    if (result) {
        m_dailyCount = result->dailyCount;
        m_dailyLimit = result->dailyFreeLimit;
    }
    m_countLoading = false;
    render();
}

QCoro::Task<void> _CheckinDialog::_submit()
{
    // `chat` points into m_chats, so its id is turned into decimal text before the first await and
    // the pointer is not used afterwards.
    const Chat *chat = selectedChat();
    if (!chat)
        co_return;
    QPointer<_CheckinDialog> self(this);
    const QString chatId = QString::number(chat->id);
    std::shared_ptr<CheckinUsecase> usecase = m_usecase;
    // State is set and rendered before the await so the buttons and chat selector are disabled,
    // and dismissal is blocked, for the whole request. Any earlier error is cleared.
    m_submitting = true;
    m_error.reset();
    render();

    std::optional<QString> failure;
    try {
        co_await usecase->performCheckin(chatId, m_notify, m_latitude, m_longitude);
    } catch (const std::exception &error) {
        // Only the failure's text is kept; the checks below sort refusals by that text.
        failure = _extractErrorMessage(error);
    }
    if (!self)
        co_return;
    // On success m_submitting is left true, because finish(true) ends the dialog.
    if (!failure) {
        finish(true);
        co_return;
    }
    // The page is copied to a local before finish(), so the follow-up dialog does not read the
    // dialog's members after it has ended. The page itself is checked because it may be gone too.
    const QPointer<QWidget> page = m_pageContext;
    // Refusals for missing funds and an unconfirmed e-mail end this dialog with false and open the
    // shared dialog on the page instead.
    if (isInsufficientFundsError(*failure)) {
        finish(false);
        if (page)
            showInsufficientFundsDialog(page);
        co_return;
    }
    if (isEmailNotVerifiedError(*failure)) {
        finish(false);
        if (page)
            showEmailNotVerifiedDialog(page);
        co_return;
    }
    // Any other refusal stays in the dialog: the error line shows it and submit is enabled again
    // for another try.
    m_error = *failure;
    m_submitting = false;
    render();
}

void _CheckinDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Window));
    // A rounded card of radius 28 in the palette's window colour, which showCheckinDialog copies
    // from the page.
    painter.drawRoundedRect(rect(), 28, 28);
}

QCoro::Task<bool> showCheckinDialog(QWidget *context, QList<Chat> chats, double latitude, double longitude)
{
    // With no context or no chats, nothing is shown and the result is false.
    if (!context || chats.isEmpty())
        co_return false;
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Centered);
    overlay->setInsets(40, 24);
    overlay->setMaxWidth(480);
    auto *dialog = new _CheckinDialog(context, std::move(chats), latitude, longitude, sl.get<CheckinUsecase>());
    // The dialog is built without a parent, so the page's palette is copied onto it explicitly.
    dialog->setPalette(context->palette());
    overlay->setContent(dialog);
    // The lambdas below check this guard before using the overlay.
    QPointer<ModalOverlay> guard(overlay);
    // Dismissed from outside (scrim, Escape): the same as cancel.
    QObject::connect(overlay, &ModalOverlay::closed, dialog, [dialog] { dialog->finish(false); });
    QObject::connect(dialog, &_CheckinDialog::submittingChanged, overlay,
        [guard](bool submitting) { guard->setDismissible(!submitting); });
    // The dialog's own ending closes the overlay.
    QObject::connect(dialog, &_CheckinDialog::finished, overlay, [guard] {
        // Dismisses only if the overlay is not already dismissed, since an outside close also
        // reaches here through closed, finish(false) and finished.
        if (guard && !guard->isDismissed())
            guard->dismiss();
    });
    // The answer lives in this coroutine's frame, so it outlives the dialog while the wait runs.
    auto answer = std::make_unique<DialogAnswer>();
    QObject::connect(dialog, &_CheckinDialog::finished, answer.get(), &DialogAnswer::answer);
    answer->answerWhenGone(dialog);
    overlay->open();
    // The result is the first finished() value, which is true only after a successful check-in.
    const bool result = co_await answer->wait();
    co_return result;
}

} // namespace moxil
