/*
 * Builds the participant's QR sheet and mirrors its QrTokenBloc. The constructor creates the bloc
 * for the event's id and lays out a drag handle, title, subtitle, a 200 px progress box, a 220 px
 * QR code with a countdown line, and a cancel button. It forwards the bloc's activated and failed
 * signals as the sheet's own, feeds socket frames to the bloc when a socket is given, and then
 * starts the bloc. render shows either the progress box or the code according to the bloc's state,
 * and the destructor closes the bloc.
 */
#include "presentation/pages/point/qr_sheet.h"

#include "data/datasources/socket/socket_data_source.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point/qr_token_bloc.h"
#include "presentation/pages/point/point_details_parts.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/qr/qr_code.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

QrSheet::QrSheet(std::shared_ptr<ApiDataSource> api, const Event &event, SocketDataSource *socket, QWidget *parent)
    : QWidget(parent)
    , m_bloc(new QrTokenBloc(event.id, std::move(api), {}, this))
{
    setObjectName(QStringLiteral("qrSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 32);
    layout->setSpacing(8);

    auto *handle = new QWidget(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #E0E0E0; border-radius: 2px;"));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addSpacing(12);

    m_title = pointparts::text(QString(), 22, this, {}, 700);
    m_title->setObjectName(QStringLiteral("qrSheetTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_title);
    m_subtitle = pointparts::text(QString(), 13, this, pointparts::grey(600));
    m_subtitle->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_subtitle);
    layout->addSpacing(8);

    m_progressBox = new QWidget(this);
    m_progressBox->setFixedHeight(200);
    auto *progressLayout = new QVBoxLayout(m_progressBox);
    m_progress = new ProgressIndicator(m_progressBox);
    m_progress->setObjectName(QStringLiteral("qrSheetProgress"));
    progressLayout->addWidget(m_progress, 0, Qt::AlignCenter);
    layout->addWidget(m_progressBox);

    m_code = new QrCodeWidget(this, 220);
    m_code->setObjectName(QStringLiteral("qrSheetCode"));
    layout->addWidget(m_code, 0, Qt::AlignHCenter);
    m_countdown = pointparts::text(QString(), 13, this);
    m_countdown->setObjectName(QStringLiteral("qrSheetCountdown"));
    m_countdown->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_countdown);
    layout->addSpacing(8);

    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("qrSheetCancel"));
    m_cancel->setProperty("variant", QStringLiteral("outlined"));
    // Cancel only emits closeRequested; whoever shows the sheet does the closing.
    connect(m_cancel, &QPushButton::clicked, this, &QrSheet::closeRequested);
    layout->addWidget(m_cancel);

    connect(m_bloc, &QrTokenBloc::stateChanged, this, &QrSheet::render);
    connect(m_bloc, &QrTokenBloc::activated, this, &QrSheet::activated);
    connect(m_bloc, &QrTokenBloc::failed, this, &QrSheet::failed);
    if (socket)
        connect(socket, &SocketDataSource::events, m_bloc, &QrTokenBloc::onSocketFrame);
    retranslate();
    render();
    // The bloc is started only after every connection and the first render, so its first state
    // change reaches render.
    m_bloc->start();
}

QrSheet::~QrSheet()
{
    // The bloc is closed while the sheet is still whole; being a child, the bloc is deleted with
    // the sheet afterwards.
    m_bloc->close();
}

void QrSheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // render runs too, because the countdown text comes from the current translations.
        render();
    }
    QWidget::changeEvent(event);
}

void QrSheet::paintEvent(QPaintEvent *)
{
    // A sheet with its top corners rounded.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The rectangle reaches 28 px below the widget, so the bottom corners' rounding falls outside
    // it and only the top two corners show rounded.
    path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 28), 28, 28);
    painter.fillPath(path, palette().color(QPalette::Window));
}

void QrSheet::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_title->setText(l10n.eventQRTitle());
    m_subtitle->setText(l10n.eventQRSubtitle());
    m_cancel->setText(l10n.cancel());
}

void QrSheet::render()
{
    const QrTokenState &state = m_bloc->state();
    // The progress box shows while loading; the code and countdown show only when not loading and
    // a token exists. A token present during loading is still set into the hidden code widget.
    m_progressBox->setVisible(state.loading);
    const bool showsCode = !state.loading && state.token.has_value();
    m_code->setVisible(showsCode);
    m_countdown->setVisible(showsCode);
    if (state.token)
        m_code->setText(*state.token);
    const AppLocalizations l10n = AppLocalizations::of();
    // Below one second the line reads as refreshing; otherwise it shows the count, e.g. 25 gives
    // the refresh-in text with 25.
    m_countdown->setText(state.secondsLeft < 1 ? l10n.eventQRRefreshing() : l10n.eventQRRefreshIn(state.secondsLeft));
    // At 10 seconds or fewer the countdown turns red and its "urgent" property becomes true: 11 is
    // grey, 10 is red.
    const QColor colour = state.secondsLeft > 10 ? pointparts::grey(600) : QColor(0xE5, 0x39, 0x35);
    m_countdown->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    m_countdown->setProperty("urgent", state.secondsLeft <= 10);
}

} // namespace moxil
