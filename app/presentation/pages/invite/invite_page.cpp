/*
 * Builds the invite page: a banner with the chat name, three numbered reward conditions, a
 * time-limit note, an error line and, below, either the create-link button or the link box with
 * copy, share and create-new buttons. _generate resolves the chat id, asks the backend for a
 * referral token and stores it in m_token; render switches the lower block on whether a token is
 * present and on m_running. Copy and share both put _link on the clipboard. withCachedName may
 * later replace the banner's chat name with one read from the local database.
 */
#include "presentation/pages/invite/invite_page.h"

#include "core/constants/api_config.h"
#include "core/di/service_locator.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/theme/theme_changes.h"
#include "core/utils/background_task.h"
#include "core/utils/errors.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/local/local_database.h"
#include "domain/entities/chat_with_actions.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/chat_admin/failure_text.h"
#include "presentation/widgets/page_app_bar.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/themed_icon_label.h"
#include "presentation/widgets/transient_bar.h"

#include <QClipboard>
#include <QEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace moxil {

namespace {

// Formats a colour with the given opacity as a stylesheet rgba(); for example alpha 0.12 yields
// "rgba(r,g,b,0.12)" with the colour's own channels.
QString rgba(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

// A full-width, 48-pixel pill in the primary colour with an icon before its label, both centred; built from
// labels so that a right-to-left language keeps the icon beside its text.
QPushButton *filledButton(
    const QString &name, const QString &icon, QWidget *parent, QLabel *&iconLabelOut, QLabel *&textOut)
{
    // iconLabelOut and textOut hand the labels back so callers can swap the icon and retranslate
    // the text.
    auto *button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedHeight(48);
    keepThemedSheet(button, [name](const ColorScheme &scheme) {
        return QStringLiteral("QPushButton#%1 { background: %2; border-radius: 22px; border: none; padding: 0; "
                              "min-height: 48px; max-height: 48px; }"
                              "QPushButton#%1:disabled { background: %3; }")
            .arg(name, scheme.primary.name(), rgba(scheme.primary, 0.5));
    });
    // Stretches on both sides centre the icon and text; index 1 in this row lies between the first
    // stretch and the icon, where the create button's spinner is inserted.
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(8);
    row->addStretch();
    iconLabelOut = themedIconLabel(icon, &ColorScheme::onPrimary, 20, button);
    // Both labels let clicks through to the button underneath.
    iconLabelOut->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(iconLabelOut);
    textOut = new QLabel(button);
    textOut->setAttribute(Qt::WA_TransparentForMouseEvents);
    keepThemedSheet(textOut, [](const ColorScheme &scheme) {
        return QStringLiteral("color: %1; font-weight: 600; background: transparent;").arg(scheme.onPrimary.name());
    });
    row->addWidget(textOut);
    row->addStretch();
    return button;
}

bool isNumericId(const QString &key)
{
    // Anchored, so the whole key must be digits: "123" matches, while "12a", "-5" and an empty key
    // do not.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    return digits.match(key).hasMatch();
}

} // namespace

InvitePage::InvitePage(const QString &chatId, const QString &chatName, QWidget *parent)
    : QWidget(parent)
    , m_chatId(chatId)
    , m_chatName(chatName)
{
    setObjectName(QStringLiteral("invitePage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new PageAppBar(QString(), QStringLiteral("invite"), this);
    outer->addWidget(m_appBar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("inviteScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll, 1);
    // The content keeps a readable width on wide windows, centred.
    auto *frame = new QWidget(scroll);
    auto *centred = new QHBoxLayout(frame);
    centred->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget(frame);
    content->setObjectName(QStringLiteral("inviteContent"));
    content->setMaximumWidth(680);
    centred->addWidget(content);
    scroll->setWidget(frame);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 24);
    column->setSpacing(12);

    // Banner.
    auto *banner = new QFrame(content);
    banner->setObjectName(QStringLiteral("inviteBanner"));
    keepThemedSheet(banner, [](const ColorScheme &scheme) {
        return QStringLiteral("QFrame#inviteBanner { background: %1; border-radius: 16px; }")
            .arg(rgba(scheme.primary, 0.12));
    });
    auto *bannerLayout = new QVBoxLayout(banner);
    bannerLayout->setContentsMargins(20, 20, 20, 20);
    bannerLayout->addWidget(themedIconLabel(QStringLiteral("group_add"), &ColorScheme::primary, 48, banner), 0, Qt::AlignHCenter);
    m_headline = new QLabel(banner);
    m_headline->setObjectName(QStringLiteral("inviteHeadline"));
    m_headline->setAlignment(Qt::AlignCenter);
    QFont headlineFont = font();
    headlineFont.setPixelSize(22);
    headlineFont.setWeight(QFont::Bold);
    m_headline->setFont(headlineFont);
    bannerLayout->addWidget(m_headline);
    m_bannerText = new QLabel(banner);
    m_bannerText->setObjectName(QStringLiteral("inviteBannerText"));
    m_bannerText->setAlignment(Qt::AlignCenter);
    m_bannerText->setWordWrap(true);
    bannerLayout->addWidget(m_bannerText);
    column->addWidget(banner);

    m_conditionsHeading = new QLabel(content);
    m_conditionsHeading->setObjectName(QStringLiteral("inviteConditionsHeading"));
    QFont headingFont = font();
    headingFont.setPixelSize(17);
    headingFont.setWeight(QFont::DemiBold);
    m_conditionsHeading->setFont(headingFont);
    column->addSpacing(4);
    column->addWidget(m_conditionsHeading);

    const QStringList icons
        = { QStringLiteral("person_add"), QStringLiteral("chat_bubble"), QStringLiteral("bar_chart") };
    // Exactly three cards are built; retranslate indexes m_conditionTitles and m_conditionTexts 0
    // to 2 and relies on this order.
    for (int i = 0; i < 3; ++i) {
        auto *card = new QFrame(content);
        card->setObjectName(QStringLiteral("inviteCondition%1").arg(i + 1));
        // The object name is captured by value so each card's rule names only itself.
        keepThemedSheet(card, [name = card->objectName()](const ColorScheme &scheme) {
            return QStringLiteral("QFrame#%1 { background: %2; border-radius: 12px; }")
                .arg(name, scheme.surfaceContainerHigh.name());
        });
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto *number = new QLabel(QString::number(i + 1), card);
        number->setFixedSize(28, 28);
        number->setAlignment(Qt::AlignCenter);
        keepThemedSheet(number, [](const ColorScheme &scheme) {
            return QStringLiteral("background: %1; color: %2; border-radius: 14px; font-weight: 700;")
                .arg(scheme.primary.name(), scheme.onPrimary.name());
        });
        // Number and icon align to the top so they stay beside the first line when the title
        // wraps.
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(themedIconLabel(icons[i], &ColorScheme::primary, 24, card), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto *title = new QLabel(card);
        QFont titleFont = font();
        titleFont.setWeight(QFont::DemiBold);
        title->setFont(titleFont);
        title->setWordWrap(true);
        auto *description = new QLabel(card);
        description->setWordWrap(true);
        keepThemedSheet(description, [](const ColorScheme &scheme) {
            return QStringLiteral("color: %1;").arg(scheme.onSurfaceVariant.name());
        });
        texts->addWidget(title);
        texts->addWidget(description);
        row->addLayout(texts, 1);
        m_conditionTitles.append(title);
        m_conditionTexts.append(description);
        column->addWidget(card);
    }

    auto *note = new QFrame(content);
    note->setObjectName(QStringLiteral("inviteNote"));
    // Set once with fixed colours, not through keepThemedSheet.
    note->setStyleSheet(QStringLiteral("QFrame#inviteNote { background: %1; border-radius: 12px; }")
                            .arg(rgba(QColor(0xFF, 0x98, 0x00), 0.14)));
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(14, 12, 14, 12);
    auto *timer = new QLabel(note);
    timer->setPixmap(materialPixmap(QStringLiteral("timer"), QColor(0xFF, 0x98, 0x00), 22, devicePixelRatioF()));
    timer->setFixedSize(22, 22);
    noteRow->addWidget(timer, 0, Qt::AlignTop);
    m_note = new QLabel(note);
    m_note->setWordWrap(true);
    noteRow->addWidget(m_note, 1);
    column->addWidget(note);

    m_error_label = new QLabel(content);
    m_error_label->setObjectName(QStringLiteral("inviteErrorText"));
    m_error_label->setAlignment(Qt::AlignCenter);
    m_error_label->setWordWrap(true);
    m_error_label->setStyleSheet(QStringLiteral("color: #F44336;"));
    column->addWidget(m_error_label);

    m_create = filledButton(
        QStringLiteral("inviteCreateButton"), QStringLiteral("link"), content, m_createIcon, m_createText);
    // The spinner lives inside the create button, and render shows it in place of the icon while a
    // request runs.
    m_createSpinner = new ProgressIndicator(m_create, 18, 2);
    m_createSpinner->setObjectName(QStringLiteral("inviteCreateSpinner"));
    keepThemed(m_createSpinner, [this] { m_createSpinner->setColor(AppTheme::current().onPrimary); });
    m_createSpinner->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cast holds since filledButton gave the button a QHBoxLayout.
    static_cast<QHBoxLayout *>(m_create->layout())->insertWidget(1, m_createSpinner);
    column->addWidget(m_create);

    m_linkBox = new QFrame(content);
    m_linkBox->setObjectName(QStringLiteral("inviteLinkBox"));
    keepThemedSheet(m_linkBox, [](const ColorScheme &scheme) {
        return QStringLiteral("QFrame#inviteLinkBox { border: 1px solid %1; border-radius: 12px; }")
            .arg(scheme.outlineVariant.name());
    });
    auto *linkRow = new QHBoxLayout(m_linkBox);
    linkRow->setContentsMargins(14, 10, 8, 10);
    auto *linkTexts = new QVBoxLayout();
    m_linkLabel = new QLabel(m_linkBox);
    keepThemedSheet(m_linkLabel, [](const ColorScheme &scheme) {
        return QStringLiteral("color: %1; font-size: 12px;").arg(scheme.onSurfaceVariant.name());
    });
    m_link = new QLabel(m_linkBox);
    m_link->setObjectName(QStringLiteral("inviteLinkText"));
    m_link->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Selectable so the link can also be copied by hand.
    m_link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_link->setWordWrap(true);
    linkTexts->addWidget(m_linkLabel);
    linkTexts->addWidget(m_link);
    linkRow->addLayout(linkTexts, 1);
    m_copy = new QToolButton(m_linkBox);
    m_copy->setObjectName(QStringLiteral("inviteCopyButton"));
    m_copy->setIcon(materialIcon(QStringLiteral("content_copy"), &ColorScheme::primary, 22));
    m_copy->setAutoRaise(true);
    linkRow->addWidget(m_copy);
    column->addWidget(m_linkBox);

    // The share icon label is not kept; only its text is retranslated.
    QLabel *shareIcon = nullptr;
    m_share
        = filledButton(QStringLiteral("inviteShareButton"), QStringLiteral("share"), content, shareIcon, m_shareText);
    column->addWidget(m_share);
    m_createNew = new QPushButton(content);
    m_createNew->setObjectName(QStringLiteral("inviteCreateNewButton"));
    m_createNew->setFixedHeight(48);
    keepThemedSheet(m_createNew, [](const ColorScheme &scheme) {
        return QStringLiteral(
            "QPushButton#inviteCreateNewButton { background: transparent; color: %1; "
            "border: 1px solid %2; border-radius: 22px; padding: 0; min-height: 46px; max-height: 46px; }"
            "QPushButton#inviteCreateNewButton:disabled { color: %3; }")
            .arg(scheme.primary.name(), scheme.outline.name(), rgba(scheme.onSurface, 0.38));
    });
    column->addWidget(m_createNew);
    column->addStretch();

    // Create and create-new share one handler; _generate itself ignores a click while a request
    // runs.
    const auto generate = [this] { startDetached(_generate(), QStringLiteral("Creating an invite link")); };
    connect(m_create, &QPushButton::clicked, this, generate);
    connect(m_createNew, &QPushButton::clicked, this, generate);
    connect(m_copy, &QToolButton::clicked, this, &InvitePage::_copyLink);
    connect(m_share, &QPushButton::clicked, this, &InvitePage::_copyLink);
    // retranslate needs every label built above, and render the buttons, link box and spinner; so
    // both run last.
    retranslate();
    render();
}

InvitePage *InvitePage::withCachedName(const QString &chatId, const QString &placeholder, QWidget *parent)
{
    auto *page = new InvitePage(chatId, placeholder, parent);
    // The local lookup takes only numeric ids and needs the database registered; otherwise the
    // placeholder stays the name.
    if (isNumericId(chatId) && sl.isRegistered<LocalDatabase>())
        startDetached(page->readCachedName(), QStringLiteral("Reading the invited chat's name"));
    return page;
}

QCoro::Task<void> InvitePage::readCachedName()
{
    QPointer<InvitePage> alive(this);
    const std::optional<Chat> chat = co_await sl.get<LocalDatabase>()->getChatById(m_chatId.toLongLong());
    // When the page was destroyed, the chat is not cached or its name is empty, the placeholder
    // stays.
    if (!alive || !chat || chat->name.isEmpty())
        co_return;
    // Stored in m_chatName too, so a later retranslate keeps the cached name instead of the
    // placeholder.
    m_chatName = chat->name;
    m_bannerText->setText(AppLocalizations::of().inviteToChatMessage(m_chatName));
}

void InvitePage::changeEvent(QEvent *event)
{
    // Only texts change with the language; render sets no localized text.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void InvitePage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_appBar->titleLabel()->setText(l10n.inviteFriendTitle());
    m_headline->setText(l10n.earn10Tolvens());
    m_bannerText->setText(l10n.inviteToChatMessage(m_chatName));
    m_conditionsHeading->setText(l10n.inviteRewardConditions());
    const QStringList titles = { l10n.inviteConditionNewRegistration(), l10n.inviteConditionCreateChat(),
        l10n.inviteConditionActive3Days() };
    const QStringList texts = { l10n.inviteConditionNewRegistrationDesc(), l10n.inviteConditionCreateChatDesc(),
        l10n.inviteConditionActive3DaysDesc() };
    for (int i = 0; i < 3; ++i) {
        m_conditionTitles[i]->setText(titles[i]);
        m_conditionTexts[i]->setText(texts[i]);
    }
    m_note->setText(l10n.inviteConditionsTimeLimit());
    m_createText->setText(l10n.createInviteLink());
    m_create->setAccessibleName(l10n.createInviteLink());
    m_linkLabel->setText(l10n.yourInviteLink());
    m_copy->setToolTip(l10n.copyButton());
    m_shareText->setText(l10n.shareInviteLink());
    m_share->setAccessibleName(l10n.shareInviteLink());
    m_createNew->setText(l10n.createNewLink());
}

QString InvitePage::webSiteAddress()
{
    // Strips a trailing "/api" so the link points at the site root: a base "X/api" gives "X", and
    // a base without that suffix is returned as is.
    QString base = ApiConfig::baseUrl();
    if (base.endsWith(QLatin1String("/api")))
        base.chop(4);
    return base;
}

QString InvitePage::_link() const
{
    // No token, no link; _copyLink relies on the empty text to do nothing.
    if (!m_token)
        return QString();
    return webSiteAddress() + QStringLiteral("/referral/") + *m_token;
}

void InvitePage::render()
{
    m_error_label->setVisible(m_error.has_value());
    m_error_label->setText(m_error.value_or(QString()));
    const bool hasToken = m_token.has_value();
    // Without a token only the create button shows; with one the link box, share and create-new
    // buttons replace it.
    m_create->setVisible(!hasToken);
    // Both create buttons are disabled and the spinner replaces the icon while m_running is set.
    m_create->setEnabled(!m_running);
    m_createSpinner->setVisible(m_running);
    m_createIcon->setVisible(!m_running);
    m_linkBox->setVisible(hasToken);
    m_share->setVisible(hasToken);
    m_createNew->setVisible(hasToken);
    m_createNew->setEnabled(!m_running);
    m_link->setText(_link());
}

QCoro::Task<void> InvitePage::_generate()
{
    // A second call during a request returns at once, so double clicks create one link.
    if (m_running)
        co_return;
    QPointer<InvitePage> alive(this);
    m_running = true;
    m_error.reset();
    render();
    try {
        std::shared_ptr<ApiDataSource> api = sl.get<ApiDataSource>();
        QString id = m_chatId;
        // A non-numeric key, such as a name from the route, is first resolved to the chat's
        // numeric id.
        if (!isNumericId(id)) {
            // The request names the chat by its id, never by a username from the route.
            const ChatWithActions loaded = co_await api->getChatById(id);
            // After each await the page may be gone; no member may be touched then.
            if (!alive)
                co_return;
            // A chat id of 0 is turned into a FormatError, caught below and shown as the error
            // text.
            if (loaded.chat.id == 0)
                throw FormatError(AppLocalizations::of().replyWithoutId());
            id = QString::number(loaded.chat.id);
        }
        const nlohmann::json reply = co_await api->createReferralInvite(id);
        if (!alive)
            co_return;
        // The token counts only in an object reply with a non-empty string under "token"; any
        // other reply clears m_token, which brings the create button back.
        const auto token = reply.is_object() ? reply.find("token") : reply.end();
        if (reply.is_object() && token != reply.end() && token->is_string() && !token->get<std::string>().empty())
            m_token = QString::fromStdString(token->get<std::string>());
        else
            m_token.reset();
    } catch (const std::exception &error) {
        // On failure m_token keeps its previous value, so an existing link stays shown above the
        // error.
        if (!alive)
            co_return;
        m_error = failureText(error);
    }
    // Reached after success and after a caught failure, so the buttons are enabled again in both
    // cases.
    m_running = false;
    render();
}

void InvitePage::_copyLink()
{
    const QString link = _link();
    if (link.isEmpty())
        return;
    // The copy button and the share button both end here, so sharing means copying the link.
    QGuiApplication::clipboard()->setText(link);
    showTransientBar(this, AppLocalizations::of().linkCopied());
}

} // namespace moxil
