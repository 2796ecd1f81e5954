/*
 * Builds the three territory confirmation dialogs on top of the shared alert dialog.
 * showConfirmDialog opens that dialog with a Cancel action and a Confirm action, hides its message
 * label and inserts the styled lines under the title. It then restyles the confirm button when a
 * style is given. Each public function supplies its own title, lines, costs and button. Its
 * confirm callback captures only copied values and the sink, so confirming later never reads the
 * square again.
 */
#include "presentation/pages/territory/territory_dialogs.h"

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/modal_overlay.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

// One dialog line: its text and a style sheet. An empty style leaves the label with the default
// look.
struct Line {
    QString text;
    QString style;
};

// A default AppLocalizations is used when none is available, so the dialogs always get texts.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

QString fourDecimals(double value)
{
    return QString::number(value, 'f', 4);
}

// The shared alert dialog with three styled lines in place of its message. `confirmKind` is Destructive for an
// answer that takes something from another chat for good: Enter then cancels.
ModalOverlay *showConfirmDialog(QWidget *context, const QString &objectName, const QString &title,
    const QList<Line> &lines, const QString &confirmLabel, AlertAction::Kind confirmKind, const QString &confirmStyle,
    std::function<void()> onConfirm)
{
    const AppLocalizations l10n = texts();
    std::vector<AlertAction> actions;
    // Cancel carries no callback, so it only closes the dialog.
    actions.push_back({ QStringLiteral("dialogCancel"), l10n.cancel(), AlertAction::Kind::Text, {} });
    actions.push_back(
        { QStringLiteral("dialogConfirm"), confirmLabel, confirmKind, std::move(onConfirm) });
    ModalOverlay *overlay = showAlertDialog(context, objectName, title, QString(), std::move(actions));
    // When showAlertDialog returns null, nothing is added and the caller gets null as well.
    if (!overlay)
        return nullptr;
    QWidget *card = overlay->content();
    // The lines are placed only when the card's layout is a QVBoxLayout.
    auto *layout = qobject_cast<QVBoxLayout *>(card->layout());
    if (auto *message = card->findChild<QLabel *>(QStringLiteral("dialogMessage")))
        message->hide();
    // Index 0 holds the title, so the lines are inserted at 1, 2 and 3 in their given order. They
    // appear ahead of whatever the card held after the title.
    int index = 1; // below the title
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines[i].text, card);
        // Names count from 1, giving "dialogLine1" for the first line.
        label->setObjectName(QStringLiteral("dialogLine%1").arg(i + 1));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        label->setStyleSheet(lines[i].style);
        if (layout)
            layout->insertWidget(index++, label);
    }
    if (!confirmStyle.isEmpty()) {
        // The confirm button is found by the object name given to its AlertAction.
        if (auto *confirm = card->findChild<QPushButton *>(QStringLiteral("dialogConfirm")))
            confirm->setStyleSheet(confirmStyle);
    }
    return overlay;
}

const QString kOrangeBold = QStringLiteral("font-weight: bold; color: #FF9800;");

} // namespace

ModalOverlay *showAttackConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send)
{
    const AppLocalizations l10n = texts();
    // A square without a chat name is called by the generic enemy text.
    const QString enemy = square.chatName.value_or(l10n.territoryEnemy());
    const std::optional<QString> id = square.id;
    // Only the id is copied, not the square, because the dialog outlives this call. The cost shown
    // is the level plus one, e.g. 5 for a level 4 square, which matches the actions panel.
    return showConfirmDialog(context, QStringLiteral("attackSquareDialog"), l10n.attackSquareDialogTitle(),
        { { l10n.attackTerritoryQuestion(enemy), QStringLiteral("font-size: 16px; font-weight: 500;") },
            { l10n.enemySquareLevel(square.level), {} },
            { l10n.attackCostDialog(square.level + 1), QStringLiteral("font-weight: bold; color: #F44336;") } },
        l10n.attackButton(), AlertAction::Kind::Destructive,
        QStringLiteral("QPushButton { background: #F44336; color: white; border: none; border-radius: 20px;"
                       " padding: 10px 24px; }"),
        [id, send = std::move(send)] {
            // Without an id the confirm only closes the dialog and sends nothing.
            if (id)
                send(AttackSquareEvent { *id });
        });
}

ModalOverlay *showAddSquareConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send)
{
    const AppLocalizations l10n = texts();
    const double lat = square.latitude;
    const double lng = square.longitude;
    // The add dialog sends coordinates rather than an id. Both are shown with four decimals.
    return showConfirmDialog(context, QStringLiteral("addSquareDialog"), l10n.addSquareDialogTitle(),
        { { l10n.addSquareDialogContent(), {} },
            { l10n.squareCoordinates(fourDecimals(lat), fourDecimals(lng)), QStringLiteral("font-size: 12px;") },
            { l10n.addSquareCost(), kOrangeBold } },
        l10n.confirm(), AlertAction::Kind::Raised, {}, [lat, lng, send = std::move(send)] {
            send(AddSquareEvent { lat, lng });
        });
}

ModalOverlay *showUpgradeConfirmDialog(QWidget *context, const TerritorySquare &square, TerritoryEventSink send)
{
    const AppLocalizations l10n = texts();
    const std::optional<QString> id = square.id;
    // The upgrade cost shown equals the current level, e.g. 3 for a level 3 square.
    return showConfirmDialog(context, QStringLiteral("upgradeSquareDialog"), l10n.upgradeSquareDialogTitle(),
        { { l10n.upgradeSquareDialogContent(), {} }, { l10n.currentLevel(square.level), {} },
            { l10n.upgradeCostDialog(square.level), kOrangeBold } },
        l10n.upgradeButton(), AlertAction::Kind::Raised, {}, [id, send = std::move(send)] {
            if (id)
                send(UpgradeSquareEvent { *id });
        });
}

} // namespace moxil
