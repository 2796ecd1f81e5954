/*
 * Builds the info sheet for the selected territory square: a grab handle, a header with the level
 * chip in the chat's colour and the coordinates, then rows of StatChip widgets. The chips cover
 * check-ins, the last check-in, a running attack and immunity, and which of them appear depends on
 * the square's optional fields. All date texts come from formatTerritoryDate, measured against one
 * current time taken in the constructor. Those texts are therefore fixed when the panel is built.
 * StatChip reports its text by looking up its own named label, and the panel paints its own
 * Base-coloured background.
 */
#include "presentation/pages/territory/square_info_panel.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/territory/territory_date_format.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace moxil {

namespace {
// Each stat kind has its own colour: green for check-ins, grey for the last check-in, orange for
// an attack, blue for immunity.
const QColor kGreen(0x4C, 0xAF, 0x50);
const QColor kGrey(0x9E, 0x9E, 0x9E);
const QColor kOrange(0xFF, 0x98, 0x00);
const QColor kBlue(0x21, 0x96, 0xF3);

// A wrapping row would need a flow layout; two chips per row keep narrow panels readable.
constexpr int kChipsPerRow = 2;
} // namespace

// The label is plain text, so any markup in a localized string is shown literally. Its colour
// comes from color.name(), which for kGreen gives "#4caf50".
StatChip::StatChip(const QString &icon, const QColor &color, const QString &label, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto *iconLabel = new QLabel(this);
    iconLabel->setPixmap(materialPixmap(icon, color, 16, devicePixelRatioF()));
    layout->addWidget(iconLabel);
    auto *text = new QLabel(label, this);
    text->setObjectName(QStringLiteral("statLabel"));
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(color.name()));
    layout->addWidget(text);
}

QString StatChip::text() const
{
    // The label is found by object name instead of being kept in a member. findChild searches all
    // descendants, and an empty string comes back if no such label exists.
    const auto *label = findChild<QLabel *>(QStringLiteral("statLabel"));
    return label ? label->text() : QString();
}

SquareInfoPanel::SquareInfoPanel(const TerritorySquare &square, const QColor &chatColor, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("squareInfoPanel"));
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    // One current time serves every date on the panel, so all the relative texts agree with each
    // other.
    const QDateTime now = QDateTime::currentDateTime();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 8, 16, 12);
    layout->setSpacing(10);

    // A 36×4 rounded bar is drawn as a drag handle hint at the top of the sheet.
    auto *grab = new QWidget(this);
    grab->setFixedSize(36, 4);
    grab->setStyleSheet(QStringLiteral("background: rgba(128, 128, 128, 90); border-radius: 2px;"));
    layout->addWidget(grab, 0, Qt::AlignHCenter);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    // The level text is not localized; level 3 shows as "Lv.3".
    auto *levelChip = new QLabel(QStringLiteral("Lv.%1").arg(square.level), this);
    levelChip->setObjectName(QStringLiteral("squareLevelChip"));
    levelChip->setStyleSheet(QStringLiteral("background: %1; color: white; font-weight: bold; border-radius: 10px;"
                                            " padding: 3px 10px;")
                                 .arg(chatColor.name()));
    header->addWidget(levelChip);
    // Both coordinates get four decimals, e.g. 52.52 shows as "52.5200".
    auto *coords = new QLabel(
        l10n.squareCoords(QString::number(square.latitude, 'f', 4), QString::number(square.longitude, 'f', 4)), this);
    coords->setObjectName(QStringLiteral("squareCoordsLabel"));
    coords->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
    header->addWidget(coords, 1);
    layout->addLayout(header);

    QList<StatChip *> chips;
    // A count below 1 shows the no-check-ins text instead of a number.
    auto *checkins = new StatChip(QStringLiteral("where_to_vote"), kGreen,
        square.checkinCount < 1 ? l10n.squareNoCheckins() : l10n.checkinCountLabel(square.checkinCount), this);
    checkins->setObjectName(QStringLiteral("statCheckins"));
    chips << checkins;
    if (square.lastCheckin) {
        auto *chip = new StatChip(QStringLiteral("access_time"), kGrey,
            l10n.lastCheckinLabel(formatTerritoryDate(*square.lastCheckin, now, l10n)), this);
        chip->setObjectName(QStringLiteral("statLastCheckin"));
        chips << chip;
    }
    // The attack end is shown only when both the flag and the expiry are set; an attack flag
    // without an expiry shows no chip.
    if (square.isUnderAttack && square.activeAttackExpiresAt) {
        auto *chip = new StatChip(QStringLiteral("warning"), kOrange,
            l10n.underAttackUntilDate(formatTerritoryDate(*square.activeAttackExpiresAt, now, l10n)), this);
        chip->setObjectName(QStringLiteral("statUnderAttack"));
        chips << chip;
    }
    // Immunity is hidden while the square is under attack, so at most one of the attack and
    // immunity chips appears. The dereference relies on hasActiveImmunity being true only when
    // attackImmunityUntil holds a value.
    if (!square.isUnderAttack && square.hasActiveImmunity()) {
        auto *chip = new StatChip(QStringLiteral("shield"), kBlue,
            l10n.squareImmunityDate(formatTerritoryDate(*square.attackImmunityUntil, now, l10n)), this);
        chip->setObjectName(QStringLiteral("statImmunity"));
        chips << chip;
    }
    QHBoxLayout *row = nullptr;
    // A new row starts every kChipsPerRow chips, and each row ends with a stretch so its chips
    // stay left-aligned. With three chips this gives rows [0, 1] and [2], with stretches added
    // after index 1 and after index 2.
    for (int i = 0; i < chips.size(); ++i) {
        if (i % kChipsPerRow == 0) {
            row = new QHBoxLayout;
            row->setSpacing(16);
            layout->addLayout(row);
        }
        row->addWidget(chips[i]);
        if (i % kChipsPerRow == kChipsPerRow - 1 || i == chips.size() - 1)
            row->addStretch(1);
    }
}

// The Base palette colour is filled over the whole rect, so the panel is opaque over whatever lies
// beneath it.
void SquareInfoPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
}

} // namespace moxil
