/*
 * Shows a warning bar while the nearest AuthBloc reports an authenticated user whose e-mail is
 * unconfirmed. The constructor builds an inner bar with an icon, a wrapping text and a link,
 * colours it from the palette's lightness and hides it. event() calls followAuthBloc on every
 * reparent and show; that looks up the AuthBloc, moves the stateChanged connection to it and
 * pushes its current state into setAuthState. setAuthState changes visibility only when the
 * outcome of needsConfirmation changes.
 */
#include "presentation/widgets/email_verification_banner.h"

#include "core/di/provider.h"
#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/auth/auth_bloc.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/widgets/keep_translated.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

bool needsConfirmation(const AuthState &state)
{
    // Any state other than Authenticated, and a verified user, give false.
    const auto *authenticated = std::get_if<Authenticated>(&state);
    return authenticated && !authenticated->user.emailVerified;
}

} // namespace

EmailVerificationBanner::EmailVerificationBanner(QWidget *parent)
    : QWidget(parent)
    , m_bar(new QWidget(this))
    , m_text(new QLabel(m_bar))
    , m_link(new QPushButton(m_bar))
{
    setObjectName(QStringLiteral("emailVerificationBanner"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_bar->setObjectName(QStringLiteral("emailVerificationBannerBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);

    // A window colour with lightness below 128 counts as dark; the colours are picked once here,
    // at construction.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const QColor background = dark ? QColor(0x4A, 0x36, 0x10) : QColor(0xFF, 0xF3, 0xE0);
    const QColor foreground = dark ? QColor(0xFF, 0xCC, 0x80) : QColor(0xB2, 0x4A, 0x00);
    m_bar->setStyleSheet(QStringLiteral("#emailVerificationBannerBar { background: %1; }").arg(background.name()));

    // The banner itself stays visible (so it hears its own show) and is as tall as the bar: 0 when hidden.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_bar);

    auto *layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(16, 8, 12, 8);
    layout->setSpacing(10);

    auto *icon = new QLabel(m_bar);
    icon->setPixmap(materialPixmap(QStringLiteral("email"), foreground, 20, devicePixelRatioF()));
    layout->addWidget(icon);

    m_text->setObjectName(QStringLiteral("emailVerificationBannerText"));
    keepTranslated(m_text, [label = m_text] { label->setText(translated(&AppLocalizations::emailNotVerifiedBanner)); });
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(foreground.name()));
    layout->addWidget(m_text, 1);

    m_link->setObjectName(QStringLiteral("emailVerificationBannerLink"));
    keepTranslated(m_link, [link = m_link] { link->setText(translated(&AppLocalizations::confirmEmail)); });
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; background: transparent; font-size: 13px; font-weight: 600; border: none;"
        " padding: 4px 8px; text-decoration: underline; }")
                              .arg(foreground.name()));
    layout->addWidget(m_link);
    connect(m_link, &QPushButton::clicked, this, [this] {
        openRoute(this, { QStringLiteral("/profile/account") }); // over the whole window, whatever the width
        // Emitted after openRoute, so a listener finds the account settings already opened.
        emit confirmRequested();
    });

    // Starts hidden, matching m_showing's false, so a first state that needs no confirmation
    // changes nothing.
    m_bar->setVisible(false);
}

void EmailVerificationBanner::setAuthState(const AuthState &state)
{
    const bool showing = needsConfirmation(state);
    // An unchanged outcome returns early, so repeated state emissions cause no relayout.
    if (showing == m_showing)
        return;
    m_showing = showing;
    m_bar->setVisible(showing);
    // Lets the parent layout recompute the banner's height, which drops to 0 with the bar hidden.
    updateGeometry();
}

bool EmailVerificationBanner::event(QEvent *event)
{
    // The holder is provided above us; it can be found only once we are placed in the tree.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        followAuthBloc();
    return QWidget::event(event);
}

void EmailVerificationBanner::followAuthBloc()
{
    AuthBloc *bloc = lookup<AuthBloc>(this);
    // The same bloc, including none twice, needs nothing done, which also avoids duplicate
    // connections.
    if (bloc == m_authBloc)
        return;
    if (m_authBloc)
        disconnect(m_authBloc, nullptr, this, nullptr);
    m_authBloc = bloc;
    if (!bloc) {
        // With no bloc, AuthInitial is applied, which never needs confirmation and hides the bar.
        setAuthState(AuthInitial {});
        return;
    }
    connect(bloc, &BlocBase::stateChanged, this, [this] {
        // The QPointer is null once the bloc is destroyed, so a late emission is ignored.
        if (m_authBloc)
            setAuthState(m_authBloc->state());
    });
    // Applies the current state at once instead of waiting for the next change.
    setAuthState(bloc->state());
}

} // namespace moxil
