#pragma once

// The small map under a territory system message (220 x 150, corners rounded by 12): the event's squares
// around its position, the event's own cell stronger than the others, in the event's chat colour (blue when
// missing or unreadable). The snapshot is filed under the chat and message ids (a message's event never
// changes) and the theme; a new theme starts over. A tap opens the chat's territory map.
//
// Layer "event-squares-layer"; object name "cachedEventMap".

#include "domain/entities/system_event_data.h"
#include "presentation/widgets/map_preview/cached_map_preview.h"

namespace moxil {

namespace map {
struct MapPolygon;
}

class CachedEventMapWidget : public CachedMapPreview {
    Q_OBJECT

public:
    CachedEventMapWidget(SystemEventData eventData, QString chatId, QString messageId, QString chatIdForNavigation,
        bool isDark, QWidget *parent = nullptr);

    void setIsDark(bool isDark) override;

    // The event's squares as drawn: SW, NW, NE, SE corners at +-0.005 degree around each position.
    static QList<map::MapPolygon> eventPolygons(const SystemEventData &eventData);

protected:
    void configureLiveMap(map::MapView *view) override;

private:
    void startOver(bool isDark);

    SystemEventData m_eventData;
    QString m_chatId;
    QString m_messageId;
    QString m_chatIdForNavigation;
};

} // namespace moxil
