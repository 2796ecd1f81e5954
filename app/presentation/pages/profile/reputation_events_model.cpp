/*
 * Turns a JSON array of reputation events into rows and shows them in a list view through a
 * delegate that paints each row by hand. The model always has a row 0 reserved for a header widget
 * and, when there are no events, one placeholder row, so event i sits at model row i + 1. The
 * delegate sizes row 0 from the header widget's size hint, re-announces that size when the header
 * lays out again and paints nothing there. Labels, times and colours are computed at paint time
 * from the current catalogue and theme.
 */
#include "presentation/pages/profile/reputation_events_model.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/bidi_text.h"
#include "generated/l10n/app_localizations.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <nlohmann/json.hpp>

#include <cmath>

namespace moxil {

namespace {
const QColor kGreen(0x43, 0xA0, 0x47);
const QColor kRed(0xE5, 0x39, 0x35);

// Falls back to a default-built catalogue when none is available.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// A missing key or a value that is not a string gives an empty string.
QString textOf(const nlohmann::json &event, const char *key)
{
    const auto found = event.find(key);
    return found != event.end() && found->is_string() ? QString::fromStdString(found->get<std::string>()) : QString();
}
} // namespace

QString reputationEventLabel(const QString &type, const AppLocalizations &t)
{
    using Text = QString (AppLocalizations::*)() const;
    static const QHash<QString, Text> labels = {
        { QStringLiteral("checkin"), &AppLocalizations::repEventCheckin },
        { QStringLiteral("invite_accepted"), &AppLocalizations::repEventInviteAccepted },
        { QStringLiteral("reaction_positive"), &AppLocalizations::repEventReactionPositive },
        { QStringLiteral("reaction_negative"), &AppLocalizations::repEventReactionNegative },
        { QStringLiteral("report_approved"), &AppLocalizations::repEventReportApproved },
        { QStringLiteral("mod_deleted"), &AppLocalizations::repEventModDeleted },
        { QStringLiteral("hate_speech"), &AppLocalizations::repEventHateSpeech },
        { QStringLiteral("spam_repeat"), &AppLocalizations::repEventSpamRepeat },
        { QStringLiteral("report_confirmed"), &AppLocalizations::repEventReportConfirmed },
    };
    const auto found = labels.constFind(type);
    // An unknown event type is shown as its raw type string.
    return found == labels.constEnd() ? type : (t.*found.value())();
}

QString reputationEventTitle(const ReputationEventRow &row, const AppLocalizations &t)
{
    const QString label = reputationEventLabel(row.type, t);
    // With a chat name the label is followed by a space and the name in double quotes, e.g. label,
    // space, "Cafe"; without one it is the label alone.
    return row.chatName.isEmpty() ? label : label + QStringLiteral(" \"") + row.chatName + QLatin1Char('"');
}

QString reputationEventTime(const QString &createdAt)
{
    if (createdAt.isEmpty())
        return QString();
    // Only ISO 8601 text, with or without milliseconds, parses; anything else gives an empty time,
    // and the delegate then centres the title alone.
    const QDateTime at = QDateTime::fromString(createdAt, Qt::ISODateWithMs);
    return at.isValid() ? at.toLocalTime().toString(QStringLiteral("HH:mm, dd.MM.yy")) : QString();
}

QString reputationEventPoints(int points, const AppLocalizations &t)
{
    return t.reputationPointsShort(signedNumber(points));
}

QList<ReputationEventRow> reputationEventRows(const nlohmann::json &events)
{
    QList<ReputationEventRow> rows;
    if (!events.is_array())
        return rows;
    // Sized for every array entry, including non-objects that the loop skips.
    rows.reserve(qsizetype(events.size()));
    // Years of history repeat a handful of types and chat names: each is converted once and shared.
    QHash<QByteArray, QString> seen;
    // The lookup key wraps the JSON string's bytes without copying; only a new string is stored,
    // with a deep copy of its bytes as the key, because the wrapped bytes belong to the JSON
    // value.
    const auto shared = [&seen](const nlohmann::json &event, const char *key) {
        const auto found = event.find(key);
        if (found == event.end() || !found->is_string())
            return QString();
        const std::string &text = found->get_ref<const std::string &>();
        const QByteArray raw = QByteArray::fromRawData(text.data(), qsizetype(text.size()));
        const auto known = seen.constFind(raw);
        if (known != seen.constEnd())
            return known.value();
        const QString converted = QString::fromStdString(text);
        seen.insert(QByteArray(text.data(), qsizetype(text.size())), converted);
        return converted;
    };
    for (const nlohmann::json &event : events) {
        if (!event.is_object())
            continue;
        ReputationEventRow row;
        const auto points = event.find("points");
        // Any JSON number is read as a double and truncated toward zero: 2.9 gives 2 and -2.9
        // gives -2; a missing or non-numeric value leaves the row's default.
        if (points != event.end() && points->is_number())
            row.points = int(std::trunc(points->get<double>()));
        row.type = shared(event, "event_type");
        row.chatName = shared(event, "chat_name");
        row.createdAt = textOf(event, "created_at");
        rows.append(std::move(row));
    }
    return rows;
}

ReputationEventsModel::ReputationEventsModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void ReputationEventsModel::setEvents(QList<ReputationEventRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int ReputationEventsModel::rowCount(const QModelIndex &parent) const
{
    // One header row plus at least one more: 0 events give 2 rows (header, placeholder), 3 events
    // give 4.
    return parent.isValid() ? 0 : 1 + std::max<int>(1, int(m_rows.size()));
}

QVariant ReputationEventsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Row 0 is always the header; any other row is the placeholder when the list is empty, else an
    // event.
    const Kind kind = index.row() == 0 ? HeaderRow : m_rows.isEmpty() ? EmptyRow : EventRow;
    if (role == KindRole)
        return kind;
    if (role == Qt::DisplayRole && kind == EventRow) {
        const ReputationEventRow &row = m_rows.at(index.row() - 1);
        return reputationEventTitle(row, texts());
    }
    return {};
}

ReputationEventDelegate::ReputationEventDelegate(const ReputationEventsModel *model, QWidget *header, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_header(header)
{
    if (m_header)
        m_header->installEventFilter(this);
}

bool ReputationEventDelegate::eventFilter(QObject *watched, QEvent *event)
{
    // When the header widget lays out again, row 0's size is asked for anew so the view follows
    // the header's new height.
    if (watched == m_header && event->type() == QEvent::LayoutRequest && m_model->rowCount() > 0)
        emit sizeHintChanged(m_model->index(0));
    return QStyledItemDelegate::eventFilter(watched, event);
}

QSize ReputationEventDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    switch (index.data(ReputationEventsModel::KindRole).toInt()) {
    case ReputationEventsModel::HeaderRow:
        return { option.rect.width(), m_header ? m_header->sizeHint().height() : 0 };
    case ReputationEventsModel::EmptyRow:
        // A fixed 84 px for the placeholder row.
        return { option.rect.width(), 32 + 20 + 32 };
    default:
        return { option.rect.width(), 56 };
    }
}

void ReputationEventDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int kind = index.data(ReputationEventsModel::KindRole).toInt();
    if (kind == ReputationEventsModel::HeaderRow)
        return;
    const AppLocalizations t = texts();
    const ColorScheme &scheme = AppTheme::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QFont base = option.font;
    if (kind == ReputationEventsModel::EmptyRow) {
        painter->setPen(QColor(0x9E, 0x9E, 0x9E));
        painter->drawText(option.rect, Qt::AlignCenter, t.reputationNoEvents());
        painter->restore();
        return;
    }
    // Model row minus one, skipping the header row.
    const ReputationEventRow &row = m_model->events().at(index.row() - 1);
    // Zero points count as a loss: red with a downward arrow.
    const bool positive = row.points > 0;
    const QColor colour = positive ? kGreen : kRed;
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect r = option.rect.adjusted(16, 0, -16, 0);
    // A 36 px circle centred vertically at the start edge; in right-to-left it ends at r.right(),
    // since right() - 35 + 36 - 1 equals right().
    const QRect circle(rtl ? r.right() - 35 : r.left(), r.center().y() - 18, 36, 36);
    QColor tint = colour;
    tint.setAlphaF(0.12);
    painter->setPen(Qt::NoPen);
    painter->setBrush(tint);
    painter->drawEllipse(circle);
    painter->drawPixmap(circle.center() - QPoint(8, 8),
        materialPixmap(positive ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"), colour, 18,
            painter->device()->devicePixelRatioF()));

