/*
 * Edit form for an existing point: emoji and colour pickers with a live marker preview, name,
 * description, tags, hours, optional phone and website, auto-renew, and the point's username with
 * its history. Edits stay in the widgets and in m_emoji and m_color until draft() collects them
 * into a PointEditDraft. That draft feeds both the live monthly-cost estimate and SavePointEvent.
 * A PointEditBloc does the server work: render() reflects its saving, deleting, cost and history
 * state, and its result signals either close the page or show a message. The form is built without
 * words, and retranslate() fills in every text afterwards.
 */
#include "presentation/pages/point/point_edit_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "generated/l10n/app_localizations.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/pages/point/point_form_fields.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/point_tags_editor.h"
#include "presentation/pages/point/point_username_dialog.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/dialogs/alert_dialog.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/palette_color_picker.h"
#include "presentation/widgets/point_marker_widget.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/section_header.h"
#include "presentation/widgets/transient_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

// Gives the page its own ApiDataSource over a new HttpClient; the other constructor takes one from
// the caller.
PointEditPage::PointEditPage(Point point, QWidget *parent)
    : PointEditPage(std::move(point), std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the point edit page"))), parent)
{
}

PointEditPage::PointEditPage(Point point, std::shared_ptr<ApiDataSource> api, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
    , m_emoji(point.emoji)
    , m_color(pointedit::hexToColor(point.color))
{
    setObjectName(QStringLiteral("pointEditPage"));
    // The bloc is created before buildForm, which reads the point back from the bloc's state.
    m_bloc = new PointEditBloc(point, m_api, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("pointEdit"), this);
    m_delete = pointBarIconButton(
        QStringLiteral("pointEditDelete"), QStringLiteral("delete"), m_bar, QColor(0xE5, 0x39, 0x35));
    connect(m_delete, &QToolButton::clicked, this, &PointEditPage::confirmDelete);
    m_bar->addAction(m_delete);
    column->addWidget(m_bar);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("pointEditScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // buildForm fills m_headers, m_fields and the labels that retranslate uses, so it must run
    // before retranslate().
    scroll->setWidget(buildForm());
    column->addWidget(scroll, 1);

    auto *bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pointEditBottomBar"));
    auto *bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(16, 8, 16, 12);
    m_save = new QPushButton(bottom);
    m_save->setObjectName(QStringLiteral("pointEditSave"));
    m_save->setFixedHeight(48);
    m_save->setCursor(Qt::PointingHandCursor);
    auto *saveLayout = new QHBoxLayout(m_save);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    // The spinner lives in the save button's own layout. While saving, render clears the button's
    // label and shows the spinner centred in it.
    m_saveSpinner = new ProgressIndicator(m_save, 20, 2);
    m_saveSpinner->followParentText(); // the button's label colour, as the button shows it now
    m_saveSpinner->hide();
    saveLayout->addWidget(m_saveSpinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &PointEditPage::save);
    bottomLayout->addWidget(m_save);
    column->addWidget(bottom);

    connect(m_bloc, &BlocBase::stateChanged, this, &PointEditPage::render);
    // A successful save closes the page with the saved Point as the result; a delete closes it
    // with the string "deleted".
    connect(m_bloc, &PointEditBloc::saved, this,
        [this](const Point &saved) { closePointPage(this, QVariant::fromValue(saved)); });
    connect(m_bloc, &PointEditBloc::saveFailed, this, &PointEditPage::onSaveFailed);
    connect(m_bloc, &PointEditBloc::deleted, this, [this] { closePointPage(this, QStringLiteral("deleted")); });
    connect(m_bloc, &PointEditBloc::deleteFailed, this,
        [this](const QString &text) { showTransientBar(this, text, { TransientBarKind::Error }); });
    connect(m_bloc, &PointEditBloc::restoreFailed, this,
        [this](const QString &text) { showTransientBar(this, text, { TransientBarKind::Error }); });
    // The read-only username field is set only from these two signals, because render never
    // touches it.
    connect(m_bloc, &PointEditBloc::usernameChanged, this, [this](const QString &username) {
        m_username->setText(username);
        showTransientBar(this, AppLocalizations::of().pointUsernameChanged(), { TransientBarKind::Success });
    });
    connect(m_bloc, &PointEditBloc::usernameRestored, this, [this](const QString &username) {
        m_username->setText(username);
        showTransientBar(this, AppLocalizations::of().pointUsernameRestored(), { TransientBarKind::Success });
    });

    // retranslate() itself ends with render(), so texts and state are both in place before the
    // cost and history are requested.
    retranslate();
    render();
    // Until the bloc reports costLoaded, render keeps the cost box hidden.
    m_bloc->add(LoadCostAndHistoryEvent {});
}

PointEditPage::~PointEditPage() = default;

QWidget *PointEditPage::buildForm()
{
    const Point &point = m_bloc->state().point;
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("pointEditForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // header() adds a spaced SectionHeader with empty text and records it with its catalogue
    // getter. That record lets retranslate set every header's text in the current language.
    const auto header = [&](CatalogueText text) {
        auto *label = new SectionHeader(QString(), form);
        m_headers.append({ label, text });
        column->addSpacing(8);
        column->addWidget(label);
        return label;
    };

    // Both pickers redraw the preview from m_emoji and m_color. Picking a colour keeps the current
    // emoji and converts the new colour to hex for the pin, and picking an emoji does the reverse.
    m_preview = new PointMarkerWidget(m_emoji, pointedit::colorToHex(m_color), 64, form);
    m_preview->setObjectName(QStringLiteral("pointEditPreview"));
    column->addWidget(m_preview, 0, Qt::AlignHCenter);

    header(&AppLocalizations::pointEmoji);
    m_emojiGrid = new EmojiGridWidget(form);
    m_emojiGrid->setObjectName(QStringLiteral("pointEditEmojiGrid"));
    m_emojiGrid->setSelectedEmoji(m_emoji);
    connect(m_emojiGrid, &EmojiGridWidget::emojiSelected, this, [this](const QString &emoji) {
        m_emoji = emoji;
        m_emojiGrid->setSelectedEmoji(emoji);
        m_preview->setPin(m_emoji, pointedit::colorToHex(m_color));
    });
    column->addWidget(m_emojiGrid);

    header(&AppLocalizations::pointColor);
    m_colors = new PaletteColorPicker(form);
    m_colors->setObjectName(QStringLiteral("pointEditColors"));
    m_colors->setSelectedColor(m_color);
    connect(m_colors, &PaletteColorPicker::colorPicked, this, [this](const QColor &color) {
        m_color = color;
        m_colors->setSelectedColor(color);
        m_preview->setPin(m_emoji, pointedit::colorToHex(m_color));
    });
    column->addWidget(m_colors);

    header(&AppLocalizations::pointName);
    m_fields.name = pointIconField(form, QStringLiteral("pointEditName"), {});
    // The field itself caps the name at nameLimit characters.
    m_fields.name->setMaxLength(nameLimit);
    m_fields.name->setText(point.name);
    column->addWidget(m_fields.name);
    m_fields.nameError = pointNameError(form, QStringLiteral("pointEditNameError"));
    column->addWidget(m_fields.nameError);
    // The error label hides as soon as the trimmed text is non-empty; nothing here shows it again.
    connect(m_fields.name, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!text.trimmed().isEmpty())
            m_fields.nameError->hide();
    });

    header(&AppLocalizations::pointDescription);
    m_fields.description = pointDescriptionEdit(form, QStringLiteral("pointEditDescription"), descriptionLimit);
    // A description longer than descriptionLimit is cut to that limit before display, so the edit
    // never starts over it. With a limit of 500, a 600-character description shows its first 500.
    m_fields.description->setPlainText(point.description.left(descriptionLimit));
    column->addWidget(m_fields.description);

    header(&AppLocalizations::pointTags);
    m_tagsLimit = pointGreyLabel(form, 11);
    column->addWidget(m_tagsLimit);
    // The tags editor starts from the point's tags and holds its own edits until the draft reads
    // them.
    m_fields.tags = new PointTagsEditor(point.tags, form);
    column->addWidget(m_fields.tags);

    header(&AppLocalizations::workingHoursLabel);
    m_fields.hours = pointIconField(form, QStringLiteral("pointEditHours"), QStringLiteral("schedule"));
    // An absent optional value shows as an empty field, here and for phone and website.
    m_fields.hours->setText(point.workingHours.value_or(QString()));
    column->addWidget(m_fields.hours);

    // switchRow passes pointers to members so that pointSwitchRow can store the toggle, the label
    // and, for auto-renew only, the note it creates.
    const auto switchRow = [&](ToggleSwitch **toggle, QLabel **label, const QString &name, QLabel **note) {
        column->addWidget(pointSwitchRow(form, toggle, label, name, note));
    };
    column->addSpacing(8);
    switchRow(&m_fields.phoneSwitch, &m_phoneLabel, QStringLiteral("pointEditPhoneSwitch"), nullptr);
    m_fields.phone = pointIconField(form, QStringLiteral("pointEditPhone"), QStringLiteral("phone"));
    m_fields.phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fields.phone->setText(point.phone.value_or(QString()));
    column->addWidget(m_fields.phone);
    switchRow(&m_fields.websiteSwitch, &m_websiteLabel, QStringLiteral("pointEditWebsiteSwitch"), nullptr);
    m_fields.website = pointIconField(form, QStringLiteral("pointEditWebsite"), QStringLiteral("public"));
    m_fields.website->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_fields.website->setText(point.website.value_or(QString()));
    column->addWidget(m_fields.website);
    switchRow(&m_fields.autoRenew, &m_autoRenewLabel, QStringLiteral("pointEditAutoRenew"), &m_autoRenewNote);

    // Each switch starts on only for a value that is present and non-empty. The phone and website
    // fields start hidden when their switch is off.
    m_fields.phoneSwitch->setChecked(point.phone && !point.phone->isEmpty());
    m_fields.websiteSwitch->setChecked(point.website && !point.website->isEmpty());
    m_fields.autoRenew->setChecked(point.autoRenew);
    m_fields.phone->setVisible(m_fields.phoneSwitch->isChecked());
    m_fields.website->setVisible(m_fields.websiteSwitch->isChecked());
    // The inputs that affect the cost recompute the estimate through updateCost on each change.
    m_fields.connectCostInputs(this, [this] { updateCost(); });

    header(&AppLocalizations::pointUsernameTitle);
    auto *usernameRow = new QHBoxLayout;
    usernameRow->setSpacing(8);
    auto *at = new QLabel(QStringLiteral("@"), form);
    usernameRow->addWidget(at);
    m_username = new QLineEdit(form);
    m_username->setObjectName(QStringLiteral("pointEditUsername"));
    // The username cannot be typed into. It changes only through the username dialog, which works
    // on the bloc.
    m_username->setReadOnly(true);
    m_username->setText(point.username.value_or(QString()));
    usernameRow->addWidget(m_username, 1);
    m_usernameChange = new QPushButton(form);
    m_usernameChange->setObjectName(QStringLiteral("pointEditUsernameChange"));
    m_usernameChange->setProperty("variant", QStringLiteral("outlined"));
    m_usernameChange->setCursor(Qt::PointingHandCursor);
    connect(m_usernameChange, &QPushButton::clicked, this, [this] { showPointUsernameDialog(this, m_bloc); });
    usernameRow->addWidget(m_usernameChange);
    column->addLayout(usernameRow);

    m_history = new QWidget(form);
    m_history->setObjectName(QStringLiteral("pointEditHistory"));
    m_historyLayout = new QVBoxLayout(m_history);
    m_historyLayout->setContentsMargins(0, 4, 0, 0);
    m_historyLayout->setSpacing(2);
    // The history section and the cost box start hidden; render shows them from the bloc state.
    m_history->hide();
    column->addWidget(m_history);

    m_costBox = new QFrame(form);
    m_costBox->setObjectName(QStringLiteral("pointEditCostBox"));
    // The cost box background is taken from the current theme once, when the form is built.
    m_costBox->setStyleSheet(QStringLiteral("QFrame#pointEditCostBox { background: %1; border-radius: 10px; }")
                                 .arg(AppTheme::current().surfaceContainerHigh.name()));
    auto *costLayout = new QHBoxLayout(m_costBox);
    costLayout->setContentsMargins(12, 12, 12, 12);
    m_cost = new QLabel(m_costBox);
    m_cost->setObjectName(QStringLiteral("pointEditCost"));
    m_cost->setWordWrap(true);
    setFontPx(m_cost, 14, QFont::DemiBold);
    costLayout->addWidget(m_cost);
    m_costBox->hide();
    column->addSpacing(8);
    column->addWidget(m_costBox);
    column->addStretch(1);
    return form;
}

void PointEditPage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_bar->setTitle(l10n.editPoint());
    m_delete->setToolTip(l10n.deletePoint());
    // Each recorded header calls its catalogue getter through the member pointer on this l10n.
    for (const auto &[label, text] : std::as_const(m_headers))
        label->setText((l10n.*text)());
    m_fields.name->setPlaceholderText(l10n.pointName());
    m_fields.nameError->setText(l10n.pointNameRequired());
    m_fields.description->setPlaceholderText(l10n.pointDescription());
    m_tagsLimit->setText(l10n.pointTagsLimit());
    m_fields.hours->setPlaceholderText(l10n.pointWorkingHoursExample());
    m_phoneLabel->setText(l10n.pointPhone());
    m_fields.phone->setPlaceholderText(l10n.phoneNumber());
    m_websiteLabel->setText(l10n.pointWebsite());
    m_fields.website->setPlaceholderText(l10n.websiteUrl());
    m_autoRenewLabel->setText(l10n.pointAutoRenew());
    m_autoRenewNote->setText(l10n.autoRenewDescription());
    m_username->setPlaceholderText(l10n.pointUsernameHint());
    m_usernameChange->setText(l10n.pointUsernameChange());
    m_shownHistory.clear(); // rebuilt with the new words
    // Clearing m_shownHistory makes it differ from any non-empty state history, so this render
    // rebuilds the rows with the new words.
    render();
}

void PointEditPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PointEditPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page is shown, the pushed-page helper may put a back step into this page's
    // bar.
    showPointPageBackStep(this, m_bar);
}

