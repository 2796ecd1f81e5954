/*
 * Picks the text shown for a failed request from the most specific source the exception type
 * offers, falling back to what().
 */
#include "presentation/bloc/chat_admin/failure_text.h"

#include "core/utils/errors.h"

#include <nlohmann/json.hpp>

namespace moxil {

QString failureText(const std::exception &error)
{
    if (const auto *http = dynamic_cast<const HttpError *>(&error)) {
        const nlohmann::json &body = http->body();
        if (body.is_object()) {
            const auto found = body.find("error");
            // Only a non-empty string "error" in an object body wins; {"error": ""} or {"error":
            // 5} falls back to the HTTP error's own message.
            if (found != body.end() && found->is_string() && !found->get<std::string>().empty())
                return QString::fromStdString(found->get<std::string>());
        }
        return http->message();
    }
    if (const auto *moxilError = dynamic_cast<const MoxilError *>(&error))
        return moxilError->message();
    return QString::fromUtf8(error.what());
}

} // namespace moxil
