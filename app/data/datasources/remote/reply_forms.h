#pragma once

// How an operation reads its reply body, and the shared failure forms. Each operation names one form.
// Every form that reads "data" needs the body to be a JSON object unless its comment says otherwise; a reply
// of the wrong shape throws FormatError. The list forms return a JSON array whose elements are all objects:
// one element of another kind fails the whole reply, bad elements are never skipped.

#include "core/utils/errors.h"

#include <QList>

#include <nlohmann/json.hpp>

namespace moxil::replyform {

using Json = nlohmann::json;

// "data" when present and not null, else the whole body; the result must be an object.
Json payloadOrBody(const Json &body);
// "data"; it must be an object (missing or null fails).
Json payload(const Json &body);
// For an object body: "data" when present and not null, else the body; the result must be an object.
Json objectPayload(const Json &body);

// "data" must be a list, or missing/null (empty list).
Json listOrEmpty(const Json &body);
// An empty body, or a missing/null "data", gives an empty list; otherwise "data" must be a list.
Json listWhenPresent(const Json &body);
// "data" when it is a list, an empty list for anything else; only a body that is no object fails.
Json listIfList(const Json &body);
// "data" must be a list (missing or null fails).
Json listRequired(const Json &body);
// "data" of an object body, else the whole body; it must be a list, or null (empty list). A body that is
// neither object nor list fails; an empty body gives an empty list.
Json listFromObjectOrBody(const Json &body);
// The whole body must be a list; "data" is not looked at.
Json listBody(const Json &body);
// A non-null "data" of an object body must be a list; otherwise the whole body must be a list (an object
// without "data", and an empty body, fail). The result refers into `body`: a page is the largest reply, and a
// copy of it would cost as much memory again.
const Json &messagesList(const Json &body);
const Json &messagesList(Json &&body) = delete;

// Each element of a list form's result read by E::fromJson; the first failing element fails the call.
template<typename E>
QList<E> entities(const Json &objects)
{
    QList<E> result;
    result.reserve(qsizetype(objects.size()));
    for (const Json &element : objects)
        result.append(E::fromJson(element));
    return result;
}

// The error-text failure form. Call it from a handler of `error`: when the reply body is an object with a
// non-null "error", throws ApiError with that text (FormatError when it is not text); otherwise rethrows the
// exception being handled unchanged.
[[noreturn]] void rethrowWithErrorText(const HttpError &error);

} // namespace moxil::replyform
