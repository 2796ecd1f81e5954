/*
 * Builds the sheet for editing one chat member: a header with the name and a close button, a row
 * of role segments, one switch per right, and a save button with an inline spinner. m_form starts
 * as MemberEditForm::fromMember of the member, and every control writes straight into it, so it
 * always holds what a save would send. save posts a SaveMemberEvent to the bloc, and setSaving
 * locks the button until the bloc's saveFinished arrives for this member. Success closes the
 * enclosing overlay; a refusal shows a transient error bar. open wraps a new sheet in a bottom
 * ModalOverlay on the context widget.
 */
#include "presentation/pages/chat_admin/member_edit_sheet.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/chat_members_bloc.h"
#include "presentation/widgets/button_row.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// Radius of the rounded top corners drawn in paintEvent.
constexpr int kTopRadius = 16;

// Pairs a right's JSON key, used in the switch's object name, with the form field the switch sets.
struct Right {
    const char *key;
    bool MemberEditForm::*flag;
};

// Order matters: rightLabel picks each label by the entry's index, so adding an entry needs a
// matching case there.
const Right kRights[] = {
    { "can_delete_messages", &MemberEditForm::canDeleteMessages },
    { "can_pin_messages", &MemberEditForm::canPinMessages },
    { "can_manage_roles", &MemberEditForm::canManageRoles },
    { "can_create_map_points", &MemberEditForm::canCreateMapPoints },
    { "can_block_users", &MemberEditForm::canBlockUsers },
    { "can_remove_users", &MemberEditForm::canRemoveUsers },
    { "can_manage_banned", &MemberEditForm::canManageBanned },
};

// Any index above 5 falls to default and gets permManageBanned, the label of the table's last
// entry.
QString rightLabel(int index)
{
    const AppLocalizations l10n = texts();
    switch (index) {
    case 0:
        return l10n.permDeleteMessages();
    case 1:
        return l10n.permPinMessages();
    case 2:
        return l10n.permManageRoles();
    case 3:
        return l10n.permCreateMapPoints();
    case 4:
        return l10n.permBlockUsers();
    case 5:
        return l10n.permRemoveUsers();
    default:
        return l10n.permManageBanned();
    }
}

QLabel *heading(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold;"));
    return label;
}

} // namespace

