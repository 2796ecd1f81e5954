// The shared converters of the entity readers and the colour texts of chats, points and avatars: any JSON
// value or text is converted or refused with the project's errors, never with a crash or another exception.

#include "core/utils/color_utils.h"
#include "core/utils/data_converters.h"
#include "core/utils/errors.h"

#include "fuzz_input.h"

#include <cstdlib>

using namespace moxil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const QByteArray bytes = input.rest();
    const QString text = QString::fromUtf8(bytes);

    // Colours: a text hexToColor reads is one hexToColorOr reads to the same colour; the fallback otherwise.
    const QColor fallback(1, 2, 3);
    try {
        const QColor color = hexToColor(text);
        if (hexToColorOr(text, fallback) != color)
            std::abort();
        if (hexToColor(colorToHex(color)).rgb() != color.rgb())
            std::abort();
    } catch (const FormatError &) {
        if (hexToColorOr(text, fallback) != fallback)
            std::abort();
    }

    // Dates and numbers from JSON of every kind: the text itself, or the bytes read as a JSON value.
    nlohmann::json value;
    switch (mode % 4) {
    case 0:
        value = text.toStdString();
        break;
    case 1:
        value = nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
        break;
    case 2: {
        qint64 number = 0;
        memcpy(&number, bytes.constData(), std::min<size_t>(sizeof number, size_t(bytes.size())));
        value = number;
        break;
    }
    default: {
        double number = 0;
        memcpy(&number, bytes.constData(), std::min<size_t>(sizeof number, size_t(bytes.size())));
        value = number;
        break;
    }
    }
    try {
        (void)DataConverters::castToInt(value);
    } catch (const MoxilError &) {
    }
    try {
        (void)DataConverters::castToString(value);
    } catch (const MoxilError &) {
    }
    try {
        const DateTime date = DataConverters::castToDateTime(value);
        (void)dateToJson(date);
    } catch (const MoxilError &) {
    }
    try {
        (void)dateToJson(parseDateTime(value));
        (void)dateToJson(parseIsoOrThrow(text));
    } catch (const MoxilError &) {
    }
    return 0;
}
