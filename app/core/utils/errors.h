#pragma once

// The failures every layer raises. They travel through co_await like any exception.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace moxil {

// Base of everything Moxil throws; what() is UTF-8.
class MoxilError : public std::runtime_error {
public:
    explicit MoxilError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Data that lacks the shape a reader needs: text that is not a number or a date, a reply of the wrong kind.
class FormatError : public MoxilError {
public:
    using MoxilError::MoxilError;
};

// A JSON value of a kind the reading rule does not accept (null where a value is required, text where a
// number is, an element of a list that is not an object).
class TypeError : public FormatError {
public:
    using FormatError::FormatError;
};

// A value that a converter refuses outright ("CastToString failure", "CastToDateTime failure ...").
class ConversionError : public FormatError {
public:
    using FormatError::FormatError;
};

// A number outside the range its value can hold (a millisecond count beyond the date range).
class RangeError : public FormatError {
public:
    using FormatError::FormatError;
};

// The HTTP client's failure: the status and decoded body when the server answered, neither on a
// connection failure.
class HttpError : public MoxilError {
public:
    HttpError(const QString &message, std::optional<int> statusCode, nlohmann::json body = nullptr)
        : MoxilError(message), m_statusCode(statusCode), m_body(std::move(body))
    {
    }
    bool hasResponse() const { return m_statusCode.has_value(); }
    std::optional<int> statusCode() const { return m_statusCode; }
    const nlohmann::json &body() const { return m_body; }

private:
    std::optional<int> m_statusCode;
    nlohmann::json m_body;
};

// A refusal whose text the backend sent under "error".
class ApiError : public MoxilError {
public:
    using MoxilError::MoxilError;
};

// An operation asked of an object in the wrong state.
class StateError : public MoxilError {
public:
    using MoxilError::MoxilError;
};

} // namespace moxil
