/*
 * Wraps a line edit in a search bar that emits queryChanged with the trimmed text once typing
 * pauses. Each user edit in onEdited updates the clear button and hands the text to the debouncer;
 * clear() empties the field, drops any pending call and emits an empty query at once.
 */
#include "presentation/pages/chats/universal_search_bar.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/widgets/keep_translated.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>

namespace moxil {

UniversalSearchBar::UniversalSearchBar(int debounceMs, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_debouncer(debounceMs)
{
    setObjectName(QStringLiteral("universalSearchBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    m_field->setObjectName(QStringLiteral("universalSearchField"));
    m_field->setFixedHeight(40);
    // The palette's placeholder colour, read from the theme each time the icons are drawn.
    m_field->addAction(materialIcon(QStringLiteral("search"), &ColorScheme::onSurfaceVariant, 20),
        QLineEdit::LeadingPosition);
    // Kept so that onEdited and clear can show and hide it; it starts hidden until the field holds
    // text.
    m_clear = m_field->addAction(
        materialIcon(QStringLiteral("close"), &ColorScheme::onSurfaceVariant, 18), QLineEdit::TrailingPosition);
    m_clear->setObjectName(QStringLiteral("universalSearchClear"));
    m_clear->setVisible(false);
    m_field->setStyleSheet(QStringLiteral("QLineEdit#universalSearchField { border-radius: 20px; padding: 0 6px; }"));
    setLandingControl(m_field); // the chats tab opens ready for a search
    layout->addWidget(m_field);
    keepTranslated(this, [this] {
        const AppLocalizations l10n = AppLocalizations::of();
        m_field->setPlaceholderText(l10n.searchChatsHint());
        m_field->setAccessibleName(l10n.searchChatsHint());
        m_clear->setToolTip(l10n.clearSearchTooltip());
        m_clear->setText(l10n.clearSearchTooltip());
    });
    // textEdited fires only for user edits, so the m_field->clear() inside clear() does not start
    // a debounced query of its own.
    connect(m_field, &QLineEdit::textEdited, this, &UniversalSearchBar::onEdited);
    connect(m_clear, &QAction::triggered, this, &UniversalSearchBar::clear);
}

void UniversalSearchBar::onEdited(const QString &text)
{
    const QString trimmed = text.trimmed();
    const bool hasText = !trimmed.isEmpty();
    // Only a change between empty and non-empty touches the button; a text of spaces counts as
    // empty and keeps it hidden.
    if (hasText != m_hasText) {
        m_hasText = hasText;
        m_clear->setVisible(hasText);
    }
    // The guard drops the emit when the bar is destroyed before the debounce ends.
    QPointer<UniversalSearchBar> self(this);
    m_debouncer.call([self, trimmed] {
        if (self)
            emit self->queryChanged(trimmed);
    });
}

void UniversalSearchBar::clear()
{
    m_field->clear();
    // Cancelling first keeps a query still waiting in the debouncer from arriving after the empty
    // one.
    m_debouncer.cancel();
    m_hasText = false;
    m_clear->setVisible(false);
    emit queryChanged(QString());
}

} // namespace moxil
