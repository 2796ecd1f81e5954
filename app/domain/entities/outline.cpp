/*
 * Converts territory outlines between nested JSON arrays and lists of rings. readRings calls
 * readRing for each element, and readRing calls readVertex; each level checks that it got an array
 * and reserves room from its size. A wrong type at any depth raises a TypeError under the caller's
 * key. The writers rebuild the same nesting.
 */
#include "domain/entities/outline.h"

#include "core/utils/json_read.h"

#include <nlohmann/json.hpp>

namespace moxil::outline {

namespace {
Vertex readVertex(const nlohmann::json &value, const char *key)
{
    if (!value.is_array())
        jsonread::typeError(key, "list of numbers", value);
    Vertex vertex;
    vertex.reserve(qsizetype(value.size()));
    for (const nlohmann::json &coordinate : value) {
        // Integers pass too and become reals, so [55, 37] reads as 55.0 and 37.0. A vertex's
        // length is not checked.
        if (!coordinate.is_number())
            jsonread::typeError(key, "number", coordinate);
        vertex.append(coordinate.get<double>());
    }
    return vertex;
}
} // namespace

Ring readRing(const nlohmann::json &value, const char *key)
{
    if (!value.is_array())
        jsonread::typeError(key, "list of vertices", value);
    Ring ring;
    ring.reserve(qsizetype(value.size()));
    for (const nlohmann::json &vertex : value)
        ring.append(readVertex(vertex, key));
    return ring;
}

QList<Ring> readRings(const nlohmann::json &value, const char *key)
{
    if (!value.is_array())
        jsonread::typeError(key, "list of rings", value);
    QList<Ring> rings;
    rings.reserve(qsizetype(value.size()));
    for (const nlohmann::json &ring : value)
        rings.append(readRing(ring, key));
    return rings;
}

nlohmann::json writeRing(const Ring &ring)
{
    // An empty ring is written as [], never as null.
    nlohmann::json result = nlohmann::json::array();
    for (const Vertex &vertex : ring) {
        nlohmann::json coordinates = nlohmann::json::array();
        for (double coordinate : vertex)
            coordinates.push_back(coordinate);
        result.push_back(std::move(coordinates));
    }
    return result;
}

nlohmann::json writeRings(const QList<Ring> &rings)
{
    nlohmann::json result = nlohmann::json::array();
    for (const Ring &ring : rings)
        result.push_back(writeRing(ring));
    return result;
}

} // namespace moxil::outline
