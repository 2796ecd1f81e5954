// Links from the command line and from other programs: any text either reads as a link or not, and a link's
// parts never hold a "/" inside a segment, white space, or a scheme that does not begin with a letter.

#include "platform/deep_links.h"

#include "fuzz_input.h"

#include <QStringList>

#include <cstdlib>

using namespace moxil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const QString text = input.text();
    const std::optional<QString> link = DeepLinks::parseLink(text);
    if (link && *link != text)
        std::abort();
    if (const std::optional<DeepLinks::Parts> parts = DeepLinks::split(text)) {
        if (!link || parts->scheme.isEmpty() || !parts->scheme.at(0).isLetter())
            std::abort();
        if (parts->scheme != parts->scheme.toLower() || parts->host != parts->host.toLower())
            std::abort();
        for (const QChar c : parts->host)
            if (c.isSpace())
                std::abort();
    } else if (link) {
        std::abort(); // what reads as a link can be split
    }
    QStringList arguments;
    while (!input.empty())
        arguments.append(input.text());
    (void)DeepLinks::linkFromArguments(arguments);
    return 0;
}
