#pragma once

// The common life of the two small territory maps (a system message's event map and a chat's territory
// preview): they show a stored snapshot of the map when there is one for their inputs and theme, else a live,
// non-interactive map that is snapshotted once its tiles are in, so later builds show the picture instead.
//
// The snapshot is taken only when the map reports every visible tile loaded and none failed, and no earlier
// than 1500 ms after the map's first frame (a floor, not a timeout: with slow or failing tiles the live map
// simply stays). It is tied to the inputs it was scheduled for: new inputs (another chat, version or theme)
// start over with a new generation and drop a snapshot still on its way, and a map whose tiles no longer match
// the theme of its inputs is never stored. Only the map itself (tiles and squares) goes into the picture;
// overlays are sibling widgets.
//
// A click anywhere on the preview emits tapped(); openChatMap() is what both previews do with it.

#include <QCoroTask>
#include <QElapsedTimer>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace moxil {

namespace map {
class MapView;
}

class CachedMapPreview : public QWidget {
    Q_OBJECT

public:
    static constexpr int snapshotFloorMs = 1500;

    ~CachedMapPreview() override;

    // The stored picture is on screen (no live map).
    bool showsPicture() const { return !m_picture.isNull(); }
    QString pictureFile() const { return m_pictureFile; }
    map::MapView *liveMap() const { return m_map; }
    // Work on its way: the stored picture is being looked up, or the live map has all its tiles and its
    // snapshot is coming. A live map with a failed tile stays as it is.
    bool isPending() const;
    bool isDark() const { return m_isDark; }
    // Shows the map in the given theme (starting over when it differs); called again on each theme switch.
    virtual void setIsDark(bool dark) = 0;

    // Opens the chat's territory map ("chat-map") through openPage: on top of the right-hand panel while it is
    // on screen beside `from`, else the router pushes it.
    static void openChatMap(QWidget *from, const QString &chatKey);

signals:
    void tapped();
    // The stored picture replaced the live map (after a lookup or a fresh snapshot).
    void pictureShown();

protected:
    // What a snapshot is for: an identity of the inputs, the theme, and how to find and store its file.
    struct SnapshotTarget {
        bool isDark = false;
        std::function<QCoro::Task<std::optional<QString>>()> lookup;
        std::function<QCoro::Task<void>(QByteArray)> save;
    };

    CachedMapPreview(double cornerRadius, QWidget *parent);

    // Starts over for new inputs: forgets the picture and any pending snapshot, then looks the picture up and
    // builds the live map when there is none.
    void restart(SnapshotTarget target);
    // Shows neither map nor picture (the caller draws a placeholder); pending work is dropped.
    void stop();
    // Puts the layers and the camera on a freshly built live map.
    virtual void configureLiveMap(map::MapView *view) = 0;
    // Widgets drawn over the map and the picture (raised after each rebuild).
    virtual void raiseOverlays() { }

    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> lookUpPicture(std::uint64_t generation);
    void buildLiveMap();
    void dropLiveMap();
    void scheduleCapture();
    QCoro::Task<void> capture(std::uint64_t generation);
    bool loadPicture(const QString &file);

    double m_radius;
    std::uint64_t m_generation = 0;
    std::optional<SnapshotTarget> m_target;
    bool m_isDark = false;
    bool m_captured = false;
    QPointer<map::MapView> m_map;
    QWidget *m_corners = nullptr;
    QElapsedTimer m_firstFrame;
    QTimer m_captureTimer;
    QImage m_picture;
    QString m_pictureFile;
};

} // namespace moxil
