// Catalogue messages formatted with hostile arguments: a name holding braces, isolates, direction
// overrides or lone surrogates, numbers at the limits of qint64, in every interface language. Any source
// either compiles or is refused with a reason; formatting a compiled message never fails and never lets an
// argument's own text be read as syntax.

#include "l10n/message_format.h"

#include "fuzz_input.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QVariantList>

#include <cstdlib>
#include <limits>

using namespace moxil;

namespace {

const QStringList languages = { QStringLiteral("en"), QStringLiteral("ru"), QStringLiteral("ar"),
    QStringLiteral("he"), QStringLiteral("fa"), QStringLiteral("pl"), QStringLiteral("ja"), QStringLiteral("zz") };

// Every text of the English and Arabic catalogues (embedded in the l10n library).
const QStringList &catalogueTexts()
{
    static const QStringList texts = [] {
        QStringList all;
        for (const char *name : { ":/l10n/messages_en.json", ":/l10n/messages_ar.json", ":/l10n/messages_ru.json" }) {
            QFile file(QString::fromLatin1(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = object.begin(); it != object.end(); ++it)
                all.append(it.value().toString());
        }
        return all;
    }();
    return texts;
}

QVariant argument(fuzz::Input &input)
{
    static const qint64 numbers[] = { 0, 1, 2, 5, 11, 21, 101, -1, std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min() };
    const uint8_t kind = input.byte();
    if (kind % 3 == 0)
        return QVariant(numbers[(kind / 3) % std::size(numbers)]);
    if (kind % 3 == 1)
        return QVariant(qint64(input.byte()) * 1000003 - 500);
    return QVariant(input.text());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const QString locale = languages.at(input.byte() % languages.size());
    QString source;
    if (mode % 2 == 0 || catalogueTexts().isEmpty())
        source = input.text();
    else
        source = catalogueTexts().at((int(mode) * 256 + input.byte()) % catalogueTexts().size());

    QString error;
    const std::optional<l10n::CompiledMessage> message = l10n::CompiledMessage::compile(source, &error);
    if (!message) {
        if (error.isEmpty()) // a refusal always says why
            std::abort();
        return 0;
    }
    QVariantList args;
    for (int i = 0; i < 4; ++i)
        args.append(argument(input));
    const QString text = message->format(args, locale);
    // An argument is inserted as it is: a text argument of the message shows up whole in the result, apart
    // from the direction isolates that right-to-left languages balance around it.
    const auto withoutIsolates = [](QString value) {
        value.removeIf([](QChar c) { return c.unicode() >= 0x2066 && c.unicode() <= 0x2069; });
        return value;
    };
    for (int index : message->argumentIndexes()) {
        if (index < args.size() && args.at(index).typeId() == QMetaType::QString && !message->isPlural()
            && !withoutIsolates(text).contains(withoutIsolates(args.at(index).toString())))
            std::abort();
    }
    (void)l10n::pluralCategory(double(input.byte()) - 3.5, locale);
    (void)l10n::isRightToLeft(input.text());
    return 0;
}
