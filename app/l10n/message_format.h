#pragma once

// ICU MessageFormat texts as the translation sources write them: positional arguments {0}, {1}, {2} and
// plurals {0, plural, =1 {...} one {...} other {...}}. The text is parsed once by ICU's MessagePattern;
// formatting walks the parsed parts itself, so that every argument is inserted in one pass as plain text
// (never re-parsed, integers without digit grouping) and plural forms fall back two -> few -> other.
// Under a right-to-left language every inserted argument is wrapped in the isolates U+2068 ... U+2069, so a
// name written in another direction cannot reorder the sentence around it. An argument the text quotes in
// guillemets ("«{0}»", "« {0} »") keeps its quotes: the spaces inside them are inserted as no-break spaces,
// and an isolate takes the quotes in with the argument.

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace moxil::l10n {

// The text form of an argument: integers in plain decimal digits, texts unchanged.
QString argumentText(qint64 value);
QString argumentText(const QString &value);
QString argumentText(const QVariant &value);

// The CLDR plural category ("zero", "one", "two", "few", "many", "other") of a count under the plural rules
// of a locale name. A locale without rules of its own gives "other" for every count.
QString pluralCategory(double count, const QString &localeName);

// Whether the language of a locale name ("he", "fa_IR", "iw", "ar-EG") is written right to left.
bool isRightToLeft(const QString &localeName);

class CompiledMessage {
public:
    // Parses a source text; nullopt with a description in `error` when it is not valid MessageFormat or uses
    // a construct the formatter does not support (named arguments, select, choice).
    static std::optional<CompiledMessage> compile(const QString &source, QString *error = nullptr);

    const QString &source() const { return m_source; }
    // One more than the highest argument index the text refers to; 0 for a plain text.
    int argumentCount() const { return m_argumentCount; }
    // Every argument index the text refers to, ascending.
    QList<int> argumentIndexes() const;
    bool isPlural() const { return m_isPlural; }

    // The text with `args` inserted. Plural forms are chosen by the rules of `localeName`, which also decides
    // whether arguments are isolated. An argument the list lacks is inserted as an empty text (callers check
    // argumentCount() first).
    QString format(const QVariantList &args, const QString &localeName) const;

private:
    struct Parsed;
    QString m_source;
    int m_argumentCount = 0;
    bool m_isPlural = false;
    std::shared_ptr<const Parsed> m_parsed; // null for a text without syntax
};

} // namespace moxil::l10n
