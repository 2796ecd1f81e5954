/*
 * Builds the point creation page: a preview map that takes no input sits on top, and below it a
 * stack switches between an empty page, a progress indicator, the form and a refusal panel
 * according to PointCreateBloc's state. Releasing a click on the preview, or pressing the refusal
 * panel's button, pushes a LocationPickerPage. Its result goes to applyPick, which sends a
 * PointLocationPickedEvent, and every state change re-runs render, which redraws the stack, cost,
 * button and marker. The create button sends a CreatePointEvent only after a location is picked
 * and allowed and the name passes its check. Success replaces this page with the new point's page;
 * refusals and failures show a bar or a paid-action dialog.
 */
#include "presentation/pages/point/point_create_map_page.h"

#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/background_task.h"
#include "core/utils/color_utils.h"
#include "data/datasources/remote/api_data_source.h"
#include "data/datasources/remote/http_client.h"
#include "generated/l10n/app_localizations.h"
#include "map/map_view.h"
#include "platform/location_service.h"
#include "presentation/bloc/point_edit/point_edit_rules.h"
#include "presentation/navigation/page_navigation.h"
#include "presentation/pages/chat_info/toggle_switch.h"
#include "presentation/pages/chats/chats_list_page.h"
#include "presentation/pages/point/location_picker_page.h"
#include "presentation/pages/point/point_form_fields.h"
#include "presentation/pages/point/point_page_bar.h"
#include "presentation/pages/point/point_tags_editor.h"
#include "presentation/pages/point/pushed_page.h"
#include "presentation/widgets/dialogs/shared_dialogs.h"
#include "presentation/widgets/emoji_grid_widget.h"
#include "presentation/widgets/icon_label_button.h"
#include "presentation/widgets/map_tile_layer.h"
#include "presentation/widgets/palette_color_picker.h"
#include "presentation/widgets/progress_indicator.h"
#include "presentation/widgets/transient_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace moxil {

namespace {

constexpr int kPreviewHeight = 220;
const QString kPreviewMarkerLayer = QStringLiteral("pointCreateMarker");

const QStringList &offeredEmoji()
{
    // Built once on first use and then reused. Its first entry is the emoji a new page starts
    // with.
    static const QStringList list
        = QString::fromUtf8("📍 🏪 ☕ 🍕 🏥 🏦 ⛽ 🏨 🎭 🎪 🛒 🏋️ 🌳 🏫 🍔 🎬")
              .split(QLatin1Char(' '));
    return list;
}

// A dark rounded pill with a white icon and text, drawn over the preview map.
QWidget *darkPill(QWidget *parent, const QString &icon, int iconSize, int textPx, QLabel **text)
{
    auto *pill = new QFrame(parent);
    pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    pill->setProperty("pill", true);
    pill->setStyleSheet(
        QStringLiteral("QFrame[pill=\"true\"] { background: rgba(0, 0, 0, 160); border-radius: 14px; }"));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    auto *iconLabel = new QLabel(pill);
    iconLabel->setPixmap(materialPixmap(icon, Qt::white, iconSize, pill->devicePixelRatioF()));
    iconLabel->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(iconLabel);
    *text = new QLabel(pill);
    (*text)->setStyleSheet(QStringLiteral("background: transparent; color: white;"));
    setFontPx(*text, textPx);
    row->addWidget(*text);
    return pill;
}

// The page and preview are held as QPointers because this runs detached and may resume after
// either is gone. When testServiceAndShown is set, a position arriving after the page is deleted
// is dropped at once. If the preview is not ready yet, the position is parked in the page's
// "pendingPosition" property, where the preview's ready handler picks it up.
QCoro::Task<void> moveToPosition(QPointer<PointCreateMapPage> page, QPointer<map::MapView> preview,
    std::function<bool()> previewReady, bool testServiceAndShown)
{
    const std::optional<DevicePosition> position = co_await permittedPosition(testServiceAndShown);
    if (!position || (testServiceAndShown && !page))
        co_return;
    // previewReady is asked only after the wait, so it reflects the state when the position
    // arrives. Its own guard makes it return false once the page is gone.
    if (preview && previewReady())
        preview->moveTo({ position->latitude, position->longitude }, 15);
    else if (page && preview)
        page->setProperty("pendingPosition", QPointF(position->latitude, position->longitude));
}

} // namespace

