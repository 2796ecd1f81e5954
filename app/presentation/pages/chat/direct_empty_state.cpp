/*
 * Builds the page shown for a direct chat that does not exist yet: a fixed-height top bar with a
 * back button and title, a centred icon with an invitation and a hint, and a bottom bar with a
 * text field and a send button. The widget only reports intent through backRequested and
 * sendRequested; its owner reads field() and calls setSending around the send. Colours are set
 * through keepThemedSheet callbacks so they follow theme changes, and texts are set in
 * retranslate, which runs at the end of construction and again on each language change. Enter in
 * the field requests a send through the event filter, while Shift+Enter reaches the editor.
 */
#include "presentation/pages/chat/direct_empty_state.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/navigation/focus_landing.h"
#include "presentation/navigation/right_panel_stack.h"
#include "presentation/widgets/themed_icon_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

DirectEmptyState::DirectEmptyState(
    const QString &title, const QString &peerUsername, const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_peerUsername(peerUsername)
    , m_name(name)
{
    setObjectName(QStringLiteral("directEmptyState"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("directEmptyAppBar"));
    bar->setFixedHeight(56);
    // Without WA_StyledBackground a plain QWidget does not paint the stylesheet background.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    keepThemedSheet(bar, [](const ColorScheme &scheme) {
        return QStringLiteral("#directEmptyAppBar { background: %1; border-bottom: 1px solid %2; }")
            .arg(scheme.surface.name(), scheme.outlineVariant.name());
    });
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(8, 0, 16, 0);
    m_back = new QToolButton(bar);
    m_back->setObjectName(QStringLiteral("chatBackButton"));
    m_back->setIcon(backArrowIcon(&ColorScheme::onSurfaceVariant));
    m_back->setIconSize(QSize(24, 24));
    m_back->setAutoRaise(true);
    connect(m_back, &QToolButton::clicked, this, &DirectEmptyState::backRequested);
    barLayout->addWidget(m_back);
    m_title = new QLabel(title, bar);
    m_title->setObjectName(QStringLiteral("directEmptyTitle"));
    // Plain text keeps a title taken from user data from being read as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 500;"));
    barLayout->addWidget(m_title, 1);
    layout->addWidget(bar);

    auto *centre = new QWidget(this);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(32, 24, 32, 24);
    centreLayout->setSpacing(12);
    centreLayout->addStretch(1);
    QLabel *icon = themedIconLabel(QStringLiteral("chat_bubble_outline"), &ColorScheme::outline, 80, centre, false);
    icon->setAlignment(Qt::AlignCenter);
    centreLayout->addWidget(icon);
    m_text = new QLabel(centre);
    m_text->setObjectName(QStringLiteral("directEmptyText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 500;"));
    centreLayout->addWidget(m_text);
    m_hint = new QLabel(centre);
    m_hint->setObjectName(QStringLiteral("directEmptyHint"));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    keepThemedSheet(m_hint,
        [](const ColorScheme &scheme) { return QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name()); });
    centreLayout->addWidget(m_hint);
    centreLayout->addStretch(1);
    layout->addWidget(centre, 1);

    auto *input = new QWidget(this);
    input->setObjectName(QStringLiteral("directEmptyInputBar"));
    input->setAttribute(Qt::WA_StyledBackground, true);
    keepThemedSheet(input, [](const ColorScheme &scheme) {
        return QStringLiteral("#directEmptyInputBar { background: %1; border-top: 1px solid %2; }")
            .arg(scheme.surface.name(), scheme.outlineVariant.name());
    });
    auto *inputLayout = new QHBoxLayout(input);
    inputLayout->setContentsMargins(8, 8, 8, 8);
    m_field = new QPlainTextEdit(input);
    setLandingControl(m_field); // a conversation opens ready to type
    m_field->setObjectName(QStringLiteral("direct_empty_input"));
    m_field->setFixedHeight(44);
    // Tab moves focus to the next control instead of inserting a tab character.
    m_field->setTabChangesFocus(true);
    keepThemedSheet(m_field, [](const ColorScheme &scheme) {
        return QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 18px; padding: 4px 10px;"
                              " background: %2; }")
            .arg(scheme.outline.name(), scheme.surfaceContainerLowest.name());
    });
    // The filter sees key presses before the editor does, so Return can send instead of inserting
    // a newline.
    m_field->installEventFilter(this);
    inputLayout->addWidget(m_field, 1);
    m_send = new QToolButton(input);
    m_send->setObjectName(QStringLiteral("directEmptySend"));
    m_send->setIcon(materialIcon(QStringLiteral("send"), &ColorScheme::onPrimary, 22, IconFlow::Mirrored));
    m_send->setIconSize(QSize(22, 22));
    m_send->setFixedSize(44, 44);
    m_send->setCursor(Qt::PointingHandCursor);
    keepThemedSheet(m_send, [](const ColorScheme &scheme) {
        return QStringLiteral("QToolButton { background: %1; border-radius: 22px; border: none; }")
            .arg(scheme.primary.name());
    });
    connect(m_send, &QToolButton::clicked, this, &DirectEmptyState::sendRequested);
    inputLayout->addWidget(m_send);
    layout->addWidget(input);
    retranslate();
}

void DirectEmptyState::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::maybeOf().value_or(AppLocalizations());
    // The wording picks the username first, with an "@" prefix, then the name, then a generic
    // text: username "peer1" gives directEmptyWith("@peer1"), and an empty username with name
    // "Sam" gives directEmptyWith("Sam").
    if (!m_peerUsername.isEmpty())
        m_text->setText(l10n.directEmptyWith(QStringLiteral("@") + m_peerUsername));
    else if (!m_name.isEmpty())
        m_text->setText(l10n.directEmptyWith(m_name));
    else
        m_text->setText(l10n.directEmptyWithUser());
    m_hint->setText(l10n.directEmptyHint());
    m_field->setPlaceholderText(l10n.directMessageHint());
    m_send->setToolTip(l10n.sendTooltip());
}

void DirectEmptyState::setSending(bool sending)
{
    m_sending = sending;
    // Read-only keeps the text visible but blocks edits, and the disabled send button blocks
    // clicks.
    m_field->setReadOnly(sending);
    m_send->setEnabled(!sending);
}

void DirectEmptyState::changeEvent(QEvent *event)
{
    // Texts are refreshed on language change before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void DirectEmptyState::showEvent(QShowEvent *event)
{
    // On the panel, drawPanelBackStep drives the back button's visibility through the callback,
    // whose QPointer makes a call after the button is destroyed do nothing; when it returns false
    // the page's own back button is always shown.
    QWidget::showEvent(event);
    // On the panel the bar shows the panel's back step beside the title, so the page keeps one header row.
    QPointer<QToolButton> back(m_back);
    if (!drawPanelBackStep(this, [back](bool shown) {
            if (back)
                back->setVisible(shown);
        }))
        m_back->setVisible(true);
}

bool DirectEmptyState::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Return and the keypad's Enter without Shift request a send; Shift+Enter falls through
        // and the editor inserts a newline.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            if (!m_sending)
                emit sendRequested();
            // The key is consumed even while sending, so Enter never inserts a newline and never
            // requests a second send.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace moxil
