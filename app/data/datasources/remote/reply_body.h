#pragma once

// How a reply body's bytes become JSON; HttpClient::decodeBody applies it to every reply.
//
// - An empty (or blank) body decodes to null; a body that is not JSON to a JSON text.
// - Nesting is limited to maxNestingDepth containers: a deeper body throws FormatError instead of building a
//   value whose recursive copies and dumps would overflow the stack. Everything decoded is therefore at most
//   that deep.
// - Text is read leniently: a raw byte sequence that is not UTF-8 and an escaped surrogate without its pair
//   ("\ud800") are each read as U+FFFD, so one damaged string never spoils the rest of the reply.

#include <QByteArray>

#include <nlohmann/json.hpp>

namespace moxil::replybody {

// Lists and objects nested inside one another; the body's outermost container counts as one.
inline constexpr int maxNestingDepth = 512;

nlohmann::json decode(const QByteArray &bytes);

// Replaces every invalid UTF-8 sequence and every unpaired "\uD800"-"\uDFFF" escape with U+FFFD (raw or
// escaped, as found). Returns whether anything was replaced.
bool repairText(QByteArray &bytes);

} // namespace moxil::replybody
