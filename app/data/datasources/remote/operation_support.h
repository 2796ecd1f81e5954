#pragma once

// Small pieces the operation sources of ApiDataSource share. Internal to this folder.

#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/reply_forms.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace moxil::apisupport {

inline std::string utf8(const QString &text)
{
    return text.toStdString();
}

inline nlohmann::ordered_json nullable(const std::optional<QString> &text)
{
    return text ? nlohmann::ordered_json(text->toStdString()) : nlohmann::ordered_json(nullptr);
}

// The error-text failure form around a request already started: a refusal whose body carries "error"
// becomes ApiError with that text; every other failure passes unchanged.
inline QCoro::Task<HttpResponse> withErrorText(QCoro::Task<HttpResponse> started)
{
    try {
        co_return co_await std::move(started);
    } catch (const HttpError &error) {
        replyform::rethrowWithErrorText(error);
    }
}

} // namespace moxil::apisupport
