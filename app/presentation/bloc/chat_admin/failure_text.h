#pragma once

// The text a screen shows for a failed request: the backend's own "error" text when it refused with one,
// else the failure's message. Classification (insufficient funds, unverified e-mail) reads this text too,
// since the HTTP client's message names only the status.

#include <QString>

#include <exception>

namespace moxil {

QString failureText(const std::exception &error);

} // namespace moxil
