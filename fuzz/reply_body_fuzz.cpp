// A reply body as any server may send it: decoding either gives JSON no deeper than the limit, with every
// string valid UTF-8, or fails with FormatError. Repairing text leaves valid UTF-8 and is idempotent.

#include "core/utils/errors.h"
#include "data/datasources/remote/reply_body.h"

#include <QByteArray>

#include <cstdlib>

namespace {

int depth(const nlohmann::json &value)
{
    if (!value.is_structured())
        return 0;
    int deepest = 0;
    for (const nlohmann::json &element : value)
        deepest = std::max(deepest, depth(element));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));

    QByteArray repaired = bytes;
    moxil::replybody::repairText(repaired);
    if (QString::fromUtf8(repaired).toUtf8() != repaired) // a lossless round trip: valid UTF-8
        std::abort();
    QByteArray again = repaired;
    if (moxil::replybody::repairText(again) || again != repaired)
        std::abort();

    try {
        const nlohmann::json value = moxil::replybody::decode(bytes);
        if (depth(value) > moxil::replybody::maxNestingDepth)
            std::abort();
        (void)value.dump(); // throws on invalid UTF-8 in a string
    } catch (const moxil::FormatError &) {
    }
    return 0;
}
