#include "data/datasources/remote/reply_body.h"

#include "core/utils/errors.h"

#include <QString>

#include <cstring>
#include <optional>

namespace moxil::replybody {

namespace {

using Json = nlohmann::json;

// The DOM builder nlohmann::json::parse uses itself, with a count of open containers. Refusing a container
// stops the parse at once, so no deeper value is ever built.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;

public:
    explicit DepthLimitedBuilder(Json &root)
        : Base(root, false)
    {
    }

    bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
    bool end_object()
    {
        --m_depth;
        return Base::end_object();
    }
    bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
    bool end_array()
    {
        --m_depth;
        return Base::end_array();
    }

    bool tooDeep() const { return m_tooDeep; }

private:
    bool enter()
    {
        if (++m_depth <= maxNestingDepth)
            return true;
        m_tooDeep = true;
        return false;
    }

    int m_depth = 0;
    bool m_tooDeep = false;
};

// The JSON value of `bytes`, or absent when they are not JSON. Throws FormatError when nested too deep.
std::optional<Json> parse(const QByteArray &bytes)
{
    Json result;
    DepthLimitedBuilder builder(result);
    const bool parsed = Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    if (builder.tooDeep())
        throw FormatError(QStringLiteral("Reply body is nested deeper than %1 levels").arg(maxNestingDepth));
    if (!parsed || builder.is_errored())
        return std::nullopt;
    return result;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of the four hex digits at `at`, or -1.
int codeUnit(const char *at)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(at[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(int unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Rewrites unpaired surrogate escapes in place as "\uFFFD" (the same length).
bool repairSurrogateEscapes(QByteArray &bytes)
{
    bool changed = false;
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i + 1 < size; ++i) {
        if (data[i] != '\\')
            continue;
        if (data[i + 1] != 'u' || i + 6 > size) {
            ++i; // the escaped character is no escape itself ("\\u" is a backslash, then "u")
            continue;
        }
        const int unit = codeUnit(data + i + 2);
        if (isHighSurrogate(unit) && i + 12 <= size && data[i + 6] == '\\' && data[i + 7] == 'u'
            && isLowSurrogate(codeUnit(data + i + 8))) {
            i += 11; // a proper pair
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit)) {
            std::memcpy(data + i + 2, "FFFD", 4);
            changed = true;
        }
        i += 5;
    }
    return changed;
}

} // namespace

bool repairText(QByteArray &bytes)
{
    // Qt reads each invalid sequence as U+FFFD; valid text comes back byte for byte.
    QByteArray recoded = QString::fromUtf8(bytes).toUtf8();
    bool changed = false;
    if (recoded != bytes) {
        bytes = std::move(recoded);
        changed = true;
    }
    return repairSurrogateEscapes(bytes) || changed;
}

Json decode(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return nullptr;
    if (std::optional<Json> value = parse(bytes))
        return std::move(*value);
    // Damaged text is the one fault read past; only then is the body copied.
    QByteArray repaired = bytes;
    if (repairText(repaired)) {
        if (std::optional<Json> value = parse(repaired))
            return std::move(*value);
    }
    return QString::fromUtf8(bytes).toStdString();
}

} // namespace moxil::replybody