PointEditDraft PointEditPage::draft() const
{
    return m_fields.draft(m_emoji, m_color);
}

void PointEditPage::updateCost()
{
    // The estimate comes from the current draft, not the saved point, so it follows unsaved edits.
    m_cost->setText(AppLocalizations::of().pointMonthlyCostCalc(m_bloc->estimatedMonthlyCost(draft())));
}

void PointEditPage::render()
{
    const PointEditState &s = m_bloc->state();
    // Saving or deleting disables both save and delete, but only saving swaps the save label for
    // the spinner.
    const bool busy = s.saving || s.deleting;
    m_save->setEnabled(!busy);
    m_saveSpinner->setVisible(s.saving);
    m_save->setText(s.saving ? QString() : AppLocalizations::of().save());
    m_delete->setEnabled(!busy);
    m_costBox->setVisible(s.costLoaded);
    updateCost();
    rebuildHistory();
}

void PointEditPage::rebuildHistory()
{
    const PointEditState &s = m_bloc->state();
    // Rows are kept when the history equals the one last shown and the layout is not empty.
    // Otherwise every item is taken out, and the note and rows are built again.
    const bool sameRows = s.history == m_shownHistory && m_historyLayout->count() > 0;
    if (!sameRows) {
        while (QLayoutItem *item = m_historyLayout->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Old rows are hidden at once and deleted on a later event-loop turn, so they do
                // not vanish while a click on one of their buttons is still being delivered.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        m_shownHistory = s.history;
        const AppLocalizations l10n = AppLocalizations::of();
        auto *note = pointGreyLabel(m_history, 12);
        note->setText(l10n.pointUsernameHistory());
        m_historyLayout->addWidget(note);
        for (const UsernameHistoryEntry &entry : s.history) {
            auto *row = new QWidget(m_history);
            row->setObjectName(QStringLiteral("pointEditHistoryRow"));
            row->setProperty("username", entry.username);
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 2, 0, 2);
            auto *texts = new QVBoxLayout;
            texts->setSpacing(0);
            auto *title = new QLabel(QStringLiteral("@") + entry.username, row);
            setFontPx(title, 13);
            texts->addWidget(title);
            // A row gets an "until" line only when historyDate returns a non-empty string for the
            // entry's expiry.
            const QString until = pointedit::historyDate(entry.expiresAt);
            if (!until.isEmpty()) {
                auto *date = pointGreyLabel(row, 11);
                date->setText(l10n.pointUsernameUntil(until));
                texts->addWidget(date);
            }
            layout->addLayout(texts, 1);
            auto *restore = new QPushButton(l10n.pointUsernameRestore(), row);
            restore->setObjectName(QStringLiteral("pointEditRestore"));
            restore->setProperty("variant", QStringLiteral("text"));
            restore->setCursor(Qt::PointingHandCursor);
            setFontPx(restore, 12);
            connect(restore, &QPushButton::clicked, this,
                [this, name = entry.username] { m_bloc->add(RestorePointUsernameEvent { name }); });
            layout->addWidget(restore);
            m_historyLayout->addWidget(row);
        }
    }
    // The section shows only when there is history. The button check runs on every render, so kept
    // rows are also disabled while any restore runs.
    m_history->setVisible(!s.history.isEmpty());
    for (QPushButton *restore : m_history->findChildren<QPushButton *>(QStringLiteral("pointEditRestore")))
        restore->setEnabled(!s.restoring);
}

