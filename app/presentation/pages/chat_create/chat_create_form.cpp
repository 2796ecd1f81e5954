/*
 * Builds the chat creation form: an emoji button that opens a picker overlay, a name field with an
 * inline error, a colour picker over a fixed palette, and a create button whose coin, label and
 * spinner sit in a layout of their own inside it. The chosen icon and colour are kept in m_icon
 * and m_color, while the name is read from the field on demand. validate checks the name with
 * nameError and marks the field. The owner calls setCreateEnabled and setCreating, and both rerun
 * retranslate to recolour the button's contents. A click only emits createPressed.
 */
#include "presentation/pages/chat_create/chat_create_form.h"

#include "core/theme/material_icons.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/color_picker_widget.h"
#include "presentation/widgets/dialogs/modal_overlay.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/keep_translated.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/dialogs/dialog_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace moxil {

namespace {

AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

} // namespace

// Built once on first use. It hides QWidget::palette inside this class, which is why the widget
// palette is called as QWidget::palette() below.
const QStringList &ChatCreateForm::palette()
{
    static const QStringList colours { QStringLiteral("#FF6B6B"), QStringLiteral("#4ECDC4"), QStringLiteral("#45B7D1"),
        QStringLiteral("#96CEB4"), QStringLiteral("#FFEAA7"), QStringLiteral("#DDA0DD"), QStringLiteral("#98D8C8"),
        QStringLiteral("#F7DC6F"), QStringLiteral("#BB8FCE"), QStringLiteral("#85C1E9"), QStringLiteral("#F8C471"),
        QStringLiteral("#82E0AA") };
    return colours;
}