    QFont trailingFont = base;
    trailingFont.setPixelSize(13);
    trailingFont.setBold(true);
    const QString trailing = reputationEventPoints(row.points, t);
    // Four pixels of slack are added to the measured width of the points text.
    const int trailingWidth = QFontMetrics(trailingFont).horizontalAdvance(trailing) + 4;
    const QRect trailingRect(rtl ? r.left() : r.right() - trailingWidth + 1, r.top(), trailingWidth, r.height());
    painter->setFont(trailingFont);
    painter->setPen(colour);
    painter->drawText(trailingRect, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), trailing);

    // The title takes what is left between circle and points with 12 px gaps. For a 400 px rect,
    // left to right: r spans 16 to 383, the circle 16 to 51, 40 px of points start at 344, so the
    // text starts at 63 with width 344 - 12 - 51 - 12 = 269.
    const QRect textRect = rtl
        ? QRect(trailingRect.right() + 12, r.top(), circle.left() - 12 - trailingRect.right() - 12, r.height())
        : QRect(circle.right() + 12, r.top(), trailingRect.left() - 12 - circle.right() - 12, r.height());
    QFont titleFont = base;
    titleFont.setPixelSize(13);
    QFont timeFont = base;
    timeFont.setPixelSize(11);
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const QString time = reputationEventTime(row.createdAt);
    painter->setFont(titleFont);
    painter->setPen(scheme.onSurface);
    const QFontMetrics titleMetrics(titleFont);
    // With a time, the title sits just above the vertical centre and the time starts 2 px below
    // it; without one, the title is centred.
    const int titleTop
        = time.isEmpty() ? r.center().y() - titleMetrics.height() / 2 : r.center().y() - titleMetrics.height();
    painter->drawText(QRect(textRect.left(), titleTop, textRect.width(), titleMetrics.height()),
        start | Qt::AlignVCenter,
        titleMetrics.elidedText(reputationEventTitle(row, t), Qt::ElideRight, textRect.width()));
    if (!time.isEmpty()) {
        painter->setFont(timeFont);
        painter->setPen(QColor(0x9E, 0x9E, 0x9E));
        painter->drawText(QRect(textRect.left(), r.center().y() + 2, textRect.width(), QFontMetrics(timeFont).height()),
            start | Qt::AlignVCenter, time);
    }
    painter->restore();
}

} // namespace moxil
