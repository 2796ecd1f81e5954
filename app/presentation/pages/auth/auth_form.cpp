/*
 * Provides the parts shared by the sign-in screens: a scrolling form column, a themed logo, a
 * labelled text field with a validation message, and helpers that add a heading or create the two
 * kinds of button. The column's side margins are recomputed from the viewport width on every
 * resize. The logo reads the theme whenever its palette or style changes and swaps its two parts
 * in a right-to-left layout. Each text is handed to keepTranslated as a callback that refills it
 * from its catalogue entry. A field's error state is a dynamic property read by the style sheet,
 * which is why validate polishes the entry again.
 */
#include "presentation/pages/auth/auth_form.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace moxil {

namespace {

// The placeholder role supplies the grey for the leading icons, read from the given palette so it
// follows palette changes.
QColor greyText(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

} // namespace

// ---- AuthFormLayout

AuthFormLayout::AuthFormLayout(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("authFormLayout"));
    setFrameShape(QFrame::NoFrame);
    // With resizable content the inner widget tracks the viewport's width, so the margins set in
    // applyPadding are what narrow the column. With horizontal scrolling off, the column never
    // scrolls sideways.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("authFormContent"));
    content->setAutoFillBackground(false);
    // m_outer carries the padding and the trailing stretch; m_column, nested inside it, is the
    // layout that screens fill.
    m_outer = new QVBoxLayout(content);
    m_column = new QVBoxLayout;
    m_column->setSpacing(16);
    m_outer->addLayout(m_column);
    // The column keeps its natural height at the top; the rest of the height stays empty.
    m_outer->addStretch(1);
    setWidget(content);
    // Neither the viewport nor the content fills its background, so the page behind the scroll
    // area shows through.
    viewport()->setAutoFillBackground(false);
    // Applied once here so the first layout already has margins, before any resize event arrives.
    applyPadding();
}

void AuthFormLayout::resizeEvent(QResizeEvent *event)
{
    // The base class resizes the viewport first, and applyPadding reads the viewport's new width,
    // so this order is needed.
    QScrollArea::resizeEvent(event);
    applyPadding();
}

void AuthFormLayout::applyPadding()
{
    // Example: a 1000 px viewport gives (1000 - 480) / 2 = 260 px per side, a 480 px column; a 600
    // px viewport is not above 600, so it keeps 24 px per side and a 552 px column.
    m_sidePadding = sidePaddingFor(viewport()->width());
    m_outer->setContentsMargins(m_sidePadding, verticalPadding, m_sidePadding, verticalPadding);
}

// ---- MoxilLogo

MoxilLogo::MoxilLogo(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("moxilLogo"));
    // The logo spans the column's width at the fixed 56 px height of its size hint; paintEvent
    // centres the image within whatever width it is given.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Read at construction so the first paint already uses the applied theme.
    m_dark = AppTheme::isDark();
}

QSize MoxilLogo::sizeHint() const
{
    return { 176, 56 };
}

void MoxilLogo::changeEvent(QEvent *event)
{
    // A theme is applied as a new palette and style sheet.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        m_dark = AppTheme::isDark();
        update();
    }
    QWidget::changeEvent(event);
}

