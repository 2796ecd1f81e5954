#pragma once

// Territory outlines as the backend sends them: a vertex is a list of reals (latitude, then longitude), a
// ring a list of vertices. Integers and reals alike are read as reals; anything else is refused.

#include <QList>

#include <nlohmann/json_fwd.hpp>

namespace moxil {

using Vertex = QList<double>;
using Ring = QList<Vertex>;

namespace outline {

// `value` must be a list of vertices; `key` names it in a TypeError.
Ring readRing(const nlohmann::json &value, const char *key);
// `value` must be a list of rings.
QList<Ring> readRings(const nlohmann::json &value, const char *key);

nlohmann::json writeRing(const Ring &ring);
nlohmann::json writeRings(const QList<Ring> &rings);

} // namespace outline
} // namespace moxil
