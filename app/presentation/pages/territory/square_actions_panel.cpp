/*
 * Builds the list of territory actions for one selected square and shows each as a tappable row.
 * squareActionEntries decides from the square's flags which actions apply and what each costs. The
 * panel constructor stores that list, then creates one ActionEntry per item, and each entry emits
 * actionChosen with its action when tapped. An ActionEntry fires its callback on a left-button
 * release inside its rect, or on Return, Enter or Space while it has focus. offersTerritoryActions
 * checks the chat role and right that decide whether territory actions are offered at all.
 */
#include "presentation/pages/territory/square_actions_panel.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace moxil {

namespace {

// One tappable entry: icon, bold title and a grey cost line.
class ActionEntry : public QFrame {
public:
    // The entry keeps the moved-in callback for its whole life and owns its labels as children.
    // The texts column takes the stretch, so the icon keeps its 24 px width.
    ActionEntry(const QString &objectName, const QString &icon, const QColor &iconColor, const QString &title,
        const QString &cost, std::function<void()> onTap, QWidget *parent)
        : QFrame(parent)
        , m_onTap(std::move(onTap))
    {
        setObjectName(objectName);
        setCursor(Qt::PointingHandCursor);
        // StrongFocus lets Tab and clicks give the entry focus, and keyPressEvent needs that focus
        // to fire the callback from the keyboard.
        setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(16, 8, 16, 8);
        layout->setSpacing(16);
        auto *iconLabel = new QLabel(this);
        // The pixmap is rendered at the widget's device pixel ratio, so the 24 px icon stays sharp
        // on high-DPI screens.
        iconLabel->setPixmap(materialPixmap(icon, iconColor, 24, devicePixelRatioF()));
        layout->addWidget(iconLabel);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("actionTitle"));
        titleLabel->setStyleSheet(QStringLiteral("font-weight: bold;"));
        auto *costLabel = new QLabel(cost, this);
        costLabel->setObjectName(QStringLiteral("actionCost"));
        costLabel->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
        texts->addWidget(titleLabel);
        texts->addWidget(costLabel);
        layout->addLayout(texts, 1);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The position is checked again on release, so pressing on the entry and dragging off it
        // before letting go cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Any other key goes on to QFrame, so focus navigation and shortcuts keep working over the
        // entry.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_onTap();
        else
            QFrame::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
};

} // namespace

bool offersTerritoryActions(const ChatActions &actions)
{
    // Either condition alone is enough: an owner is offered actions even when canManageTerritory
    // is false.
    return actions.role == QLatin1String("owner") || actions.canManageTerritory;
}

QList<SquareActionEntry> squareActionEntries(const TerritorySquare &square)
{
    QList<SquareActionEntry> entries;
    // The order of the appends is the display order, and one square can yield several entries.
    // Upgrading costs the current level, so a level 3 square costs 3.
    if (square.isOwned)
        entries.append({ SquareAction::upgrade, square.level });
    if (square.canAdd())
        entries.append({ SquareAction::add, 1 });
    // A square that is already under attack offers no second attack. An attack costs one more than
    // the level, so a level 3 square costs 4.
    if (square.isAttackable && !square.isUnderAttack)
        entries.append({ SquareAction::attack, square.level + 1 });
    return entries;
}

// m_entries is filled in the initializer list, so entries() reports exactly the list the rows are
// built from.
SquareActionsPanel::SquareActionsPanel(const TerritorySquare &square, QWidget *parent)
    : QWidget(parent)
    , m_entries(squareActionEntries(square))
{
    setObjectName(QStringLiteral("squareActionsPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    // With no entries the panel stays an empty layout with only its bottom margin: no divider and
    // no heading.
    if (m_entries.isEmpty())
        return;

    // A default AppLocalizations is used when none is available, so the labels still get texts.
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 60);"));
    layout->addWidget(divider);
    auto *heading = new QLabel(l10n.availableActions(), this);
    heading->setObjectName(QStringLiteral("availableActionsHeading"));
    heading->setStyleSheet(QStringLiteral("font-weight: bold; padding: 8px 16px 4px 16px;"));
    layout->addWidget(heading);

    for (const SquareActionEntry &entry : m_entries) {
        const SquareAction action = entry.action;
        // The action is captured by value because entry is a loop reference. Each ActionEntry
        // holding this lambda is a child of the panel, so the lambda does not outlive `this`.
        auto tap = [this, action] { emit actionChosen(action); };
        switch (action) {
        case SquareAction::upgrade:
            layout->addWidget(new ActionEntry(QStringLiteral("squareActionUpgrade"), QStringLiteral("trending_up"),
                QColor(0x4C, 0xAF, 0x50), l10n.upgradeSquare(), l10n.upgradeCostInfo(entry.cost), tap, this));
            break;
        // The add row shows a fixed cost text; its entry.cost of 1 is not passed to the label.
        case SquareAction::add:
            layout->addWidget(new ActionEntry(QStringLiteral("squareActionAdd"), QStringLiteral("add_location"),
                QColor(0x21, 0x96, 0xF3), l10n.addSquare(), l10n.addSquareCost(), tap, this));
            break;
        case SquareAction::attack:
            layout->addWidget(new ActionEntry(QStringLiteral("squareActionAttack"), QStringLiteral("gavel"),
                QColor(0xF4, 0x43, 0x36), l10n.attackSquare(), l10n.attackCost(entry.cost), tap, this));
            break;
        }
    }
}

} // namespace moxil
