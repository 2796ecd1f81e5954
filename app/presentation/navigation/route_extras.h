#pragma once

// The values that travel as a navigation's extra (QVariant::fromValue): the chat to edit and the opener's
// actions on a chat.

#include "domain/entities/chat.h"
#include "domain/entities/chat_actions.h"
#include "domain/entities/geo_point.h"

#include <QMetaType>

Q_DECLARE_METATYPE(moxil::Chat)
Q_DECLARE_METATYPE(moxil::ChatActions)
Q_DECLARE_METATYPE(moxil::GeoPoint)