MemberEditSheet::MemberEditSheet(ChatMember member, ChatMembersBloc *bloc, QWidget *parent)
    : QWidget(parent)
    , m_member(std::move(member))
    , m_bloc(bloc)
    , m_form(MemberEditForm::fromMember(m_member))
{
    setObjectName(QStringLiteral("memberEditSheet"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout();
    m_name = new QLabel(chatroles::displayName(m_member), this);
    m_name->setObjectName(QStringLiteral("memberSheetName"));
    m_name->setTextFormat(Qt::PlainText);
    m_name->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    m_closeButton = new QPushButton(this);
    m_closeButton->setObjectName(QStringLiteral("memberSheetClose"));
    m_closeButton->setProperty("variant", QStringLiteral("text"));
    m_closeButton->setIcon(materialIcon(QStringLiteral("close")));
    m_closeButton->setFixedSize(40, 40);
    connect(m_closeButton, &QPushButton::clicked, this, &MemberEditSheet::close);
    header->addWidget(m_name, 1);
    header->addWidget(m_closeButton);
    layout->addLayout(header);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: rgba(128, 128, 128, 0.35);"));
    layout->addWidget(line);

    m_roleHeading = heading(this);
    layout->addWidget(m_roleHeading);
    // Side by side while every role's name fits its share, one above the other when not (German at 420 px).
    m_segments = new ButtonRow(0, this);
    m_segments->setObjectName(QStringLiteral("roleSegments"));
    // ButtonRow can switch between side by side and stacked, which moves the rounded corners, so
    // the segments are restyled each time.
    connect(m_segments, &ButtonRow::arrangementChanged, this, [this] { styleSegments(); });
    m_roles = new QButtonGroup(this);
    m_roles->setExclusive(true);
    const QStringList &roles = chatroles::offered();
    for (int i = 0; i < roles.size(); ++i) {
        auto *segment = new QPushButton(this);
        segment->setObjectName(QStringLiteral("roleSegment_") + roles[i]);
        segment->setCheckable(true);
        // A role that offered() does not list checks no segment, so the group starts with no
        // choice.
        segment->setChecked(roles[i] == m_form.role);
        segment->setCursor(Qt::PointingHandCursor);
        // The group id is the role's index in offered(); idClicked and styleSegments both rely on
        // that to map a button back to its role.
        m_roles->addButton(segment, i);
        m_segments->addButton(segment);
    }
    styleSegments();
    connect(m_roles, &QButtonGroup::idClicked, this, [this](int id) {
        // value(id, m_form.role) keeps the current role if the id were outside the list.
        m_form.role = chatroles::offered().value(id, m_form.role);
        // Once a segment is chosen, the hint about keeping the current role no longer applies.
        m_currentRole->hide();
    });
    layout->addWidget(m_segments);
    m_currentRole = new QLabel(this);
    m_currentRole->setObjectName(QStringLiteral("currentRoleHint"));
    m_currentRole->setWordWrap(true);
    m_currentRole->setStyleSheet(
        QStringLiteral("font-size: 12px; color: %1;").arg(chatroles::color(m_form.role).name()));
    // The hint shows only for a member whose role is not among the segments.
    m_currentRole->setVisible(!chatroles::isOffered(m_form.role));
    layout->addWidget(m_currentRole);

    layout->addSpacing(8);
    m_permissionsHeading = heading(this);
    layout->addWidget(m_permissionsHeading);
    for (int i = 0; i < int(std::size(kRights)); ++i) {
        auto *row = new QHBoxLayout();
        auto *label = new QLabel(this);
        label->setStyleSheet(QStringLiteral("font-size: 14px;"));
        auto *toggle = new QCheckBox(this);
        toggle->setObjectName(QStringLiteral("perm_") + QLatin1String(kRights[i].key));
        toggle->setChecked(m_form.*(kRights[i].flag));
        // Copies the table entry, so the lambda below captures it by value rather than referring
        // to the loop index.
        const Right right = kRights[i];
        // Each switch writes straight into its form field through the member pointer.
        connect(toggle, &QCheckBox::toggled, this, [this, right](bool on) { m_form.*(right.flag) = on; });
        row->addWidget(label, 1);
        row->addWidget(toggle);
        layout->addLayout(row);
        // Labels start empty; retranslate fills them by index through rightLabel.
        m_permissions.append({ label, toggle });
    }

    layout->addSpacing(8);
    m_saveButton = new QPushButton(this);
    m_saveButton->setObjectName(QStringLiteral("memberSaveButton"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setMinimumHeight(44);
    // A layout on the button itself keeps the spinner centred over it.
    auto *buttonLayout = new QHBoxLayout(m_saveButton);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressIndicator(m_saveButton, 20, 2);
    m_spinner->setObjectName(QStringLiteral("memberSaveSpinner"));
    m_spinner->followParentText(); // the button's label colour, as the button shows it now
    m_spinner->hide();
    buttonLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_saveButton, &QPushButton::clicked, this, &MemberEditSheet::save);
    layout->addWidget(m_saveButton);

    if (m_bloc) {
        connect(m_bloc, &ChatMembersBloc::saveFinished, this, [this](qint64 userId, bool ok, const QString &error) {
            // saveFinished is emitted for every member's save, so answers for other users, and
            // answers when this sheet started no save, are ignored.
            if (!m_saving || userId != m_member.userId)
                return;
            setSaving(false);
            if (ok) {
                close();
                return;
            }
            // A refusal leaves m_form and the controls unchanged, so pressing save again resends
            // the same choices.
            showTransientBar(this, texts().errorWithMessage(error), { TransientBarKind::Error });
        });
    }
    retranslate();
}

ModalOverlay *MemberEditSheet::open(QWidget *context, const ChatMember &member, ChatMembersBloc *bloc)
{
    // A null context opens nothing and returns null.
    if (!context)
        return nullptr;
    auto *overlay = new ModalOverlay(context, ModalOverlay::Placement::Bottom);
    overlay->setObjectName(QStringLiteral("memberEditOverlay"));
    overlay->setMaxWidth(640);
    // The sheet is built without a parent, so the context's palette and layout direction are
    // copied explicitly.
    auto *sheet = new MemberEditSheet(member, bloc);
    sheet->setPalette(context->palette());
    sheet->setLayoutDirection(context->layoutDirection());
    overlay->setContent(sheet);
    overlay->open();
    return overlay;
}

void MemberEditSheet::save()
{
    // Repeated clicks during a save do nothing, and so does a save once the bloc is gone, since
    // m_bloc is a QPointer.
    if (m_saving || !m_bloc)
        return;
    setSaving(true);
    m_bloc->add(SaveMemberEvent { m_member.userId, m_form });
}

void MemberEditSheet::setSaving(bool saving)
{
    m_saving = saving;
    // The colour is read again on each call, so the spinner follows the current palette.
    m_spinner->setColor(palette().color(QPalette::HighlightedText));
    m_saveButton->setEnabled(!saving);
    m_spinner->setVisible(saving);
    // The label is cleared while saving, so only the spinner shows on the button.
    m_saveButton->setText(saving ? QString() : texts().save());
}

void MemberEditSheet::close()
{
    // Walks up the parents to the nearest ModalOverlay and dismisses it; a sheet that is not
    // inside one is only hidden.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(w)) {
            overlay->dismiss();
            return;
        }
    }
    hide();
}

void MemberEditSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    // Extending the rect by kTopRadius below the widget pushes the lower rounded corners out of
    // view, so only the top corners look rounded.
    path.addRoundedRect(r.adjusted(0, 0, 0, kTopRadius), kTopRadius, kTopRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
}

// With five offered roles side by side left to right, segment 0 rounds its top-left and
// bottom-left corners and segment 4 its top-right and bottom-right. Right to left mirrors this.
// When stacked, segment 0 rounds both top corners and segment 4 both bottom corners.
void MemberEditSheet::styleSegments()
{
    // The outer ends are rounded: left and right side by side (which is first follows the reading direction),
    // top and bottom when stacked.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const bool row = m_segments->isSideBySide();
    const int count = int(chatroles::offered().size());
    for (int i = 0; i < count; ++i) {
        QAbstractButton *segment = m_roles->button(i);
        const bool first = i == 0;
        const bool last = i == count - 1;
        // Corners: top-left, top-right, bottom-right, bottom-left.
        const bool topLeft = row ? (rtl ? last : first) : first;
        const bool topRight = row ? (rtl ? first : last) : first;
        const bool bottomRight = row ? (rtl ? first : last) : last;
        const bool bottomLeft = row ? (rtl ? last : first) : last;
        // A rounded corner gets 16 px; every other corner stays square.
        const auto radius = [](bool round) { return round ? 16 : 0; };
        segment->setStyleSheet(
            QStringLiteral("QPushButton { background: transparent; color: palette(text); border: 1px solid #9E9E9E;"
                           " padding: 6px 8px; font-size: 11px; font-weight: 500; min-height: 18px;"
                           " border-top-left-radius: %1px; border-top-right-radius: %2px;"
                           " border-bottom-right-radius: %3px; border-bottom-left-radius: %4px; }"
                           " QPushButton:checked { background: palette(highlight); color: palette(highlighted-text);"
                           " border-color: palette(highlight); }")
                .arg(radius(topLeft))
                .arg(radius(topRight))
                .arg(radius(bottomRight))
                .arg(radius(bottomLeft)));
    }
}

void MemberEditSheet::changeEvent(QEvent *event)
{
    // Which end is rounded depends on the reading direction, so a direction change restyles the
    // segments.
    if (event->type() == QEvent::LayoutDirectionChange)
        styleSegments();
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void MemberEditSheet::retranslate()
{
    const AppLocalizations l10n = texts();
    m_name->setText(chatroles::displayName(m_member));
    m_closeButton->setToolTip(l10n.closeTooltip());
    m_roleHeading->setText(l10n.roleLabel());
    const QStringList &roles = chatroles::offered();
    for (int i = 0; i < roles.size(); ++i) {
        if (QAbstractButton *segment = m_roles->button(i))
            segment->setText(chatroles::label(roles[i]));
    }
    // The hint names the member's role at opening, not the segment chosen since.
    m_currentRole->setText(l10n.currentRoleKept(chatroles::label(m_member.role)));
    m_permissionsHeading->setText(l10n.additionalPermissions());
    for (int i = 0; i < m_permissions.size(); ++i)
        m_permissions[i].first->setText(rightLabel(i));
    // During a save the label stays empty so that only the spinner shows.
    if (!m_saving)
        m_saveButton->setText(l10n.save());
}

} // namespace moxil