ChatCreateForm::ChatCreateForm(QString firstIcon, QWidget *parent)
    : QWidget(parent)
    , m_icon(std::move(firstIcon))
    , m_color(palette().first())
{
    setObjectName(QStringLiteral("chatCreateForm"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(10);

    auto *top = new QHBoxLayout();
    top->setSpacing(12);
    m_iconButton = new QPushButton(m_icon, this);
    m_iconButton->setObjectName(QStringLiteral("chatIconButton"));
    m_iconButton->setFixedSize(52, 52);
    m_iconButton->setCursor(Qt::PointingHandCursor);
    m_iconButton->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: palette(text);"
                                               " border: 1px solid #9E9E9E; border-radius: 8px; font-size: 26px;"
                                               " padding: 0; }"
                                               " QPushButton:hover { border-color: palette(highlight); }"));
    connect(m_iconButton, &QPushButton::clicked, this, [this] { showEmojiPicker(); });
    auto *nameColumn = new QVBoxLayout();
    nameColumn->setSpacing(2);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("chatNameField"));
    // Any edit clears the error at once; polish reapplies the stylesheet so that the changed
    // "error" property takes effect.
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_nameError->hide();
        m_name->setProperty("error", false);
        m_name->style()->polish(m_name);
        emit nameChanged();
    });
    m_nameError = new QLabel(this);
    m_nameError->setObjectName(QStringLiteral("chatNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
    m_nameError->setWordWrap(true);
    m_nameError->hide();
    nameColumn->addWidget(m_name);
    nameColumn->addWidget(m_nameError);
    top->addWidget(m_iconButton, 0, Qt::AlignTop);
    top->addLayout(nameColumn, 1);
    layout->addLayout(top);

    // The label above the circles: a flow of circles gets its height only from a vertical layout.
    m_colorLabel = new QLabel(this);
    m_colorLabel->setObjectName(QStringLiteral("chatColorLabel"));
    m_colors = new ColorPickerWidget(palette(), m_color, {}, this);
    m_colors->setObjectName(QStringLiteral("chatColorPicker"));
    connect(m_colors, &ColorPickerWidget::colorChanged, this, [this](const QString &colour) { setColor(colour); });
    layout->addWidget(m_colorLabel);
    layout->addWidget(m_colors);

    // The coin and the price are labels of their own inside the button, so they stay together in both
    // directions; the spinner takes their place while creating.
    m_create = new QPushButton(this);
    m_create->setObjectName(QStringLiteral("createChatButton"));
    m_create->setCursor(Qt::PointingHandCursor);
    m_create->setMinimumHeight(48);
    auto *buttonLayout = new QHBoxLayout(m_create);
    buttonLayout->setContentsMargins(12, 0, 12, 0);
    buttonLayout->setSpacing(8);
    m_coin = new QLabel(m_create);
    m_coin->setObjectName(QStringLiteral("createChatCoin"));
    m_createLabel = new QLabel(m_create);
    m_createLabel->setObjectName(QStringLiteral("createChatLabel"));
    m_spinner = new ProgressIndicator(m_create, 20, 2);
    m_spinner->setObjectName(QStringLiteral("createChatSpinner"));
    m_spinner->followParentText(); // the button's label colour, as the button shows it now
    m_spinner->hide();
    for (QWidget *part : std::initializer_list<QWidget *> { m_coin, m_createLabel, m_spinner })
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
    buttonLayout->addStretch(1);
    buttonLayout->addWidget(m_coin);
    buttonLayout->addWidget(m_createLabel);
    buttonLayout->addWidget(m_spinner);
    buttonLayout->addStretch(1);
    connect(m_create, &QPushButton::clicked, this, &ChatCreateForm::createPressed);
    layout->addWidget(m_create);
    retranslate();
}

QString ChatCreateForm::name() const
{
    return m_name->text();
}

void ChatCreateForm::setIcon(const QString &icon)
{
    m_icon = icon;
    m_iconButton->setText(icon);
}

void ChatCreateForm::setColor(const QString &color)
{
    // An unchanged colour returns early, so colorChanged fires only on a real change.
    if (color == m_color)
        return;
    m_color = color;
    m_colors->setSelectedColor(color);
    emit colorChanged(color);
}

// An empty name gives chatNameRequired; more than maxNameLength UTF-16 units, as QString::size
// counts them, gives chatNameTooLong; anything else gives no error.
std::optional<QString> ChatCreateForm::nameError(const QString &name)
{
    const AppLocalizations l10n = texts();
    if (name.isEmpty())
        return l10n.chatNameRequired();
    if (name.size() > maxNameLength)
        return l10n.chatNameTooLong();
    return std::nullopt;
}

bool ChatCreateForm::validate()
{
    // The error text, its visibility and the field's "error" property all follow this one result.
    const std::optional<QString> error = nameError(name());
    m_nameError->setText(error.value_or(QString()));
    m_nameError->setVisible(error.has_value());
    m_name->setProperty("error", error.has_value());
    m_name->style()->polish(m_name);
    return !error;
}

void ChatCreateForm::setCreateEnabled(bool enabled)
{
    m_create->setEnabled(enabled);
    // Reruns retranslate so the label and coin take the enabled or disabled colour.
    retranslate();
}

void ChatCreateForm::setCreating(bool creating)
{
    m_creating = creating;
    m_spinner->setVisible(creating);
    // retranslate hides the coin and label while creating, leaving the spinner in their place.
    retranslate();
}

ModalOverlay *ChatCreateForm::showEmojiPicker()
{
    // A centred overlay on this form. The card is built without a parent, so it takes the window's
    // palette explicitly.
    auto *overlay = new ModalOverlay(this, ModalOverlay::Placement::Centered);
    overlay->setInsets(24, 24);
    auto *card = new DialogCard();
    card->setObjectName(QStringLiteral("emojiPickerDialog"));
    card->setPalette(window()->palette());
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    auto *title = new QLabel(card);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 500;"));
    keepTranslated(title, [title] { title->setText(texts().selectEmoji()); });
    auto *scroll = new QScrollArea(card);
    scroll->setFixedSize(320, 320);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *grid = new EmojiGridWidget();
    grid->setExpanded(true);
    grid->setSelectedEmoji(m_icon);
    scroll->setWidget(grid);
    layout->addWidget(title);
    layout->addWidget(scroll, 0, Qt::AlignCenter);
    // The QPointer covers an overlay that is already gone when an emoji is picked.
    QPointer<ModalOverlay> guard(overlay);
    connect(grid, &EmojiGridWidget::emojiSelected, this, [this, guard](const QString &emoji) {
        setIcon(emoji);
        // The isDismissed check keeps the overlay from being dismissed twice.
        if (guard && !guard->isDismissed())
            guard->dismiss();
    });
    overlay->setContent(card);
    overlay->open();
    return overlay;
}

void ChatCreateForm::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Validates again only while an error is showing, so its message is retranslated without
        // marking a field that was never checked.
        if (m_nameError->isVisible())
            validate();
    } else if (event->type() == QEvent::PaletteChange) {
        // A palette change recolours the button's ink and spinner.
        retranslate();
    }
    QWidget::changeEvent(event);
}

void ChatCreateForm::retranslate()
{
    const AppLocalizations l10n = texts();
    m_name->setPlaceholderText(l10n.chatName());
    m_name->setToolTip(l10n.chatName());
    m_colorLabel->setText(l10n.colorLabel());
    m_iconButton->setToolTip(l10n.selectEmoji());
    // The colour on the theme's primary for an enabled button, the theme's disabled grey otherwise.
    QColor ink = QWidget::palette().color(QPalette::HighlightedText);
    if (!m_create->isEnabled()) {
        ink = QWidget::palette().color(QPalette::Text);
        // Disabled ink is the Text colour at 38 % opacity.
        ink.setAlphaF(0.38);
    }
    m_createLabel->setText(l10n.createChatForOneTolven());
    m_createLabel->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600; background: transparent;").arg(ink.name(QColor::HexArgb)));
    m_coin->setPixmap(materialPixmap(QStringLiteral("monetization_on"), ink, 20, devicePixelRatioF()));
    // The spinner always uses HighlightedText, since it only shows while the button is in use.
    m_spinner->setColor(QWidget::palette().color(QPalette::HighlightedText));
    m_coin->setVisible(!m_creating);
    m_createLabel->setVisible(!m_creating);
    m_create->setAccessibleName(l10n.createChatForOneTolven());
}

} // namespace moxil
