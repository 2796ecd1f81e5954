#include "l10n/message_format.h"

#include <unicode/locid.h>
#include <unicode/messagepattern.h>
#include <unicode/plurrule.h>
#include <unicode/unistr.h>

#include <QHash>
#include <QLocale>

#include <cmath>
#include <mutex>
#include <set>

namespace moxil::l10n {

namespace {

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString numberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Plural rules are built once per locale name and kept for the life of the process.
const icu::PluralRules *pluralRulesFor(const QString &localeName)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<icu::PluralRules>> cache;
    std::lock_guard lock(mutex);
    auto it = cache.constFind(localeName);
    if (it != cache.constEnd())
        return it->get();
    UErrorCode status = U_ZERO_ERROR;
    std::shared_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(icu::Locale(localeName.toUtf8().constData()), status));
    if (U_FAILURE(status))
        rules.reset();
    cache.insert(localeName, rules);
    return rules.get();
}

constexpr QChar firstStrongIsolate(0x2068);
constexpr QChar popDirectionalIsolate(0x2069);
constexpr QChar openingGuillemet(0x00AB);
constexpr QChar closingGuillemet(0x00BB);
constexpr QChar noBreakSpace(0x00A0);

// A name the text quotes in guillemets ("«{0}»", French "« {0} »") stays with its quotes: the space a language
// writes inside them cannot end a line, and an isolated argument takes its quotes into its isolate, so that in
// a right-to-left text a name in another script wraps and reorders as one quoted unit.

// How many characters at the end of `out` open a quote: the guillemet and the space after it.
qsizetype openingQuoteLength(const QString &out)
{
    if (out.endsWith(openingGuillemet))
        return 1;
    if (out.size() >= 2 && out.back() == u' ' && out.at(out.size() - 2) == openingGuillemet)
        return 2;
    return 0;
}

// How many characters at the start of `literal` close a quote: the space before the guillemet and the guillemet.
qsizetype closingQuoteLength(QStringView literal)
{
    if (literal.startsWith(closingGuillemet))
        return 1;
    if (literal.size() >= 2 && literal.front() == u' ' && literal.at(1) == closingGuillemet)
        return 2;
    return 0;
}

QString unbreakable(QStringView quote)
{
    QString joined = quote.toString();
    joined.replace(u' ', noBreakSpace);
    return joined;
}

// An isolated argument is balanced first: a pop the argument did not open is dropped, and an isolate it
// leaves open is closed, so that the closing U+2069 always ends the argument's own isolate. Embeddings and
// overrides inside the argument end with that isolate as well.
void appendArgument(QString &out, const QString &text, bool isolate)
{
    const qsizetype opening = openingQuoteLength(out);
    const QString quote = unbreakable(QStringView(out).right(opening));
    out.chop(opening);
    if (!isolate) {
        out += quote + text;
        return;
    }
    out += firstStrongIsolate;
    out += quote;
    int open = 0;
    for (const QChar c : text) {
        if (c.unicode() >= 0x2066 && c.unicode() <= 0x2068) {
            ++open;
        } else if (c == popDirectionalIsolate) {
            if (open == 0)
                continue;
            --open;
        }
        out += c;
    }
    for (; open > 0; --open)
        out += popDirectionalIsolate;
    out += popDirectionalIsolate;
}

// Appends the text that follows an argument; the quote it starts with joins the argument (inside its isolate).
void appendAfterArgument(QString &out, QStringView literal, bool isolate)
{
    const qsizetype closing = closingQuoteLength(literal);
    const QString quote = unbreakable(literal.left(closing));
    if (isolate && closing > 0)
        out.insert(out.size() - 1, quote);
    else
        out += quote;
    out += literal.mid(closing);
}

bool isNumericPart(UMessagePatternPartType type)
{
    return type == UMSGPAT_PART_TYPE_ARG_INT || type == UMSGPAT_PART_TYPE_ARG_DOUBLE;
}

} // namespace

QString argumentText(qint64 value)
{
    return QString::number(value);
}

QString argumentText(const QString &value)
{
    return value;
}

