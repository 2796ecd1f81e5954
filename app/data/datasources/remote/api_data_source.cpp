/*
 * Holds the parts every backend operation shares. request sends through the shared HttpClient to
 * an address built by url. The token and cached-user helpers read and write only the secure store
 * and the preferences. _isValidToken checks a token's expiry locally, without asking the server.
 * segment and queryNumber turn outside values into text that is safe to put in a path or a query.
 */
#include "data/datasources/remote/api_data_source.h"

#include "core/constants/api_config.h"
#include "core/utils/errors.h"
#include "platform/preferences.h"
#include "platform/secure_store.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QUrlQuery>

#include <cmath>

namespace moxil {

ApiDataSource::ApiDataSource(std::shared_ptr<HttpClient> httpClient) : m_http(std::move(httpClient)) {}

QCoro::Task<HttpResponse> ApiDataSource::request(QByteArray method, const QString &path, const Query &query,
                                                 std::optional<Body> body) const
{
    // url() puts the base URL in front of the already encoded path; the method and body are moved
    // into the client.
    return m_http->send(std::move(method), url(path, query), std::move(body));
}

// ---- Token store and cached user ----

QCoro::Task<std::optional<QString>> ApiDataSource::getToken() const
{
    // Delegates to the static reader, so an instance and a static caller see the same stored
    // token.
    return _getToken();
}

QCoro::Task<std::optional<QString>> ApiDataSource::_getToken()
{
    return SecureStore::instance()->read(QString::fromLatin1(HttpClient::tokenKey));
}

QCoro::Task<void> ApiDataSource::_setToken(QString token)
{
    return SecureStore::instance()->write(QString::fromLatin1(HttpClient::tokenKey), std::move(token));
}

QCoro::Task<void> ApiDataSource::_clearToken()
{
    return SecureStore::instance()->remove(QString::fromLatin1(HttpClient::tokenKey));
}

void ApiDataSource::_setCachedUser(const User &user)
{
    // The text written here is what getCachedUser parses back.
    Preferences::setString(QString::fromLatin1(cachedUserKey), QString::fromStdString(user.toJson().dump()));
}

void ApiDataSource::_clearCachedUser()
{
    Preferences::remove(QString::fromLatin1(cachedUserKey));
}

QCoro::Task<std::optional<User>> ApiDataSource::getCachedUser() const
{
    const std::optional<QString> text = Preferences::getString(QString::fromLatin1(cachedUserKey));
    if (!text)
        co_return std::nullopt;
    // With no callback and exceptions off, malformed text gives a discarded value instead of
    // throwing.
    const Json json = Json::parse(text->toStdString(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        co_return std::nullopt;
    try {
        co_return User::fromJson(json);
    } catch (const std::exception &) {
        co_return std::nullopt; // a corrupt copy is no user; it stays stored
    }
}

QCoro::Task<bool> ApiDataSource::isAuthenticated() const
{
    const std::optional<QString> token = co_await _getToken();
    // Without a stored token this is false, and the token test is never run.
    co_return token && _isValidToken(*token);
}

bool ApiDataSource::_isValidToken(const QString &token)
{
    return _isValidToken(token, QDateTime::currentSecsSinceEpoch());
}

bool ApiDataSource::_isValidToken(const QString &token, qint64 nowSecondsSinceEpoch)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    // For example, "a.b.c" passes this check; "a.b" and "a.b.c.d" do not.
    if (parts.size() != 3)
        return false;

    QByteArray encoded = parts.at(1).toLatin1();
    // toLatin1 replaces characters beyond Latin-1, so the round trip differs whenever any such
    // character is present.
    if (parts.at(1) != QString::fromLatin1(encoded))
        return false; // not base64 at all
    // Both alphabets are accepted; the URL-safe form usually comes without padding.
    encoded.replace('-', '+').replace('_', '/');
    // A length of 4n+1 can never be base64, because one trailing character carries only 6 bits;
    // for example, length 5.
    if (encoded.size() % 4 == 1)
        return false;
    // For example, a payload of length 6 gets "==" to reach 8.
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;

    // Each byte is one character, as the token's issuer wrote it.
    const Json payload = Json::parse(QString::fromLatin1(*decoded).toStdString(), nullptr, false);
    if (payload.is_discarded() || !payload.is_object())
        return false;
    const auto exp = payload.find("exp");
    // A token without an expiry, or with a null one, counts as never expiring.
    if (exp == payload.end() || exp->is_null())
        return true;
    // An expiry beyond what int64 holds is treated as far in the future.
    if (exp->is_number_unsigned() && exp->get<std::uint64_t>() > std::uint64_t(INT64_MAX))
        return true;
    if (exp->is_number_integer())
        return exp->get<std::int64_t>() > nowSecondsSinceEpoch;
    // Any other kind of exp, such as a real number or a string, makes the token invalid.
    return false;
}

// ---- URL forming ----

QString ApiDataSource::segment(const QString &text)
{
    // Qt folds "." and ".." segments (even as %2E) when it writes the request line, so such a segment would
    // aim the request at another endpoint. A server that decodes twice sees "%2E" as a dot too.
    QByteArray decoded = text.toUtf8();
    // For example, "%252E" decodes to "%2E" and then to ".", and is refused. Decoding stops after
    // three rounds or once no '%' is left.
    for (int round = 0; round < 3 && decoded.contains('%'); ++round)
        decoded = QByteArray::fromPercentEncoding(decoded);
    if (decoded == "." || decoded == "..")
        throw FormatError(QStringLiteral("Invalid path segment \"%1\"").arg(text));
    // The original text is encoded, not the decoded one: "a/b" goes out as "a%2Fb" and "%2E" as
    // "%252E".
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString ApiDataSource::segment(qint64 id)
{
    return QString::number(id);
}

bool ApiDataSource::isIdChatKey(const QString &key)
{
    // Anchored as a whole: a bare "$" would also match before a final line break.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\d+")));
    // For example, "123" is an id, while "12a", "-5" and "" are not.
    return digits.match(key).hasMatch();
}

QString ApiDataSource::chatKeyPath(const QString &key, const QString &idPrefix, const QString &idSuffix,
                                   const QString &routingSuffix)
{
    if (isIdChatKey(key))
        return idPrefix + key + idSuffix;
    // For example, key "alice" gives "/routing/chat/alice" followed by the routing suffix.
    return QStringLiteral("/routing/chat/") + segment(key) + routingSuffix;
}

QString ApiDataSource::queryNumber(qint64 value)
{
    return QString::number(value);
}

QString ApiDataSource::queryNumber(double value)
{
    if (!std::isfinite(value))
        return value != value ? QStringLiteral("NaN") : (value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    const double magnitude = std::fabs(value);
    // Values from 1e-6 up to 1e21 are written in fixed form; zero never takes the exponent form.
    if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21))
        return QString::number(value, 'e', QLocale::FloatingPointShortest);
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // For example, 3 is written "3" and becomes "3.0", while 0.25 stays "0.25".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QUrl ApiDataSource::url(const QString &path, const Query &query)
{
    // In strict mode a malformed result becomes invalid instead of being corrected.
    QUrl result(ApiConfig::baseUrl() + path, QUrl::StrictMode);
    if (!query.isEmpty()) {
        // Encoded here as whole components: QUrlQuery alone would leave "+" as it is, which servers read as
        // a blank.
        QUrlQuery encoded;
        // For example, the value "a+b" is sent as "a%2Bb", so the server does not read the "+" as
        // a blank.
        for (const auto &[key, value] : query)
            encoded.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                 QString::fromLatin1(QUrl::toPercentEncoding(value)));
        result.setQuery(encoded);
    }
    return result;
}

} // namespace moxil
