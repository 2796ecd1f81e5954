/*
 * Builds the edit-chat form's recurring pieces into a vertical layout that the caller owns. Each
 * method creates its widgets as children of the form and appends them to the column, adding
 * spacing below where asked. Colours are set through keepThemedSheet so they are recomputed on a
 * theme switch. Texts are not set here: each piece pushes a setter closure into the shared vector,
 * and the page runs that vector on a language switch. The column object holds that vector by
 * reference, so the vector must outlive it.
 */
#include "presentation/pages/chat_info/edit_chat_form_column.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "presentation/pages/chat_info/toggle_switch.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Reads AppTheme::current() each time it is called. keepMuted wraps it in a generator that ignores
// the scheme it is passed, so the colour still comes from the current theme on every rerun.
QString mutedStyle(int pixels = 12)
{
    return QStringLiteral("color: %1; font-size: %2px;").arg(AppTheme::current().onSurfaceVariant.name()).arg(pixels);
}

} // namespace

// A muted text in the theme's secondary colour, following a theme switch.
void keepMuted(QWidget *widget, int pixels)
{
    keepThemedSheet(widget, [pixels](const ColorScheme &) { return mutedStyle(pixels); });
}

// Only stores the pointers and the reference. No label gets text until the owner runs the vector
// (the page does this in retranslate), so labels built here start out empty.
EditChatFormColumn::EditChatFormColumn(QWidget *form, QVBoxLayout *column, std::vector<std::function<void()>> &texts)
    : m_form(form)
    , m_column(column)
    , m_texts(texts)
{
}

// A bold 14 px heading in the secondary colour, followed by below pixels of space before the next
// widget.
QLabel *EditChatFormColumn::section(CatalogueText text, int below)
{
    auto *label = new QLabel(m_form);
    keepThemedSheet(label, [](const ColorScheme &scheme) {
        return QStringLiteral("font-size: 14px; font-weight: 600; color: %1;").arg(scheme.onSurfaceVariant.name());
    });
    // The setter captures the label pointer and the catalogue entry by value. Running it again
    // after a language switch calls translated(text) anew.
    m_texts.push_back([label, text] { label->setText(translated(text)); });
    m_column->addWidget(label);
    m_column->addSpacing(below);
    return label;
}

QLabel *EditChatFormColumn::note(CatalogueText text, int below)
{
    auto *label = new QLabel(m_form);
    // Notes wrap so that a long translation grows downwards and does not widen the column.
    label->setWordWrap(true);
    keepMuted(label);
    m_texts.push_back([label, text] { label->setText(translated(text)); });
    m_column->addWidget(label);
    m_column->addSpacing(below);
    return label;
}

ToggleSwitch *EditChatFormColumn::settingsTile(
    const QString &objectName, const QString &icon, CatalogueText title, CatalogueText subtitle, bool on)
{
    auto *row = new QWidget(m_form);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    rowLayout->setSpacing(12);
    auto *iconLabel = new QLabel(row);
    // The icon tint is a fixed grey, not a theme colour, so unlike the texts it stays the same
    // after a theme switch.
    iconLabel->setPixmap(materialPixmap(icon, QColor(0x75, 0x75, 0x75), 22, 2.0));
    rowLayout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(2);
    auto *titleLabel = new QLabel(row);
    titleLabel->setWordWrap(true);
    titleLabel->setStyleSheet(QStringLiteral("font-size: 15px;"));
    auto *subtitleLabel = new QLabel(row);
    subtitleLabel->setWordWrap(true);
    keepMuted(subtitleLabel);
    textColumn->addWidget(titleLabel);
    textColumn->addWidget(subtitleLabel);
    // Stretch factor 1 gives the text column all the spare width. This pushes the toggle to the
    // right edge, and long titles wrap instead of squeezing it.
    rowLayout->addLayout(textColumn, 1);
    auto *toggle = new ToggleSwitch(row);
    // The object name is the toggle's only identifier, so each caller passes a distinct one.
    toggle->setObjectName(objectName);
    toggle->setChecked(on);
    rowLayout->addWidget(toggle, 0, Qt::AlignVCenter);
    // A single setter refreshes both the title and the subtitle of this row.
    m_texts.push_back([titleLabel, subtitleLabel, title, subtitle] {
        titleLabel->setText(translated(title));
        subtitleLabel->setText(translated(subtitle));
    });
    m_column->addWidget(row);
    return toggle;
}

void EditChatFormColumn::divider()
{
    auto *line = new QFrame(m_form);
    line->setFrameShape(QFrame::NoFrame);
    // A one-pixel rule. With the frame shape set to none, its visible colour comes only from the
    // themed background below.
    line->setFixedHeight(1);
    keepThemedSheet(line,
        [](const ColorScheme &scheme) { return QStringLiteral("background: %1;").arg(scheme.outlineVariant.name()); });
    m_column->addWidget(line);
}

} // namespace moxil