void MoxilLogo::paintEvent(QPaintEvent *)
{
    // The renderer is rebuilt on every paint from the file chosen by m_dark; if the file cannot be
    // loaded, the widget stays blank.
    QSvgRenderer renderer(
        m_dark ? QStringLiteral(":/assets/logo_dark.svg") : QStringLiteral(":/assets/logo_light.svg"));
    if (!renderer.isValid())
        return;
    QSizeF size = renderer.defaultSize();
    // Example: an image whose default size is 1000 by 300, placed in a 480 by 56 widget, scales to
    // about 186.7 by 56 and starts about 146.7 px from the left.
    size.scale(QSizeF(width(), height()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (layoutDirection() == Qt::LeftToRight) {
        renderer.render(&painter, target);
        return;
    }
    // Right to left: the mark and the wordmark trade sides, each drawn as it is (a mirrored word would not read).
    const QRectF box = renderer.viewBoxF();
    // The scale comes from the widths alone and is applied to both axes.
    const qreal scale = target.width() / box.width();
    for (const QString &id : { QStringLiteral("mark"), QStringLiteral("wordmark") }) {
        // Each element's bounds are mapped through its own transform into view-box coordinates,
        // then reflected: the new left edge lies as far from the box's left as the old right edge
        // lay from the box's right. In a box 0 to 200 wide, a part spanning 0 to 50 moves to 150
        // to 200.
        const QRectF bounds = renderer.transformForElement(id).mapRect(renderer.boundsOnElement(id));
        const qreal mirroredLeft = box.right() - bounds.right();
        // Only the horizontal position changes. The top offset and the size are scaled as they
        // are, and each element is drawn unmirrored into its new place.
        const QRectF place(target.left() + (mirroredLeft - box.left()) * scale,
            target.top() + (bounds.top() - box.top()) * scale, bounds.width() * scale, bounds.height() * scale);
        renderer.render(&painter, id, place);
    }
}

// ---- AuthTextField

AuthTextField::AuthTextField(const QString &name, CatalogueText caption, const QString &iconName, QWidget *parent)
    : QWidget(parent)
    , m_iconName(iconName)
{
    // The container is named name + "Box"; updateIcon later chops those three characters off to
    // name the icon action.
    setObjectName(name + QStringLiteral("Box"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    m_caption = new QLabel(this);
    m_caption->setObjectName(name + QStringLiteral("Caption"));
    QFont captionFont = m_caption->font();
    captionFont.setPixelSize(13);
    captionFont.setWeight(QFont::Medium);
    m_caption->setFont(captionFont);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(name);
    m_edit->setMinimumHeight(44);
    // The caption is the entry's buddy, which is also where assistive technology reads the entry's name.
    keepTranslated(m_caption, [label = m_caption, caption] { label->setText(translated(caption)); });
    QFont editFont = m_edit->font();
    editFont.setPixelSize(15);
    m_edit->setFont(editFont);
    m_caption->setBuddy(m_edit);

    m_error = new QLabel(this);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setWordWrap(true);
    QFont errorFont = m_error->font();
    errorFont.setPixelSize(12);
    m_error->setFont(errorFont);
    QPalette errorPalette = m_error->palette();
    // The error colour is copied once, from the theme current at construction, into the label's
    // own palette.
    errorPalette.setColor(QPalette::WindowText, AppTheme::current().error);
    m_error->setPalette(errorPalette);
    // The label stays hidden until validate finds a message; errorText relies on this hidden
    // state.
    m_error->hide();

    layout->addWidget(m_caption);
    layout->addWidget(m_edit);
    layout->addWidget(m_error);
    // The first call creates the leading icon action; later calls only replace its icon.
    updateIcon();
}

QString AuthTextField::text() const
{
    return m_edit->text();
}

void AuthTextField::setPasswordEntry()
{
    m_edit->setEchoMode(QLineEdit::Password);
    // The input method is told the text is hidden, and neither predicts nor capitalises it.
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

void AuthTextField::setEmailEntry()
{
    // Only the input method hints change; the format is checked by the validator, not here.
    m_edit->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
}

bool AuthTextField::validate()
{
    // Without a validator, every text counts as valid and any earlier message is cleared.
    const std::optional<QString> message = m_validator ? m_validator(m_edit->text()) : std::nullopt;
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    // The style sheet draws a field in error with the error colour.
    m_edit->setProperty("error", message.has_value());
    // Unpolishing and polishing again makes the style re-read the "error" property selector;
    // without it the entry would keep its old look.
    m_edit->style()->unpolish(m_edit);
    m_edit->style()->polish(m_edit);
    return !message;
}

QString AuthTextField::errorText() const
{
    // Decided by the label's visibility, so a hidden message always reads as an empty string.
    return m_error->isHidden() ? QString() : m_error->text();
}

void AuthTextField::changeEvent(QEvent *event)
{
    // The icon's grey is taken from the palette, so a new palette needs a new icon.
    if (event->type() == QEvent::PaletteChange)
        updateIcon();
    // A message on show is written again in the new language.
    if (event->type() == QEvent::LanguageChange && !m_error->isHidden())
        validate();
    QWidget::changeEvent(event);
}

void AuthTextField::updateIcon()
{
    const QIcon icon = materialIcon(m_iconName, greyText(palette()), 20);
    // Adding the action only once keeps the entry from gaining a second leading icon on each
    // palette change.
    if (!m_iconAction)
        m_iconAction = m_edit->addAction(icon, QLineEdit::LeadingPosition);
    else
        m_iconAction->setIcon(icon);
    // Example: a field named "emailField" has the container "emailFieldBox", so chopping three
    // characters gives "emailField" and the action is named "emailFieldIcon".
    m_iconAction->setObjectName(objectName().chopped(3) + QStringLiteral("Icon"));
}

// ---- Headings and buttons

void addAuthHeading(QVBoxLayout *column, CatalogueText title, CatalogueText subtitle)
{
    // The labels have no parent yet; they gain one when the heading layout joins a column
    // installed on a widget.
    auto *titleLabel = new QLabel;
    keepTranslated(titleLabel, [titleLabel, title] { titleLabel->setText(translated(title)); });
    titleLabel->setObjectName(QStringLiteral("authTitle"));
    titleLabel->setAlignment(Qt::AlignHCenter);
    titleLabel->setWordWrap(true);
    QFont titleFont = titleLabel->font();
    titleFont.setPixelSize(28);
    titleFont.setBold(true);
    titleLabel->setFont(titleFont);

    auto *subtitleLabel = new QLabel;
    keepTranslated(subtitleLabel, [subtitleLabel, subtitle] { subtitleLabel->setText(translated(subtitle)); });
    subtitleLabel->setObjectName(QStringLiteral("authSubtitle"));
    subtitleLabel->setAlignment(Qt::AlignHCenter);
    subtitleLabel->setWordWrap(true);
    QFont subtitleFont = subtitleLabel->font();
    subtitleFont.setPixelSize(16);
    subtitleLabel->setFont(subtitleFont);
    // A role, not a colour: the grey follows the theme when it changes.
    subtitleLabel->setForegroundRole(QPalette::PlaceholderText);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(titleLabel);
    heading->addWidget(subtitleLabel);
    // Nesting the title and subtitle as one unit keeps them 8 px apart, while the column's own
    // spacing applies around the heading as a whole.
    column->addLayout(heading);
}

QPushButton *makeAuthMainButton(const QString &name, CatalogueText text, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    keepTranslated(button, [button, text] { button->setText(translated(text)); });
    button->setObjectName(name);
    button->setMinimumHeight(48);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setDefault(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    button->setFont(font);
    return button;
}

QPushButton *makeAuthTextButton(const QString &name, CatalogueText text, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    keepTranslated(button, [button, text] { button->setText(translated(text)); });
    button->setObjectName(name);
    button->setFlat(true);
    // The "variant" property lets the style sheet give this button its text look; setFlat removes
    // the frame.
    button->setProperty("variant", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

} // namespace moxil
