#pragma once

// The page on which a signed-in user places a new point: a map preview that opens the location picker, the
// backend's verdict on the picked square, and the point's form with its monthly cost. On success the new
// point's details replace the page (the panel's page on a wide window, the route "/point/<id>" otherwise).
// Route "/points/create-map" and the create sheet's "place" entry.
//
// The page makes its own REST client and PointCreateBloc. Below the preview: nothing until a location is
// picked, a spinner while the backend checks it, the form when allowed, the refusal placeholder otherwise.
// A failed creation keeps the form as typed and goes to the shared dialogs or a red bar.
//
// Object names: "pointCreateMapPage", "pointCreateBack", "pointCreateMyLocation", "pointCreatePreview",
// "pointCreatePreviewMap", "pointCreateSelectHint", "pointCreateChangePill", "pointCreateChecking",
// "pointCreateForm", "pointCreateRefusal", "pointCreateRefusalReason", "pointCreateRefusalChange",
// "pointCreateCost", "pointCreateBreakdown", "pointCreateEmojiGrid", "pointCreateColors", "pointNameField",
// "pointNameError", "pointNameCounter", "pointDescriptionField", "pointHoursField", "pointPhoneSwitch",
// "pointPhoneField", "pointWebsiteSwitch", "pointWebsiteField", "pointAutoRenewSwitch", "pointCreateButton".

#include "presentation/bloc/point_edit/point_create_bloc.h"
#include "presentation/pages/point/point_form_fields.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace moxil {

namespace map {
class MapView;
}

class ApiDataSource;
class EmojiGridWidget;
class PaletteColorPicker;
class PointPageBar;
class ProgressIndicator;

class PointCreateMapPage : public QWidget {
    Q_OBJECT

public:
    static constexpr double defaultLatitude = 40.7128;
    static constexpr double defaultLongitude = -74.006;
    static constexpr double defaultZoom = 15;
    static constexpr int descriptionLimit = 500;
    static constexpr int nameLimit = 50;

    // With a REST client of its own.
    explicit PointCreateMapPage(QWidget *parent = nullptr);
    PointCreateMapPage(std::shared_ptr<ApiDataSource> api, QWidget *parent = nullptr);
    ~PointCreateMapPage() override;

    PointCreateBloc *bloc() const { return m_bloc; }
    map::MapView *previewMap() const { return m_preview; }
    QString emoji() const { return m_emoji; }
    QColor color() const { return m_color; }
    PointDraft draft() const;
    std::int64_t totalCost() const;

    // Pushes the location picker; its result lands in applyPick.
    void openLocationPicker();
    // What a picker result does: stores it, moves the preview and asks the backend.
    void applyPick(const PointLocationResult &result);
    // The create button's action.
    void createPoint();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPreview(QWidget *parent);
    QWidget *buildForm();
    QWidget *buildRefusal();
    void retranslate();
    void render();
    void updateCost();
    void updateMarker();
    void updateBackButton();
    void goToCurrentLocation(bool onlyWhenShown);
    void onRefused(const QString &reason);
    void onCreated(std::int64_t pointId);
    void onCreateFailed(const QString &text);

    std::shared_ptr<ApiDataSource> m_api;
    PointCreateBloc *m_bloc = nullptr;
    QString m_emoji;
    QColor m_color;
    bool m_previewReady = false;

    PointPageBar *m_bar = nullptr;
    QToolButton *m_myLocation = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_previewBox = nullptr;
    map::MapView *m_preview = nullptr;
    QWidget *m_selectHint = nullptr;
    QLabel *m_selectHintText = nullptr;
    QWidget *m_changePill = nullptr;
    QLabel *m_changePillText = nullptr;
    QStackedWidget *m_below = nullptr;
    QWidget *m_nothing = nullptr;
    ProgressIndicator *m_checking = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_refusal = nullptr;
    QLabel *m_refusalReason = nullptr;
    QPushButton *m_refusalChange = nullptr;

    QLabel *m_cost = nullptr;
    QLabel *m_breakdown = nullptr;
    QLabel *m_emojiLabel = nullptr;
    EmojiGridWidget *m_emojiGrid = nullptr;
    QLabel *m_colorLabel = nullptr;
    PaletteColorPicker *m_colors = nullptr;
    QLabel *m_nameLabel = nullptr;
    PointFormFields m_fields;
    QLabel *m_nameCounter = nullptr;
    QLabel *m_descriptionLabel = nullptr;
    QLabel *m_hoursLabel = nullptr;
    QLabel *m_tagsLabel = nullptr;
    QLabel *m_tagsLimit = nullptr;
    QLabel *m_phoneSwitchLabel = nullptr;
    QLabel *m_websiteSwitchLabel = nullptr;
    QLabel *m_autoRenewLabel = nullptr;
    QPushButton *m_create = nullptr;
    ProgressIndicator *m_createSpinner = nullptr;
};

} // namespace moxil
