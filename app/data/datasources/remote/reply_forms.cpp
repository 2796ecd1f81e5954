/*
 * Implements the reply forms. Each one checks the shape of a decoded body and returns its "data"
 * member, the whole body, or an empty array. A body of the wrong shape throws FormatError, naming
 * the part and its JSON kind. The helpers in the anonymous namespace do the checks, and every list
 * form ends in checkedObjectList, which tests each element. rethrowWithErrorText turns an error
 * body into ApiError.
 */
#include "data/datasources/remote/reply_forms.h"

#include "core/utils/json_read.h"

namespace moxil::replyform {

namespace {

QString kind(const Json &value)
{
    return jsonread::kindName(value);
}

void requireObjectBody(const Json &body)
{
    if (!body.is_object())
        throw FormatError(QStringLiteral("Reply body is not a JSON object (%1)").arg(kind(body)));
}

const Json &dataOf(const Json &body)
{
    // A function-local static null lets a missing member be returned by reference, like a present
    // one.
    static const Json null;
    // Only called on a body already checked to be an object.
    const auto it = body.find("data");
    return it == body.end() ? null : *it;
}

Json requireObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("Reply %1 is not a JSON object (%2)").arg(QLatin1String(what), kind(value)));
    return value;
}

// The list itself must be an array of objects; returns `value`.
const Json &checkedObjectList(const Json &value, const char *what)
{
    if (!value.is_array())
        throw FormatError(QStringLiteral("Reply %1 is not a JSON list (%2)").arg(QLatin1String(what), kind(value)));
    // For example, [{}, 1] fails at its second element, and the message names the kind of 1.
    for (const Json &element : value) {
        if (!element.is_object())
            throw FormatError(QStringLiteral("Reply %1 holds an element that is not a JSON object (%2)")
                                  .arg(QLatin1String(what), kind(element)));
    }
    return value;
}

Json requireObjectList(const Json &value, const char *what)
{
    return checkedObjectList(value, what);
}

Json listOrNull(const Json &value, const char *what)
{
    // A null value becomes an empty array; any other value must be a list of objects.
    return value.is_null() ? Json::array() : requireObjectList(value, what);
}

} // namespace

Json payloadOrBody(const Json &body)
{
    requireObjectBody(body);
    const Json &data = dataOf(body);
    // For example, {"data": null, "x": 1} returns the whole body, and {"data": 5} fails.
    return data.is_null() ? body : requireObject(data, "\"data\"");
}

Json payload(const Json &body)
{
    requireObjectBody(body);
    const Json &data = dataOf(body);
    if (data.is_null())
        throw FormatError(QStringLiteral("Reply has no \"data\""));
    return requireObject(data, "\"data\"");
}

Json objectPayload(const Json &body)
{
    return payloadOrBody(body);
}

Json listOrEmpty(const Json &body)
{
    requireObjectBody(body);
    return listOrNull(dataOf(body), "\"data\"");
}

Json listWhenPresent(const Json &body)
{
    // An empty reply decodes to null and is accepted before the object check.
    if (body.is_null())
        return Json::array();
    requireObjectBody(body);
    return listOrNull(dataOf(body), "\"data\"");
}

Json listIfList(const Json &body)
{
    requireObjectBody(body);
    const Json &data = dataOf(body);
    // For example, {"data": {"a": 1}} gives an empty list instead of failing.
    return data.is_array() ? requireObjectList(data, "\"data\"") : Json::array();
}

Json listRequired(const Json &body)
{
    requireObjectBody(body);
    const Json &data = dataOf(body);
    if (data.is_null())
        throw FormatError(QStringLiteral("Reply has no \"data\""));
    return requireObjectList(data, "\"data\"");
}

Json listFromObjectOrBody(const Json &body)
{
    if (body.is_object())
        return listOrNull(dataOf(body), "\"data\"");
    // A null body goes through listOrNull and so gives an empty list.
    if (body.is_null() || body.is_array())
        return listOrNull(body, "body");
    throw FormatError(QStringLiteral("Reply body is neither a JSON object nor a list (%1)").arg(kind(body)));
}

Json listBody(const Json &body)
{
    return requireObjectList(body, "body");
}

const Json &messagesList(const Json &body)
{
    // An object whose "data" is missing or null falls through and fails, because the body itself
    // is no list.
    if (body.is_object()) {
        const Json &data = dataOf(body);
        if (!data.is_null())
            return checkedObjectList(data, "\"data\"");
    }
    return checkedObjectList(body, "body");
}

void rethrowWithErrorText(const HttpError &error)
{
    if (error.hasResponse() && error.body().is_object()) {
        const auto it = error.body().find("error");
        // The "error" member is copied, or is null when absent, so an absent member and a null one
        // are treated alike.
        const Json text = it == error.body().end() ? Json() : *it;
        if (!text.is_null()) {
            if (!text.is_string())
                throw FormatError(QStringLiteral("Reply \"error\" is not text (%1)").arg(kind(text)));
            throw ApiError(QString::fromStdString(text.get<std::string>()));
        }
    }
    // A bare throw rethrows the exception being handled, which is why this must run inside a
    // catch.
    throw;
}

} // namespace moxil::replyform
