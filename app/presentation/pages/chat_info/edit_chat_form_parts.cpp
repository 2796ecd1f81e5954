// The edit-chat page's form, part by part, top to bottom.
#include "presentation/pages/chat_info/edit_chat_page.h"

#include "core/utils/color_utils.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/pages/chat_info/chat_appearance.h"
#include "presentation/pages/chat_info/chat_info_rules.h"
#include "presentation/pages/chat_info/edit_chat_form_column.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/widgets/color_picker_widget.h"
#include "presentation/widgets/emoji_grid_widget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTextCursor>
#include <QVBoxLayout>

namespace moxil {

namespace {

// Both limits count QString characters. The name is capped by QLineEdit::setMaxLength, while the
// description is capped by a textChanged handler, because QPlainTextEdit has no length limit of
// its own.
constexpr int kNameLimit = 30;
constexpr int kDescriptionLimit = 500;

// When maybeOf() yields nothing, a default-constructed AppLocalizations is used, so callers never
// check for its absence.
AppLocalizations texts()
{
    return AppLocalizations::maybeOf().value_or(AppLocalizations());
}

// The picker works on strings, so each palette colour is turned into hex. Selections are also
// passed to it as hex (see refreshLook).
QStringList paletteTexts()
{
    QStringList colors;
    for (const QColor &color : chatColorPalette())
        colors.append(colorToHex(color));
    return colors;
}

} // namespace

// Avatar, error box, emoji, colour, and background with its preview.
void EditChatPage::addLookParts(EditChatFormColumn &parts)
{
    QWidget *form = parts.form();
    QVBoxLayout *column = parts.layout();

    // 1. Avatar.
    m_avatar = new EditChatAvatar(form);
    // The avatar is centred horizontally rather than stretched to the column width.
    column->addWidget(m_avatar, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    // 2. Error box.
    m_errorBox = new QLabel(form);
    m_errorBox->setObjectName(QStringLiteral("editChatErrorBox"));
    m_errorBox->setTextFormat(Qt::PlainText);
    m_errorBox->setWordWrap(true);
    // The error box uses fixed red-on-pink colours, not the theme, and shows its text as plain
    // text.
    m_errorBox->setStyleSheet(
        QStringLiteral("QLabel { background: #FFEBEE; color: #C62828; border-radius: 8px; padding: 12px; }"));
    m_errorBox->hide();
    column->addWidget(m_errorBox);
    // A 16 px spacer is hidden and shown together with the error box, so no empty gap remains when
    // there is no error. It is stored as the box's dynamic property "gap", which is how showError
    // finds it.
    auto *errorGap = new QWidget(form);
    errorGap->setFixedHeight(16);
    errorGap->hide();
    m_errorBox->setProperty("gap", QVariant::fromValue<QObject *>(errorGap));
    column->addWidget(errorGap);

    // 3. Emoji.
    parts.section(&AppLocalizations::selectAvatar, 8);
    m_emoji = new EmojiGridWidget(form);
    // buildForm sets m_selectedEmoji before calling this, so the grid starts with the chat's
    // current emoji.
    m_emoji->setSelectedEmoji(m_selectedEmoji);
    connect(m_emoji, &EmojiGridWidget::emojiSelected, this, &EditChatPage::selectEmoji);
    column->addWidget(m_emoji);
    column->addSpacing(24);

    // 4. Colour.
    parts.section(&AppLocalizations::chatColorLabel, 8);
    // The picker reports a hex string. If the string does not parse, hexToColorOr falls back to
    // the colour already selected, so a bad value leaves the choice unchanged.
    m_colors = new ColorPickerWidget(
        paletteTexts(), colorToHex(m_selectedColor),
        [this](const QString &color) { selectColor(hexToColorOr(color, m_selectedColor)); }, form);
    m_colors->setObjectName(QStringLiteral("colorPicker"));
    column->addWidget(m_colors);
    column->addSpacing(24);

    // 5. Background and preview.
    parts.section(&AppLocalizations::chatBackground, 4);
    parts.note(&AppLocalizations::backgroundVisibleToAll, 12);
    // Created without a parent; QScrollArea::setWidget below reparents it and takes ownership.
    m_backgrounds = new BackgroundPicker;
    auto *backgroundScroll = new QScrollArea(form);
    backgroundScroll->setObjectName(QStringLiteral("backgroundPickerScroll"));
    backgroundScroll->setFrameShape(QFrame::NoFrame);
    backgroundScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    backgroundScroll->setWidget(m_backgrounds);
    // Vertical scrolling is off, so the area's height is fixed to the picker's own height plus 14
    // pixels. The picker can then scroll only sideways.
    backgroundScroll->setFixedHeight(m_backgrounds->sizeHint().height() + 14);
    connect(m_backgrounds, &BackgroundPicker::backgroundChosen, this, &EditChatPage::selectBackground);
    column->addWidget(backgroundScroll);
    column->addSpacing(16);
    m_preview = new ChatPreview(form);
    column->addWidget(m_preview);
    column->addSpacing(24);
}

// Name and description, each with its counter.
void EditChatPage::addTextParts(EditChatFormColumn &parts)
{
    QWidget *form = parts.form();
    QVBoxLayout *column = parts.layout();

    // 6. Name.
    parts.section(&AppLocalizations::chatName, 8);
    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("editChatName"));
    m_name->setMaxLength(kNameLimit);
    // A stored name longer than the limit is cut to its first 30 characters before it is shown.
    m_name->setText(m_chat.name.left(kNameLimit));
    // The placeholder is set through the language list, so it is empty until retranslate runs.
    m_texts.push_back([this] { m_name->setPlaceholderText(texts().chatName()); });
    column->addWidget(m_name);
    auto *nameBelow = new QHBoxLayout;
    m_nameError = new QLabel(form);
    m_nameError->setObjectName(QStringLiteral("editChatNameError"));
    m_nameError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_nameError->hide();
    nameBelow->addWidget(m_nameError, 1);
    m_nameCounter = new QLabel(form);
    m_nameCounter->setObjectName(QStringLiteral("editChatNameCounter"));
    keepMuted(m_nameCounter);
    // The error takes stretch 1 and fills the left side, which keeps the counter right-aligned
    // whether or not the error is visible.
    nameBelow->addStretch(0);
    nameBelow->addWidget(m_nameCounter);
    column->addLayout(nameBelow);
    // Shows the typed length against the limit, for example "12/30". It is called once directly so
    // the counter is filled before any typing.
    auto updateNameCounter
        = [this] { m_nameCounter->setText(QStringLiteral("%1/%2").arg(m_name->text().size()).arg(kNameLimit)); };
    connect(m_name, &QLineEdit::textChanged, this, updateNameCounter);
    updateNameCounter();
    column->addSpacing(16);

    // 7. Description.
    parts.section(&AppLocalizations::descriptionLabel, 8);
    m_description = new QPlainTextEdit(form);
    m_description->setObjectName(QStringLiteral("editChatDescription"));
    m_description->setPlainText(m_chat.description.value_or(QString()).left(kDescriptionLimit));
    m_description->setTabChangesFocus(true);
    // Three text lines tall plus 20 pixels, measured from the editor's own font so the height
    // follows the font size.
    m_description->setFixedHeight(QFontMetrics(m_description->font()).lineSpacing() * 3 + 20);
    m_texts.push_back([this] { m_description->setPlaceholderText(texts().descriptionLabel()); });
    column->addWidget(m_description);
    m_descriptionCounter = new QLabel(form);
    m_descriptionCounter->setObjectName(QStringLiteral("editChatDescriptionCounter"));
    keepMuted(m_descriptionCounter);
    column->addWidget(m_descriptionCounter, 0, Qt::AlignRight);
    // Trims the description whenever it grows past the limit. For example, with 498 characters and
    // the cursor at 498, pasting 5 characters gives 503. The text is cut to its first 500 and the
    // cursor is clamped from 503 to 500. A paste in the middle pushes the tail out instead.
    auto limitDescription = [this] {
        const QString text = m_description->toPlainText();
        if (text.size() > kDescriptionLimit) {
            // Input stops at the limit: drop what went beyond it, keeping the cursor where it was.
            QTextCursor cursor = m_description->textCursor();
            const int position = qMin(cursor.position(), kDescriptionLimit);
            // Blocking signals keeps setPlainText from emitting textChanged and re-entering this
            // handler. The counter below is updated in either case.
            const QSignalBlocker block(m_description);
            m_description->setPlainText(text.left(kDescriptionLimit));
            // setPlainText resets the cursor, so a fresh cursor is fetched before restoring the
            // saved position.
            cursor = m_description->textCursor();
            cursor.setPosition(position);
            m_description->setTextCursor(cursor);
        }
        m_descriptionCounter->setText(
            QStringLiteral("%1/%2").arg(m_description->toPlainText().size()).arg(kDescriptionLimit));
    };
    connect(m_description, &QPlainTextEdit::textChanged, this, limitDescription);
    // Run once so that an initial description shows its count, such as "0/500".
    limitDescription();
    column->addSpacing(16);
}

// The username with its change button, and the reserved usernames below it.
void EditChatPage::addUsernameParts(EditChatFormColumn &parts)
{
    QWidget *form = parts.form();
    QVBoxLayout *column = parts.layout();

    // 8. Username.
    parts.section(&AppLocalizations::usernameLabel, 8);
    auto *usernameRow = new QHBoxLayout;
    usernameRow->setSpacing(8);
    auto *at = new QLabel(QStringLiteral("@"), form);
    usernameRow->addWidget(at);
    m_username = new QLineEdit(form);
    m_username->setObjectName(QStringLiteral("editChatUsername"));
    // Read-only: the username changes only through the change dialog or a restore from the
    // history, and both write it back here.
    m_username->setReadOnly(true);
    m_username->setText(m_chat.username.value_or(QString()));
    m_texts.push_back([this] { m_username->setPlaceholderText(texts().pointUsernameHint()); });
    usernameRow->addWidget(m_username, 1);
    m_changeUsername = new QPushButton(form);
    m_changeUsername->setObjectName(QStringLiteral("editChatChangeUsername"));
    m_changeUsername->setProperty("variant", QStringLiteral("outlined"));
    m_changeUsername->setCursor(Qt::PointingHandCursor);
    m_texts.push_back([this] { m_changeUsername->setText(texts().pointUsernameChange()); });
    connect(m_changeUsername, &QPushButton::clicked, this, &EditChatPage::openUsernameDialog);
    usernameRow->addWidget(m_changeUsername);
    column->addLayout(usernameRow);

    // 9. Reserved usernames.
    m_historyBox = new QWidget(form);
    m_historyBox->setObjectName(QStringLiteral("editChatHistory"));
    auto *historyLayout = new QVBoxLayout(m_historyBox);
    historyLayout->setContentsMargins(0, 8, 0, 0);
    historyLayout->setSpacing(4);
    m_historyTitle = new QLabel(m_historyBox);
    keepMuted(m_historyTitle);
    m_texts.push_back([this] { m_historyTitle->setText(texts().pointUsernameHistory()); });
    historyLayout->addWidget(m_historyTitle);
    m_historyRows = new QVBoxLayout;
    m_historyRows->setSpacing(0);
    historyLayout->addLayout(m_historyRows);
    m_historyBox->hide();
    column->addWidget(m_historyBox);
    column->addSpacing(24);
}

// Who may write, points by members and the automatic moderator.
void EditChatPage::addSettingsParts(EditChatFormColumn &parts)
{
    QVBoxLayout *column = parts.layout();

    // 10. Global settings.
    parts.section(&AppLocalizations::globalSettings, 4);
    parts.note(&AppLocalizations::globalSettingsHint, 12);
    // Each toggle starts from the chat's stored flag and has its own object name. save reads the
    // three toggles directly.
    m_allowMessages = parts.settingsTile(QStringLiteral("editChatAllowMessages"), QStringLiteral("message"),
        &AppLocalizations::allowMessages, &AppLocalizations::allowMessagesHint, m_chat.allowMessages);
    parts.divider();
    m_allowPoints = parts.settingsTile(QStringLiteral("editChatAllowPoints"), QStringLiteral("location_on"),
        &AppLocalizations::allowPointsInChat, &AppLocalizations::allowPointsOnTerritory, m_chat.allowPoints);
    parts.divider();
    m_autoban = parts.settingsTile(QStringLiteral("editChatAutoban"), QStringLiteral("smart_toy"),
        &AppLocalizations::autobanEnabled, &AppLocalizations::autobanEnabledHint, m_chat.autobanEnabled);
    column->addSpacing(16);
}

// The point creation fee.
void EditChatPage::addFeePart(EditChatFormColumn &parts)
{
    QWidget *form = parts.form();
    QVBoxLayout *column = parts.layout();

    // 11. Point creation fee.
    parts.section(&AppLocalizations::pointCreationFeeLabel, 8);
    auto *feeRow = new QHBoxLayout;
    feeRow->setSpacing(8);
    m_fee = new QLineEdit(form);
    m_fee->setObjectName(QStringLiteral("editChatFee"));
    // Only digits can be typed, with the empty string also accepted, so a minus sign or a decimal
    // point cannot be entered. An empty field is rejected later by validate.
    m_fee->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_fee));
    m_fee->setInputMethodHints(Qt::ImhDigitsOnly);
    m_fee->setText(QString::number(m_chat.pointCreationFee));
    feeRow->addWidget(m_fee, 1);
    auto *suffix = new QLabel(form);
    keepMuted(suffix, 14);
    // The unit label's text comes from the language list like the other texts.
    m_texts.push_back([suffix] { suffix->setText(texts().tolvensLabel()); });
    feeRow->addWidget(suffix);
    column->addLayout(feeRow);
    m_feeError = new QLabel(form);
    m_feeError->setObjectName(QStringLiteral("editChatFeeError"));
    m_feeError->setStyleSheet(QStringLiteral("color: #D32F2F; font-size: 12px;"));
    m_feeError->hide();
    column->addWidget(m_feeError);
    column->addSpacing(4);
    parts.note(&AppLocalizations::pointCreationFeeHint, 16);
}

} // namespace moxil