// Builds its own HttpClient and ApiDataSource, then delegates to the main constructor.
PointCreateMapPage::PointCreateMapPage(QWidget *parent)
    : PointCreateMapPage(std::make_shared<ApiDataSource>(std::make_shared<HttpClient>(QStringLiteral("the point creation map page"))), parent)
{
}

PointCreateMapPage::PointCreateMapPage(std::shared_ptr<ApiDataSource> api, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
    , m_emoji(offeredEmoji().first())
    , m_color(kDefaultPointColor)
{
    setObjectName(QStringLiteral("pointCreateMapPage"));
    // The bloc is a QObject child of the page and is destroyed with it.
    m_bloc = new PointCreateBloc(m_api, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new PointPageBar(QStringLiteral("pointCreate"), this);
    m_myLocation = pointBarIconButton(QStringLiteral("pointCreateMyLocation"), QStringLiteral("my_location"), m_bar);
    m_bar->addAction(m_myLocation);
    m_bar->backButton()->setObjectName(QStringLiteral("pointCreateBack"));
    column->addWidget(m_bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pointCreateScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    // The preview sits above the stack, which the preview's hint and pill never overlap.
    buildPreview(content);
    contentColumn->addWidget(m_previewBox);

    // The order of the addWidget calls fixes the indices render relies on: 0 empty, 1 checking
    // spinner, 2 form, 3 refusal.
    m_below = new QStackedWidget(content);
    m_nothing = new QWidget(m_below);
    m_below->addWidget(m_nothing);
    auto *checkingBox = new QWidget(m_below);
    auto *checkingLayout = new QVBoxLayout(checkingBox);
    checkingLayout->setContentsMargins(0, 32, 0, 32);
    m_checking = new ProgressIndicator(checkingBox);
    m_checking->setObjectName(QStringLiteral("pointCreateChecking"));
    checkingLayout->addWidget(m_checking, 0, Qt::AlignHCenter | Qt::AlignTop);
    m_below->addWidget(checkingBox);
    m_form = buildForm();
    m_below->addWidget(m_form);
    m_refusal = buildRefusal();
    m_below->addWidget(m_refusal);
    contentColumn->addWidget(m_below);
    contentColumn->addStretch(1);
    m_scroll->setWidget(content);
    column->addWidget(m_scroll, 1);

    connect(m_myLocation, &QToolButton::clicked, this, [this] { goToCurrentLocation(false); });
    connect(m_bloc, &BlocBase::stateChanged, this, &PointCreateMapPage::render);
    connect(m_bloc, &PointCreateBloc::refused, this, &PointCreateMapPage::onRefused);
    connect(m_bloc, &PointCreateBloc::created, this, &PointCreateMapPage::onCreated);
    connect(m_bloc, &PointCreateBloc::createFailed, this, &PointCreateMapPage::onCreateFailed);

    // Texts are filled and the first state is drawn before the first position request. Passing
    // true makes that request check the location service before asking for permission, and drop
    // its position if the page is gone by then.
    retranslate();
    render();
    goToCurrentLocation(true);
}

PointCreateMapPage::~PointCreateMapPage() = default;

void PointCreateMapPage::buildPreview(QWidget *parent)
{
    m_previewBox = new QWidget(parent);
    m_previewBox->setObjectName(QStringLiteral("pointCreatePreview"));
    m_previewBox->setFixedHeight(kPreviewHeight);
    m_previewBox->setCursor(Qt::PointingHandCursor);
    // The page watches the box's events. On resize it lays out the overlaid children; on a left
    // click it opens the picker.
    m_previewBox->installEventFilter(this);

    m_preview = buildMapTileLayer(m_previewBox);
    m_preview->setObjectName(QStringLiteral("pointCreatePreviewMap"));
    // Interaction is off and the preview ignores the mouse, so its camera moves only through
    // moveTo calls in this file.
    m_preview->setInteractive(false);
    m_preview->moveTo({ defaultLatitude, defaultLongitude }, defaultZoom);
    // The preview takes no gestures: every press on it opens the picker.
    m_preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_preview, &map::MapView::ready, this, [this] {
        m_previewReady = true;
        // A position that arrived before the preview had a size is still worth showing, unless a pick came first.
        const QVariant pending = property("pendingPosition");
        // A pick takes priority, so a parked position is ignored once one exists. The property is
        // cleared either way, so it is applied at most once.
        if (pending.isValid() && !m_bloc->state().picked)
            m_preview->moveTo({ pending.toPointF().x(), pending.toPointF().y() }, defaultZoom);
        setProperty("pendingPosition", QVariant());
    });

    // A dim layer over the whole preview that render shows only while nothing is picked. The
    // change pill below is shown only after a pick.
    m_selectHint = new QWidget(m_previewBox);
    m_selectHint->setObjectName(QStringLiteral("pointCreateSelectHint"));
    m_selectHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_selectHint->setAttribute(Qt::WA_StyledBackground);
    m_selectHint->setStyleSheet(QStringLiteral("QWidget#pointCreateSelectHint { background: rgba(0, 0, 0, 66); }"));
    auto *hintLayout = new QVBoxLayout(m_selectHint);
    QWidget *hintPill = darkPill(m_selectHint, QStringLiteral("touch_app"), 20, 14, &m_selectHintText);
    hintLayout->addWidget(hintPill, 0, Qt::AlignCenter);

    m_changePill = darkPill(m_previewBox, QStringLiteral("edit"), 14, 12, &m_changePillText);
    m_changePill->setObjectName(QStringLiteral("pointCreateChangePill"));
}

QWidget *PointCreateMapPage::buildForm()
{
    auto *form = new QWidget(m_below);
    form->setObjectName(QStringLiteral("pointCreateForm"));
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(8);

    auto *costBox = new QFrame(form);
    costBox->setObjectName(QStringLiteral("pointCreateCostBox"));
    // The colour is read once from the current theme when the form is built.
    costBox->setStyleSheet(QStringLiteral("QFrame#pointCreateCostBox { background: %1; border-radius: 10px; }")
                               .arg(AppTheme::current().surfaceContainerHigh.name()));
    auto *costColumn = new QVBoxLayout(costBox);
    costColumn->setContentsMargins(12, 10, 12, 10);
    costColumn->setSpacing(4);
    m_cost = new QLabel(costBox);
    m_cost->setObjectName(QStringLiteral("pointCreateCost"));
    setFontPx(m_cost, 15, QFont::Bold);
    m_cost->setWordWrap(true);
    costColumn->addWidget(m_cost);
    m_breakdown = pointGreyLabel(costBox, 12, QStringLiteral("pointCreateBreakdown"));
    costColumn->addWidget(m_breakdown);
    column->addWidget(costBox);
    column->addSpacing(8);

    m_emojiLabel = pointGreyLabel(form, 13);
    column->addWidget(m_emojiLabel);
    m_emojiGrid = new EmojiGridWidget(offeredEmoji(), form);
    m_emojiGrid->setObjectName(QStringLiteral("pointCreateEmojiGrid"));
    m_emojiGrid->setCollapsible(false);
    m_emojiGrid->setSelectedEmoji(m_emoji);
    // The grid's selection is set back explicitly, and the preview pin is redrawn with the new
    // emoji.
    connect(m_emojiGrid, &EmojiGridWidget::emojiSelected, this, [this](const QString &emoji) {
        m_emoji = emoji;
        m_emojiGrid->setSelectedEmoji(emoji);
        updateMarker();
    });
    column->addWidget(m_emojiGrid);
    column->addSpacing(8);

    m_colorLabel = pointGreyLabel(form, 13);
    column->addWidget(m_colorLabel);
    m_colors = new PaletteColorPicker(PaletteColorPicker::pointCreationPalette(), form);
    m_colors->setObjectName(QStringLiteral("pointCreateColors"));
    m_colors->setSelectedColor(m_color);
    // The colour is only stored here; draft() reads it when the point is built.
    connect(m_colors, &PaletteColorPicker::colorPicked, this, [this](const QColor &color) {
        m_color = color;
        m_colors->setSelectedColor(color);
    });
    column->addWidget(m_colors);
    column->addSpacing(8);

    m_nameLabel = pointGreyLabel(form, 13);
    column->addWidget(m_nameLabel);
    m_fields.name = new QLineEdit(form);
    m_fields.name->setObjectName(QStringLiteral("pointNameField"));
    m_fields.name->setMaxLength(nameLimit);
    column->addWidget(m_fields.name);
    auto *nameInfo = new QHBoxLayout;
    m_fields.nameError = pointNameError(form, QStringLiteral("pointNameError"));
    nameInfo->addWidget(m_fields.nameError, 1);
    m_nameCounter = pointGreyLabel(form, 12, QStringLiteral("pointNameCounter"));
    m_nameCounter->setWordWrap(false);
    nameInfo->addStretch();
    nameInfo->addWidget(m_nameCounter);
    column->addLayout(nameInfo);
    connect(m_fields.name, &QLineEdit::textChanged, this, [this](const QString &text) {
        // The counter shows the character count over the limit: typing "Cafe" shows 4, a slash,
        // then nameLimit.
        m_nameCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(nameLimit));
        // This handler only hides the error once the name has a non-blank character; it never
        // shows it.
        if (!text.trimmed().isEmpty())
            m_fields.nameError->hide();
    });
    // Set explicitly because the field starts empty and textChanged has not fired yet.
    m_nameCounter->setText(QStringLiteral("0/%1").arg(nameLimit));

    m_descriptionLabel = pointGreyLabel(form, 13);
    column->addWidget(m_descriptionLabel);
    m_fields.description = pointDescriptionEdit(form, QStringLiteral("pointDescriptionField"), descriptionLimit);
    column->addWidget(m_fields.description);

    m_hoursLabel = pointGreyLabel(form, 13);
    column->addWidget(m_hoursLabel);
    m_fields.hours = new QLineEdit(form);
    m_fields.hours->setObjectName(QStringLiteral("pointHoursField"));
    column->addWidget(m_fields.hours);
    column->addSpacing(8);

    m_tagsLabel = new QLabel(form);
    setFontPx(m_tagsLabel, 14, QFont::DemiBold);
    column->addWidget(m_tagsLabel);
    m_tagsLimit = pointGreyLabel(form, 11);
    column->addWidget(m_tagsLimit);
    m_fields.tags = new PointTagsEditor({}, form);
    column->addWidget(m_fields.tags);
    column->addSpacing(8);

    column->addWidget(
        pointSwitchRow(form, &m_fields.phoneSwitch, &m_phoneSwitchLabel, QStringLiteral("pointPhoneSwitch")));
    m_fields.phone = pointIconField(form, QStringLiteral("pointPhoneField"), QStringLiteral("phone"));
    m_fields.phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // The contact fields start hidden.
    m_fields.phone->hide();
    column->addWidget(m_fields.phone);
    column->addWidget(
        pointSwitchRow(form, &m_fields.websiteSwitch, &m_websiteSwitchLabel, QStringLiteral("pointWebsiteSwitch")));
    m_fields.website = pointIconField(form, QStringLiteral("pointWebsiteField"), QStringLiteral("link"));
    m_fields.website->setInputMethodHints(Qt::ImhUrlCharactersOnly);
    m_fields.website->hide();
    column->addWidget(m_fields.website);
    column->addWidget(
        pointSwitchRow(form, &m_fields.autoRenew, &m_autoRenewLabel, QStringLiteral("pointAutoRenewSwitch")));
    // Every input that connectCostInputs wires up triggers updateCost, so the cost box follows
    // edits without a bloc state change.
    m_fields.connectCostInputs(this, [this] { updateCost(); });
    column->addSpacing(12);

    m_create = new QPushButton(form);
    m_create->setObjectName(QStringLiteral("pointCreateButton"));
    m_create->setFixedHeight(48);
    m_create->setCursor(Qt::PointingHandCursor);
    auto *createLayout = new QHBoxLayout(m_create);
    createLayout->setContentsMargins(0, 0, 0, 0);
    // The spinner sits inside the button and is hidden until a create is in flight. render then
    // clears the button's text so only the spinner shows.
    m_createSpinner = new ProgressIndicator(m_create, 20, 2);
    m_createSpinner->followParentText(); // the button's label colour, as the button shows it now
    m_createSpinner->hide();
    createLayout->addWidget(m_createSpinner, 0, Qt::AlignCenter);
    connect(m_create, &QPushButton::clicked, this, &PointCreateMapPage::createPoint);
    column->addWidget(m_create);
    column->addStretch(1);
    return form;
}

QWidget *PointCreateMapPage::buildRefusal()
{
    auto *box = new QWidget(m_below);
    box->setObjectName(QStringLiteral("pointCreateRefusal"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(12);
    auto *icon = new QLabel(box);
    // The pixmap is made at the page's device pixel ratio at build time.
    icon->setPixmap(materialPixmap(QStringLiteral("block"), QColor(0xFF, 0xA7, 0x26), 48, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    m_refusalReason = pointGreyLabel(box, 15, QStringLiteral("pointCreateRefusalReason"));
    m_refusalReason->setAlignment(Qt::AlignCenter);
    column->addWidget(m_refusalReason);
    m_refusalChange = new IconLabelButton(QString(), box);
    m_refusalChange->setObjectName(QStringLiteral("pointCreateRefusalChange"));
    m_refusalChange->setProperty("variant", QStringLiteral("outlined"));
    m_refusalChange->setIcon(materialIcon(QStringLiteral("map"), &ColorScheme::primary, 18));
    m_refusalChange->setCursor(Qt::PointingHandCursor);
    // Opens the same picker as the preview, so a refused location can be replaced directly.
    connect(m_refusalChange, &QPushButton::clicked, this, &PointCreateMapPage::openLocationPicker);
    column->addWidget(m_refusalChange, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

void PointCreateMapPage::retranslate()
{
    const AppLocalizations l10n = AppLocalizations::of();
    m_bar->setTitle(l10n.createPoint());
    m_myLocation->setToolTip(l10n.myLocation());
    m_selectHintText->setText(l10n.selectLocationFirst());
    m_changePillText->setText(l10n.changeLocation());
    m_refusalChange->setText(l10n.changeLocation());
    m_emojiLabel->setText(l10n.pointEmoji());
    m_colorLabel->setText(l10n.pointColor());
    m_nameLabel->setText(l10n.pointName());
    m_fields.name->setPlaceholderText(l10n.pointName());
    m_fields.nameError->setText(l10n.pointNameRequired());
    m_descriptionLabel->setText(l10n.pointDescription());
    m_fields.description->setPlaceholderText(l10n.pointDescription());
    m_hoursLabel->setText(l10n.pointWorkingHours());
    m_fields.hours->setPlaceholderText(l10n.pointWorkingHours());
    m_tagsLabel->setText(l10n.pointTags());
    m_tagsLimit->setText(l10n.pointTagsLimit());
    m_phoneSwitchLabel->setText(l10n.pointPhone());
    m_fields.phone->setPlaceholderText(l10n.phoneNumber());
    m_websiteSwitchLabel->setText(l10n.pointWebsite());
    m_fields.website->setPlaceholderText(l10n.websiteUrl());
    m_autoRenewLabel->setText(l10n.pointAutoRenew());
    // While creating, the label is left empty so the spinner stands alone.
    m_create->setText(m_bloc->state().creating ? QString() : l10n.createPointButton());
    render();
}

void PointCreateMapPage::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void PointCreateMapPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateBackButton();
}

void PointCreateMapPage::updateBackButton()
{
    showPointPageBackStep(this, m_bar);
}

bool PointCreateMapPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_previewBox) {
        // The map and the hint fill the box, and the pill is pinned 8 px from the bottom and from
        // the trailing edge. In a 360 by 220 box with a 120 by 30 pill, left-to-right puts it at
        // (232, 182) and right-to-left at (8, 182).
        if (event->type() == QEvent::Resize) {
            const QRect area = m_previewBox->rect();
            m_preview->setGeometry(area);
            m_selectHint->setGeometry(area);
            const QSize pill = m_changePill->sizeHint();
            const bool rtl = layoutDirection() == Qt::RightToLeft;
            m_changePill->setGeometry(rtl ? 8 : area.width() - pill.width() - 8, area.height() - pill.height() - 8,
                pill.width(), pill.height());
        } else if (event->type() == QEvent::MouseButtonPress) {
            // The press is consumed so the default handling never sees it.
            return true; // the release opens the picker
        } else if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            openLocationPicker();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

PointDraft PointCreateMapPage::draft() const
{
    // Joins the form's field values with the emoji and colour held by the page.
    return m_fields.draft(m_emoji, m_color);
}

std::int64_t PointCreateMapPage::totalCost() const
{
    return m_bloc->totalCost(draft());
}

void PointCreateMapPage::updateCost()
{
    const AppLocalizations l10n = AppLocalizations::of();
    const PointCreateState &s = m_bloc->state();
    // The cost and the breakdown are both derived from this one draft, so they cannot disagree.
    const PointDraft d = draft();
    // The breakdown counts extra fields exactly as the total does.
    const int extra = pointedit::countedContacts(d.phoneOn, d.phone, d.websiteOn, d.website);
    m_cost->setText(l10n.pointMonthlyCost(m_bloc->totalCost(d)));
    m_breakdown->setText(l10n.pointCostBreakdown(s.squareLevel, s.chatCommission, extra));
}

void PointCreateMapPage::updateMarker()
{
    const PointCreateState &s = m_bloc->state();
    // With no pick, any earlier preview pin is removed.
    if (!s.picked) {
        m_preview->removeLayer(kPreviewMarkerLayer);
        return;
    }
    m_preview->setLayer(pickedPinLayer(kPreviewMarkerLayer, s.picked->latitude, s.picked->longitude, m_emoji));
}

void PointCreateMapPage::render()
{
    const PointCreateState &s = m_bloc->state();
    m_selectHint->setVisible(!s.picked);
    m_changePill->setVisible(s.picked.has_value());
    // The branch order sets priority. Checking wins over everything, then an allowed result shows
    // the form. The refusal panel needs both a pick and allowed equal to false, and every other
    // case shows the empty page.
    if (s.checking)
        m_below->setCurrentIndex(1);
    else if (s.allowed == true)
        m_below->setCurrentIndex(2);
    else if (s.picked && s.allowed == false)
        m_below->setCurrentIndex(3);
    else
        m_below->setCurrentIndex(0);
    // The stack takes the height of the page it shows.
    for (int i = 0; i < m_below->count(); ++i)
        m_below->widget(i)->setSizePolicy(
            QSizePolicy::Preferred, i == m_below->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_below->updateGeometry();
    // An empty reason from the state falls back to the generic not-allowed text.
    m_refusalReason->setText(s.reason.isEmpty() ? AppLocalizations::of().pointNotAllowedInChat() : s.reason);

    // The button is disabled while a create is in flight; createPoint checks the same flag as
    // well.
    m_create->setEnabled(!s.creating);
    m_createSpinner->setVisible(s.creating);
    m_create->setText(s.creating ? QString() : AppLocalizations::of().createPointButton());
    updateCost();
    updateMarker();
}

void PointCreateMapPage::goToCurrentLocation(bool onlyWhenShown)
{
    // The readiness check is a lambda with its own QPointer guard, so it reads m_previewReady only
    // while the page still exists.
    startDetached(
        moveToPosition(
            QPointer<PointCreateMapPage>(this), QPointer<map::MapView>(m_preview),
            [guard = QPointer<PointCreateMapPage>(this)] { return guard && guard->m_previewReady; }, onlyWhenShown),
        QStringLiteral("point creation location"));
}

void PointCreateMapPage::openLocationPicker()
{
    // Before the preview is ready, its camera is not read and the picker opens at the default
    // position and zoom.
    const map::LatLng centre = m_previewReady ? m_preview->centre() : map::LatLng { defaultLatitude, defaultLongitude };
    const double zoom = m_previewReady ? m_preview->zoom() : defaultZoom;
    auto *picker = new LocationPickerPage(centre.latitude, centre.longitude, zoom, m_emoji, m_api);
    QPointer<PointCreateMapPage> guard(this);
    pushPointPage(this, picker, [guard](const QVariant &result) {
        // The guard covers the page being deleted while the picker was open; a result of any other
        // type is ignored the same way.
        if (!guard || !result.canConvert<PointLocationResult>())
            return; // back without a pick: nothing changes
        guard->applyPick(result.value<PointLocationResult>());
    });
}

void PointCreateMapPage::applyPick(const PointLocationResult &result)
{
    // The preview keeps its zoom and only recentres. If it is not ready yet, it is not moved here.
    if (m_previewReady)
        m_preview->moveTo({ result.latitude, result.longitude }, m_preview->zoom());
    // The current number of tags is sent along with the pick.
    m_bloc->add(PointLocationPickedEvent { result, int(m_fields.tags->tags().size()) });
}

void PointCreateMapPage::createPoint()
{
    // Each check only returns: first an in-flight create, then the name check, then a pick that is
    // explicitly allowed.
    const PointCreateState &s = m_bloc->state();
    if (s.creating)
        return;
    if (!m_fields.checkName())
        return;
    if (!s.picked || s.allowed != true)
        return;
    m_bloc->add(CreatePointEvent { draft() });
}

void PointCreateMapPage::onRefused(const QString &reason)
{
    const AppLocalizations l10n = AppLocalizations::of();
    QString text;
    // Maps the raw reason to one of the localized texts. Only AsSent shows the reason itself.
    switch (pointedit::refusalText(reason)) {
    case pointedit::RefusalText::NotAllowed:
        text = l10n.pointNotAllowedInChat();
        break;
    case pointedit::RefusalText::NoPermission:
        text = l10n.pointNoPermission();
        break;
    case pointedit::RefusalText::ReputationTooLow:
        text = l10n.pointReputationTooLow();
        break;
    case pointedit::RefusalText::AsSent:
        // An empty reason falls back to the generic not-allowed text.
        text = reason.isEmpty() ? l10n.pointNotAllowedInChat() : reason;
        break;
    }
    // A warning bar, not an error bar.
    showTransientBar(this, text, { TransientBarKind::Warning });
}

void PointCreateMapPage::onCreated(std::int64_t pointId)
{
    // The points list is told to refresh before this page is replaced.
    ChatsListPage::triggerPointsRefresh();
    // The new point replaces this page wherever it lives, so the filled form cannot be sent a second time.
    openPage(this, { QStringLiteral("/point/") + QString::number(pointId), {}, PageRequest::Mode::replace });
}

void PointCreateMapPage::onCreateFailed(const QString &text)
{
    // When showPaidActionDialog returns false, the text appears as an error bar instead.
    if (!showPaidActionDialog(this, text))
        showTransientBar(this, text, { TransientBarKind::Error });
}

} // namespace moxil
