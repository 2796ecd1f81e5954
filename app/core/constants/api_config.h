#pragma once

// Where the backend lives. The production value is built in; MOXIL_API_BASE_URL overrides it (tests and
// scripts/run point it at a loopback server).

#include <QString>

namespace moxil {

struct ApiConfig {
    ApiConfig() = delete;

    static constexpr const char *productionBaseUrl = "https://api.moxil.app/api";
    static constexpr const char *baseUrlVariable = "MOXIL_API_BASE_URL";

    // The REST base URL ending in "/api", without a trailing "/". Read afresh on every call.
    static QString baseUrl();
};

} // namespace moxil