void PointEditPage::save()
{
    // Clicks are ignored while saving or deleting. A failing checkName also stops here, so no
    // SavePointEvent is sent.
    if (m_bloc->state().saving || m_bloc->state().deleting)
        return;
    if (!m_fields.checkName())
        return;
    m_bloc->add(SavePointEvent { draft() });
}

void PointEditPage::onSaveFailed(const QString &text)
{
    // When showPaidActionDialog returns false, the failure text is shown as an error bar instead.
    if (!showPaidActionDialog(this, text))
        showTransientBar(this, text, { TransientBarKind::Error });
}

void PointEditPage::confirmDelete()
{
    if (m_bloc->state().saving || m_bloc->state().deleting)
        return;
    const AppLocalizations l10n = AppLocalizations::of();
    // The guard turns the confirm action into a no-op if the page has been destroyed before the
    // dialog's button is pressed. Cancel has no callback.
    QPointer<PointEditPage> guard(this);
    showAlertDialog(this, QStringLiteral("pointDeleteDialog"), l10n.deletePoint(), l10n.deletePointConfirm(),
        { AlertAction { QStringLiteral("pointDeleteCancel"), l10n.cancel(), AlertAction::Kind::Text, {} },
            AlertAction { QStringLiteral("pointDeleteConfirm"), l10n.deletePoint(), AlertAction::Kind::Destructive, [guard] {
                             if (guard)
                                 guard->m_bloc->add(DeleteEditedPointEvent {});
                         } } });
}

} // namespace moxil
