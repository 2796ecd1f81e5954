#pragma once

// Small pieces the operation sources of ApiDataSource share. Internal to this folder.

#include "core/utils/json_read.h"
#include "data/datasources/remote/http_client.h"
#include "data/datasources/remote/reply_forms.h"
#include "data/datasources/remote/wallet_change_notifier.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace moxil::apisupport {

// Request body values from texts: the JSON readers' own converters (an absent text is null).
using jsonread::fromOptional;
using jsonread::fromQString;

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

// A request that moves Tolvens (a purchase, a fee, a refund, a reward): once it went through, the balance's
// followers hear of it (WalletChangeNotifier). A failure passes unchanged and tells nobody.
inline QCoro::Task<HttpResponse> movingTolvens(QCoro::Task<HttpResponse> started)
{
    HttpResponse response = co_await std::move(started);
    emit WalletChangeNotifier::instance().walletChanged();
    co_return response;
}

} // namespace moxil::apisupport
