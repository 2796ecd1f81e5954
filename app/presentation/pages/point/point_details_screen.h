#pragma once

// The point details page ("/point/:pointId", and the right-hand panel's "point-<id>" page): the point's map
// preview, heading, figures, chat, tags, description, hours and contacts, the actions the viewer's relation
// to the point allows (favourite, report, edit, renew, check-in, directions, share), and its events with the
// QR participation. It renders a PointDetailsBloc of its own, which talks to the backend through an
// ApiDataSource made for this page.

#include "domain/entities/event.h"
#include "domain/entities/point.h"
#include "presentation/bloc/point/point_details_state.h"

#include <QIcon>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace moxil {

class EventsSection;
class LocationService;
class ModalOverlay;
class PointDetailsBloc;
class PointPageBar;
class ProgressIndicator;

class PointDetailsScreen : public QWidget {
    Q_OBJECT

public:
    // `location` stands in for the process-wide location service (tests).
    explicit PointDetailsScreen(const QString &pointId, QWidget *parent = nullptr, LocationService *location = nullptr);
    ~PointDetailsScreen() override;

    const QString &pointId() const { return m_pointId; }
    PointDetailsBloc *bloc() const { return m_bloc; }

    // The QR sheet currently open, or nullptr.
    ModalOverlay *qrSheet() const;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    // Builds the body again (a theme or language switch), keeping the focus on the same control.
    void renderAnew();
    void renderLoaded(const PointDetailsState &state);
    void rebuildBody(const PointDetailsState &state);
    void updateBar(const PointDetailsState &state);
    void updateLiveParts(const PointDetailsState &state);
    void retranslate();
    void onNotice(const PointNotice &notice);
    void goBack();

    // Actions.
    void openScanner();
    void openEdit();
    void reportPoint();
    void showRenewDialog();
    void openCreateEvent();
    void showQrSheet(const Event &event);
    void deleteEvent(const Event &event);
    void buildRoute();
    void launchUrl(const std::optional<QUrl> &url, const QString &shown);
    void copyLink(bool sharing);
    void openFullscreenMap();

    QString m_pointId;
    PointDetailsBloc *m_bloc;
    QStackedWidget *m_stack;
    // Loading.
    QWidget *m_loadingPage;
    // Error.
    QWidget *m_errorPage;
    PointPageBar *m_errorBar;
    bool m_drawsPanelBack = false; // its bar shows the back step of the panel page it sits in
    bool m_panelBackStep = false;  // that page has somewhere to go back to
    QLabel *m_errorText;
    QPushButton *m_retry;
    // Loaded.
    QWidget *m_loadedPage;
    PointPageBar *m_bar;
    QToolButton *m_scanButton;
    QToolButton *m_editButton;
    QToolButton *m_favoriteButton;
    ProgressIndicator *m_favoriteProgress;
    QToolButton *m_reportButton;
    QScrollArea *m_scroll;
    QWidget *m_body = nullptr;
    EventsSection *m_events = nullptr;
    QPushButton *m_checkinButton = nullptr;
    QIcon m_checkinIcon; // left out while the spinner shows in its place
    ProgressIndicator *m_checkinProgress = nullptr;
    QPushButton *m_renewButton = nullptr;
    QLabel *m_statsLabel = nullptr;
    // What the body was last built from.
    std::optional<Point> m_shownPoint;
    std::int64_t m_shownFavorites = -1;
    bool m_shownOwner = false;
    QPointer<ModalOverlay> m_qrSheet;
};

} // namespace moxil
