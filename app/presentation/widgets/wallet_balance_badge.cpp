/*
 * A tool button that shows the wallet balance as a moon glyph and a number, and opens the wallet
 * page when clicked. It finds a WalletBloc on first show and renders again on each of its state
 * changes. It paints the two parts itself in separate fonts, and m_balanceText drives both the
 * painting and the size hint.
 */
#include "presentation/widgets/wallet_balance_badge.h"

#include "core/di/provider.h"
#include "core/di/service_locator.h"
#include "core/theme/emoji_font_loader.h"
#include "core/utils/background_task.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/wallet/wallet_bloc.h"
#include "presentation/navigation/app_router.h"
#include "presentation/navigation/page_navigation.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace moxil {

namespace {
const QString kMoon = QStringLiteral("🌕");
constexpr int kPaddingH = 10;
constexpr int kGap = 4;

QFont badgeFont(const QFont &base, bool bold)
{
    QFont font = base;
    font.setPixelSize(15);
    font.setBold(bold);
    return font;
}

// The moon in colour: the emoji family first, before text fonts that draw it as an outline.
QFont moonFont(const QFont &base)
{
    QFont font = badgeFont(base, false);
    QStringList families = base.families();
    if (families.isEmpty())
        families << base.family();
    // Putting the emoji family first makes it the first font tried for the glyph, with the base
    // families kept as fallbacks.
    families.prepend(QString::fromLatin1(EmojiFontLoader::familyName));
    font.setFamilies(families);
    return font;
}
} // namespace

WalletBalanceBadge::WalletBalanceBadge(QWidget *parent)
    : QToolButton(parent)
    , m_balanceText(QStringLiteral("–"))
{
    setObjectName(QStringLiteral("walletBalanceBadge"));
    setCursor(Qt::PointingHandCursor);
    setAutoRaise(true);
    // When no localizations are loaded, a default AppLocalizations supplies the text.
    setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).tolvensBalance());
    connect(this, &QToolButton::clicked, this, &WalletBalanceBadge::openWallet);
    render();
}

void WalletBalanceBadge::openWallet()
{
    openPage(this, { QStringLiteral("/wallet"), {}, PageRequest::Mode::go });
}

void WalletBalanceBadge::showEvent(QShowEvent *event)
{
    QToolButton::showEvent(event);
    // The holder is provided by the root above the page; found once the badge sits in the tree.
    if (!m_bloc) {
        // Looked up on each show until one is found, in the widget tree first and the service
        // locator second; once found it is kept, so the signal is connected only once.
        m_bloc = lookup<WalletBloc>(this);
        if (!m_bloc && sl.isRegistered<WalletBloc>())
            m_bloc = sl.get<WalletBloc>().get();
        if (m_bloc)
            connect(m_bloc, &BlocBase::stateChanged, this, &WalletBalanceBadge::render);
    }
    render();
}

void WalletBalanceBadge::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        setToolTip(AppLocalizations::maybeOf().value_or(AppLocalizations()).tolvensBalance());
    QToolButton::changeEvent(event);
}

void WalletBalanceBadge::render()
{
    // No bloc, or any state other than WalletLoaded, shows the dash.
    const auto *loaded = m_bloc ? std::get_if<WalletLoaded>(&m_bloc->state()) : nullptr;
    const QString text = loaded ? QString::number(loaded->wallet.balance) : QStringLiteral("–");
    setText(kMoon + QLatin1Char(' ') + text);
    // The layout is told only when the number changes, because the size hint depends on it.
    if (text != m_balanceText) {
        m_balanceText = text;
        updateGeometry();
    }
    update();
}

QSize WalletBalanceBadge::sizeHint() const
{
    const QFontMetrics moon(moonFont(font()));
    const QFontMetrics digits(badgeFont(font(), true));
    const int width = kPaddingH * 2 + moon.horizontalAdvance(kMoon) + kGap + digits.horizontalAdvance(m_balanceText);
    return { width, std::max(moon.height(), digits.height()) + 16 };
}

void WalletBalanceBadge::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws only the button's panel; text and icon are cleared so they do not appear
    // twice beside the custom drawing.
    option.text.clear();
    option.icon = QIcon();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const QFont moonGlyph = moonFont(font());
    const QFont digitFont = badgeFont(font(), true);
    const int moonWidth = QFontMetrics(moonGlyph).horizontalAdvance(kMoon);
    const int digitsWidth = QFontMetrics(digitFont).horizontalAdvance(m_balanceText);
    const int total = moonWidth + kGap + digitsWidth;
    // Example: width 100, moon 20 and digits 30 give total 54 and x 23; left to right, the moon
    // spans 23 to 43 and the digits start at 47; right to left, the digits start at 23 and the
    // moon at 57.
    int x = (width() - total) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRect moonRect(x, 0, moonWidth, height());
    QRect digitsRect(x + moonWidth + kGap, 0, digitsWidth, height());
    if (rtl) {
        // The moon stays at the reading start: on the right.
        digitsRect.moveLeft(x);
        moonRect.moveLeft(x + digitsWidth + kGap);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(moonGlyph);
    painter.drawText(moonRect, Qt::AlignCenter, kMoon);
    painter.setFont(digitFont);
    painter.drawText(digitsRect, Qt::AlignCenter, m_balanceText);
}

} // namespace moxil
