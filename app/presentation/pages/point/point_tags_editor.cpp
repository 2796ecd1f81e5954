/*
 * Edits a list of tags kept in m_tags, shown as a FlowBox of chips, one per tag, each with a
 * remove button, plus an input row. The input row is hidden once the list reaches
 * pointedit::kMaxTags. addTag and removeTag change the list first. rebuildChips then recreates
 * every chip from the list, and tagsChanged is emitted. The chips hold nothing beyond their text
 * and a remove callback.
 */
#include "presentation/pages/point/point_tags_editor.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"
#include "presentation/pages/point/flow_box.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

QWidget *makeChip(const QString &tag, QWidget *parent, std::function<void()> onRemove)
{
    const ColorScheme &scheme = AppTheme::current();
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("tagChip"));
    chip->setProperty("tag", tag);
    chip->setStyleSheet(QStringLiteral("QFrame#tagChip { background: %1; border: 1px solid %2; border-radius: 8px; }")
                            .arg(scheme.surfaceContainerLow.name(), scheme.outlineVariant.name()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(10, 3, 4, 3);
    row->setSpacing(2);
    auto *label = new QLabel(tag, chip);
    QFont f = label->font();
    f.setPixelSize(12);
    label->setFont(f);
    label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    row->addWidget(label);
    auto *remove = new QToolButton(chip);
    remove->setObjectName(QStringLiteral("tagChipRemove"));
    remove->setIcon(materialIcon(QStringLiteral("close"), &ColorScheme::onSurfaceVariant, 14));
    remove->setIconSize(QSize(14, 14));
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    // With the chip as the context object, the remove slot disappears with the chip when a rebuild
    // deletes it.
    QObject::connect(remove, &QToolButton::clicked, chip, std::move(onRemove));
    row->addWidget(remove);
    return chip;
}

} // namespace

PointTagsEditor::PointTagsEditor(QStringList tags, QWidget *parent)
    : QWidget(parent)
    , m_tags(std::move(tags))
{
    setObjectName(QStringLiteral("pointTagsEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_chips = new FlowBox(6, 4, this);
    m_chips->setObjectName(QStringLiteral("tagChips"));
    column->addWidget(m_chips);

    m_inputRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_inputRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_input = new QLineEdit(m_inputRow);
    m_input->setObjectName(QStringLiteral("tagInput"));
    row->addWidget(m_input, 1);
    m_add = new QToolButton(m_inputRow);
    m_add->setObjectName(QStringLiteral("tagAddButton"));
    m_add->setIcon(materialIcon(QStringLiteral("add"), &ColorScheme::primary, 22));
    m_add->setIconSize(QSize(22, 22));
    m_add->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_add);
    column->addWidget(m_inputRow);

    connect(m_input, &QLineEdit::returnPressed, this, [this] { addTag(m_input->text()); });
    connect(m_add, &QToolButton::clicked, this, [this] { addTag(m_input->text()); });
    // Run at construction so the tags passed in appear and, when the initial list is already full,
    // the input row starts hidden.
    rebuildChips();
    retranslate();
}

void PointTagsEditor::addTag(const QString &text)
{
    // Any outcome of the rule other than Added leaves the list, the typed input and the chips
    // unchanged, and emits nothing.
    if (pointedit::addTag(m_tags, text) != pointedit::TagOutcome::Added)
        return;
    m_input->clear();
    rebuildChips();
    emit tagsChanged();
}

void PointTagsEditor::removeTag(const QString &tag)
{
    // removeOne drops only the first equal entry. A tag not in the list changes nothing and emits
    // nothing.
    if (!m_tags.removeOne(tag))
        return;
    rebuildChips();
    emit tagsChanged();
}

void PointTagsEditor::rebuildChips()
{
    // Rebuilding from scratch keeps the chip order equal to m_tags. Each remove lambda captures
    // its tag text by value, so it still names the right tag after other tags are removed.
    m_chips->clear();
    for (const QString &tag : std::as_const(m_tags))
        m_chips->addWidget(makeChip(tag, m_chips, [this, tag] { removeTag(tag); }));
    m_chips->setVisible(!m_tags.isEmpty());
    // For example, with kMaxTags tags present, roomLeft is false and the input row hides. Removing
    // one tag shows the row again.
    const bool roomLeft = m_tags.size() < pointedit::kMaxTags;
    m_inputRow->setVisible(roomLeft);
    // The height depends on how many chip rows wrap and on whether the input row shows, so the
    // parent layout is asked to query it again.
    updateGeometry();
}

void PointTagsEditor::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_input->setPlaceholderText(l10n.pointTagsHint());
}

void PointTagsEditor::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

} // namespace moxil
