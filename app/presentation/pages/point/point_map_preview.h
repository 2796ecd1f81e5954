#pragma once

// The point's map: a 200-pixel preview on the details page (centred on the point at zoom 16, no interaction,
// the point's pin, a small full-screen button in its corner) and the full-screen map page it opens (the same
// map that can be moved, with a close button).

#include "domain/entities/point.h"

#include <QWidget>

class QToolButton;

namespace moxil {

namespace map {
class MapView;
}

class PointMapPreview : public QWidget {
    Q_OBJECT

public:
    explicit PointMapPreview(const Point &point, QWidget *parent = nullptr);
    map::MapView *mapView() const { return m_map; }

signals:
    void fullscreenRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    map::MapView *m_map;
    QToolButton *m_fullscreen;
};

class PointFullscreenMapPage : public QWidget {
    Q_OBJECT

public:
    explicit PointFullscreenMapPage(const Point &point, QWidget *parent = nullptr);
    map::MapView *mapView() const { return m_map; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    map::MapView *m_map;
    QToolButton *m_close;
};

// Puts the point's pin (size wide, 1.4 x size high, its tip on the point) on `view` and centres it at zoom 16.
void showPointOnMap(map::MapView *view, const Point &point, double pinSize);

} // namespace moxil
