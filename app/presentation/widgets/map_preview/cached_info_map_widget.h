#pragma once

// The territory preview of the chat info screen (full width x 200, corners rounded by 8): the chat's squares
// fitted into the box with a 32 px margin, an "Open" chip at the lower trailing corner (the right one, the left
// one in a right-to-left page) over map and picture alike.
// The snapshot is filed under the chat's id, its last update time (so a changed territory gets a new picture)
// and the theme; a new chat, update time or theme starts over. A chat without squares and outline shows the
// placeholder text instead, takes no tap and stores nothing. A chat with an outline but no square outlines
// is fitted to the outline's box.
//
// Layer "info-squares-layer"; object names "cachedInfoMap", "mapPreviewPlaceholder", "mapPreviewOpenChip".

#include "domain/entities/chat.h"
#include "presentation/widgets/map_preview/cached_map_preview.h"

class QLabel;

namespace moxil {

namespace map {
struct LatLngBounds;
}

class CachedInfoMapWidget : public CachedMapPreview {
    Q_OBJECT

public:
    CachedInfoMapWidget(Chat chat, bool isDark, QWidget *parent = nullptr);

    void setChat(Chat chat);
    void setIsDark(bool isDark) override;
    bool showsPlaceholder() const;

    // The box of every square's vertices (its centre when it has no vertex list), else of the outline.
    static std::optional<map::LatLngBounds> fitBounds(const Chat &chat);

protected:
    void configureLiveMap(map::MapView *view) override;
    void raiseOverlays() override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void startOver(bool isDark);
    void placeChip();

    Chat m_chat;
    QLabel *m_placeholder = nullptr;
    QWidget *m_chip = nullptr;
};

} // namespace moxil