QString argumentText(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return QString::number(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString pluralCategory(double count, const QString &localeName)
{
    const icu::PluralRules *rules = pluralRulesFor(localeName);
    if (!rules)
        return QStringLiteral("other");
    return fromIcu(rules->select(count));
}

bool isRightToLeft(const QString &localeName)
{
    static std::mutex mutex;
    static QHash<QString, bool> cache;
    std::lock_guard lock(mutex);
    auto it = cache.constFind(localeName);
    if (it == cache.constEnd()) {
        QString language = localeName.section(QLatin1Char('_'), 0, 0).section(QLatin1Char('-'), 0, 0).toLower();
        if (language == QLatin1String("iw"))
            language = QStringLiteral("he");
        // QLocale falls back to C (left to right) for anything it does not know, the empty name included.
        const QLocale locale(language);
        const bool rtl = locale.language() != QLocale::C && locale.textDirection() == Qt::RightToLeft;
        it = cache.insert(localeName, rtl);
    }
    return *it;
}

struct CompiledMessage::Parsed {
    QString text;
    icu::UnicodeString pattern;
    icu::MessagePattern parts;

    explicit Parsed(UErrorCode &status) : parts(UMSGPAT_APOS_DOUBLE_OPTIONAL, status) { }

    // Appends the sub-message that starts at part `start` (a MSG_START). `number` is the plural count for '#';
    // `isolate` wraps every inserted argument in direction isolates.
    void formatMessage(int32_t start, const QVariantList &args, const QString &localeName, const double *number,
                       bool isolate, QString &out) const;
    int32_t choosePluralForm(int32_t argStart, double count, const QString &localeName) const;
};

void CompiledMessage::Parsed::formatMessage(int32_t start, const QVariantList &args, const QString &localeName,
                                            const double *number, bool isolate, QString &out) const
{
    int32_t prevIndex = parts.getPart(start).getLimit();
    qsizetype argumentEnd = -1; // where the argument inserted last ends in `out`
    for (int32_t i = start + 1;; ++i) {
        const icu::MessagePattern::Part &part = parts.getPart(i);
        const UMessagePatternPartType type = part.getType();
        const QStringView literal = QStringView(text).mid(prevIndex, part.getIndex() - prevIndex);
        if (out.size() == argumentEnd)
            appendAfterArgument(out, literal, isolate);
        else
            out += literal;
        if (type == UMSGPAT_PART_TYPE_MSG_LIMIT)
            return;
        prevIndex = part.getLimit();
        // INSERT_CHAR marks a lone apostrophe for re-quoting a pattern; the apostrophe itself is already text.
        if (type == UMSGPAT_PART_TYPE_SKIP_SYNTAX || type == UMSGPAT_PART_TYPE_INSERT_CHAR)
            continue;
        if (type == UMSGPAT_PART_TYPE_REPLACE_NUMBER) {
            if (number) {
                appendArgument(out, numberText(*number), isolate);
                argumentEnd = out.size();
            }
            continue;
        }
        if (type != UMSGPAT_PART_TYPE_ARG_START)
            continue;
        const int32_t argLimit = parts.getLimitPartIndex(i);
        const int argIndex = parts.getPart(i + 1).getValue();
        const QVariant arg = argIndex < args.size() ? args.at(argIndex) : QVariant();
        if (part.getArgType() == UMSGPAT_ARG_TYPE_PLURAL) {
            const double count = arg.toDouble();
            const int32_t offsetPart = i + 2;
            double offset = 0;
            if (isNumericPart(parts.getPart(offsetPart).getType()))
                offset = parts.getNumericValue(parts.getPart(offsetPart));
            const double shown = count - offset;
            const int32_t form = choosePluralForm(i, count, localeName);
            if (form >= 0)
                formatMessage(form, args, localeName, &shown, isolate, out);
        } else {
            appendArgument(out, argumentText(arg), isolate);
            argumentEnd = out.size();
        }
        prevIndex = parts.getPart(argLimit).getLimit();
        i = argLimit;
    }
}

// Returns the MSG_START part of the chosen form, or -1 when the plural has no usable form.
int32_t CompiledMessage::Parsed::choosePluralForm(int32_t argStart, double count, const QString &localeName) const
{
    const int32_t argLimit = parts.getLimitPartIndex(argStart);
    int32_t i = argStart + 2; // after ARG_START and ARG_NUMBER
    double offset = 0;
    if (isNumericPart(parts.getPart(i).getType())) {
        offset = parts.getNumericValue(parts.getPart(i));
        ++i;
    }
    QHash<QString, int32_t> keywordForms;
    int32_t explicitForm = -1;
    while (i < argLimit) {
        const icu::MessagePattern::Part &selector = parts.getPart(i++);
        if (selector.getType() != UMSGPAT_PART_TYPE_ARG_SELECTOR)
            break;
        if (isNumericPart(parts.getPart(i).getType())) {
            const double value = parts.getNumericValue(parts.getPart(i));
            ++i;
            if (explicitForm < 0 && value == count)
                explicitForm = i;
        } else {
            const QString keyword = fromIcu(parts.getSubstring(selector));
            if (!keywordForms.contains(keyword))
                keywordForms.insert(keyword, i);
        }
        i = parts.getLimitPartIndex(i) + 1;
    }
    if (explicitForm >= 0)
        return explicitForm;
    // An exact 0, 1 or 2 takes the zero, one or two form before any rule is asked.
    static const char *const exactKeywords[] = {"zero", "one", "two"};
    if (count == 0 || count == 1 || count == 2) {
        const auto it = keywordForms.constFind(QLatin1String(exactKeywords[int(count)]));
        if (it != keywordForms.constEnd())
            return *it;
    }
    QString category = pluralCategory(count - offset, localeName);
    if (category == QLatin1String("two") && !keywordForms.contains(category))
        category = QStringLiteral("few");
    if (!keywordForms.contains(category))
        category = QStringLiteral("other");
    return keywordForms.value(category, -1);
}

std::optional<CompiledMessage> CompiledMessage::compile(const QString &source, QString *error)
{
    CompiledMessage message;
    message.m_source = source;
    if (!source.contains(QLatin1Char('{')) && !source.contains(QLatin1Char('}')) && !source.contains(QLatin1Char('\'')))
        return message;

    UErrorCode status = U_ZERO_ERROR;
    auto parsed = std::make_shared<Parsed>(status);
    parsed->text = source;
    parsed->pattern = toIcu(source);
    UParseError parseError{};
    if (U_SUCCESS(status))
        parsed->parts.parse(parsed->pattern, &parseError, status);
    if (U_FAILURE(status)) {
        if (error)
            *error = QStringLiteral("not valid MessageFormat at offset %1 (%2)")
                         .arg(parseError.offset)
                         .arg(QString::fromUtf8(u_errorName(status)));
        return std::nullopt;
    }
    const icu::MessagePattern &parts = parsed->parts;
    for (int32_t i = 0; i < parts.countParts(); ++i) {
        const icu::MessagePattern::Part &part = parts.getPart(i);
        if (part.getType() == UMSGPAT_PART_TYPE_ARG_NAME) {
            if (error)
                *error = QStringLiteral("named argument {%1}; arguments are numbered {0}, {1}, {2}")
                             .arg(fromIcu(parts.getSubstring(part)));
            return std::nullopt;
        }
        if (part.getType() == UMSGPAT_PART_TYPE_ARG_NUMBER)
            message.m_argumentCount = std::max(message.m_argumentCount, part.getValue() + 1);
        if (part.getType() == UMSGPAT_PART_TYPE_ARG_START) {
            const UMessagePatternArgType type = part.getArgType();
            if (type == UMSGPAT_ARG_TYPE_PLURAL) {
                message.m_isPlural = true;
            } else if (type != UMSGPAT_ARG_TYPE_NONE && type != UMSGPAT_ARG_TYPE_SIMPLE) {
                if (error)
                    *error = QStringLiteral("only plain arguments and plurals are supported");
                return std::nullopt;
            }
        }
    }
    message.m_parsed = std::move(parsed);
    return message;
}

QList<int> CompiledMessage::argumentIndexes() const
{
    std::set<int> indexes;
    if (m_parsed) {
        const icu::MessagePattern &parts = m_parsed->parts;
        for (int32_t i = 0; i < parts.countParts(); ++i) {
            if (parts.getPart(i).getType() == UMSGPAT_PART_TYPE_ARG_NUMBER)
                indexes.insert(parts.getPart(i).getValue());
        }
    }
    return QList<int>(indexes.begin(), indexes.end());
}

QString CompiledMessage::format(const QVariantList &args, const QString &localeName) const
{
    if (!m_parsed)
        return m_source;
    QString out;
    out.reserve(m_source.size() + 16);
    m_parsed->formatMessage(0, args, localeName, nullptr, isRightToLeft(localeName), out);
    return out;
}

} // namespace moxil::l10n
