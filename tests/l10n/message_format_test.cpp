/*
 * Tests the message formatter and the generated accessors built on it: plural choice per locale,
 * one-pass argument insertion, apostrophe quoting, rejection at compile time, and building a
 * catalogue from JSON. Most cases compile a source with CompiledMessage::compile and then format
 * it with a list of values and a locale name. Others load AppLocalizations for a language and call
 * its generated accessors directly. The local helper turns a failed compile into a test failure
 * and still returns a string, so the comparison that follows fails as well.
 */
#include "generated/l10n/app_localizations.h"
#include "l10n/message_format.h"
#include "l10n/message_lookup.h"

#include <gtest/gtest.h>

using namespace moxil;
using l10n::CompiledMessage;

namespace {

// The locale defaults to "en", so a test that names no locale is judged by English plural rules.
QString formatted(const QString &source, const QVariantList &args, const QString &locale = QStringLiteral("en"))
{
    const auto message = CompiledMessage::compile(source);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(message.has_value()) << source.toStdString();
    // A failed compile yields an empty QString instead of dereferencing an empty optional.
    return message ? message->format(args, locale) : QString();
}

} // namespace

// Russian picks its form from the last digits while English splits only 1 from the rest: 21 and 1
// take "one", 2 and 22 take "few", and 11 and 111 take "many" because they end in 11.
TEST(Plurals, EnglishAndRussianMemberCounts)
{
    struct Case {
        double count;
        const char *english;
        const char *russian;
    };
    const std::vector<Case> cases = {
        {0, "0 members", "0 участников"},   {1, "1 member", "1 участник"},      {2, "2 members", "2 участника"},
        {5, "5 members", "5 участников"},   {11, "11 members", "11 участников"}, {21, "21 members", "21 участник"},
        {22, "22 members", "22 участника"}, {111, "111 members", "111 участников"},
    };
    for (const Case &c : cases) {
        // Every count in the table is whole, so converting it to qint64 loses nothing.
        const auto count = qint64(c.count);
        EXPECT_EQ(AppLocalizations::load(QStringLiteral("en")).membersCount(count), QString::fromUtf8(c.english));
        EXPECT_EQ(AppLocalizations::load(QStringLiteral("ru")).membersCount(count), QString::fromUtf8(c.russian));
    }
}

TEST(Plurals, FractionalCountsTakeOther)
{
    const QString english = QStringLiteral("{0, plural, one {# member} other {# members}}");
    const QString russian = QStringLiteral("{0, plural, one {# участник} few {# участника} many {# участников} "
                                           "other {# участников (дробное)}}");
    EXPECT_EQ(formatted(english, {1.5}, QStringLiteral("en")), QStringLiteral("1.5 members"));
    // Only the other form carries the extra word, so this shows that 1.5 reached "other" and not
    // "many".
    EXPECT_EQ(formatted(russian, {1.5}, QStringLiteral("ru")), QStringLiteral("1.5 участников (дробное)"));
    // A real number without a fraction is the whole number.
    EXPECT_EQ(formatted(english, {1.0}, QStringLiteral("en")), QStringLiteral("1 member"));
    // pluralCategory returns the category name itself, which lets the rule be checked without a
    // message.
    EXPECT_EQ(l10n::pluralCategory(1.5, QStringLiteral("ru")), QStringLiteral("other"));
    EXPECT_EQ(l10n::pluralCategory(21, QStringLiteral("ru")), QStringLiteral("one"));
}

TEST(Plurals, ExactFormsFirstThenCategoryThenFallbackChain)
{
    struct Case {
        QString source;
        double count;
        QString locale;
        QString expected;
    };
    const std::vector<Case> cases = {
        // Exact =n forms win over the category.
        {QStringLiteral("{0, plural, =0 {none} =1 {just one} one {one: #} other {#}}"), 0, QStringLiteral("en"),
         QStringLiteral("none")},
        {QStringLiteral("{0, plural, =0 {none} =1 {just one} one {one: #} other {#}}"), 1, QStringLiteral("en"),
         QStringLiteral("just one")},
        // A zero form takes an exact 0 even where the language's rule says otherwise.
        {QStringLiteral("{0, plural, zero {nothing} other {# items}}"), 0, QStringLiteral("en"),
         QStringLiteral("nothing")},
        // Slovenian puts 102 into "two": without a two form it falls to few, then to other.
        {QStringLiteral("{0, plural, one {one} few {few #} other {other #}}"), 102, QStringLiteral("sl"),
         QStringLiteral("few 102")},
        {QStringLiteral("{0, plural, one {one} other {other #}}"), 102, QStringLiteral("sl"),
         QStringLiteral("other 102")},
        // Russian "many" without its own form falls to other.
        {QStringLiteral("{0, plural, one {# один} few {# несколько} other {# много}}"), 5, QStringLiteral("ru"),
         QStringLiteral("5 много")},
        // A locale without plural rules of its own puts every count into other.
        {QStringLiteral("{0, plural, one {one} other {other}}"), 1.5, QStringLiteral("xx"), QStringLiteral("other")},
        // {0} inside a form is the count as well.
        {QStringLiteral("{0, plural, one {{0} участник} other {{0} участников}}"), 21, QStringLiteral("ru"),
         QStringLiteral("21 участник")},
    };
    // Each case passes its count as argument 0, the argument that its plural reads.
    for (const Case &c : cases)
        EXPECT_EQ(formatted(c.source, {c.count}, c.locale), c.expected) << c.source.toStdString();
}

TEST(Arguments, InsertedInOnePassAsPlainText)
{
    const QString source = QStringLiteral("«{0}» → «{1}»");
    struct Case {
        QVariantList args;
        QString expected;
    };
    // The cases cover the following. Argument text that looks like "{1}" or "%1" is not expanded
    // again. Apostrophes and "#" inside a value are not quoting and are not the count. A qint64 is
    // printed without grouping. A null QString becomes empty text.
    const std::vector<Case> cases = {
        {{QStringLiteral("{1}"), QStringLiteral("x")}, QStringLiteral("«{1}» → «x»")},
        {{QStringLiteral("%2"), QStringLiteral("%1")}, QStringLiteral("«%2» → «%1»")},
        {{QStringLiteral("it's '{0}' #"), QStringLiteral("\"q\"")}, QStringLiteral("«it's '{0}' #» → «\"q\"»")},
        {{qint64(1234567), qint64(-42)}, QStringLiteral("«1234567» → «-42»")},
        {{QString(), QString()}, QStringLiteral("«» → «»")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatted(source, c.args), c.expected);

    // A translation may order the arguments its own way; they keep their positions.
    EXPECT_EQ(formatted(QStringLiteral("{1} ← {0}"), {QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("b ← a"));
    // Plural forms are not re-expanded either.
    EXPECT_EQ(formatted(QStringLiteral("{0, plural, other {# / {1}}}"), {qint64(10000), QStringLiteral("{0}")}),
              QStringLiteral("10000 / {0}"));
}

// 12345 and 1000000 must come out with no group separators in both English and Russian.
TEST(Arguments, AccessorsNeverGroupDigitsOrExpandNames)
{
    const AppLocalizations en = AppLocalizations::load(QStringLiteral("en"));
    EXPECT_EQ(en.attackCost(12345), QStringLiteral("Cost: 12345 Tolvens"));
    EXPECT_EQ(en.pointCostBreakdown(2, 3, 1), QStringLiteral("Square level: 2 + Fee: 3 + Extra fields: 1"));
    EXPECT_EQ(en.notifBodySquareDefended(QStringLiteral("{1}"), QStringLiteral("%1")),
              QStringLiteral("Attack from «{1}» repelled in chat «%1»"));
    EXPECT_EQ(en.errorLoadingChat(QStringLiteral("{0} %1")), QStringLiteral("Error loading chat: {0} %1"));

    const AppLocalizations ru = AppLocalizations::load(QStringLiteral("ru"));
    EXPECT_EQ(ru.tolvensBalanceProfile(1000000), QStringLiteral("Толвены: 1000000"));
    // A name that already carries guillemets gets a second pair around it, and "{0}" given as the
    // date stays literal.
    EXPECT_EQ(ru.notifBodyTempBanned(QStringLiteral("«Центр»"), QStringLiteral("{0}")),
              QStringLiteral("Вас временно заблокировали в чате ««Центр»» до {0}"));
}

TEST(Apostrophes, FollowIcuQuotingRules)
{
    // An apostrophe that does not precede a special character is plain text, "''" stands for one
    // apostrophe, and '{0}' is quoted literal text.
    EXPECT_EQ(formatted(QStringLiteral("don't"), {}), QStringLiteral("don't"));
    EXPECT_EQ(formatted(QStringLiteral("l''{0}"), {QStringLiteral("ami")}), QStringLiteral("l'ami"));
    EXPECT_EQ(formatted(QStringLiteral("'{0}' is {0}"), {QStringLiteral("x")}), QStringLiteral("{0} is x"));
}

TEST(Compile, RejectsWhatTheFormatterCannotShow)
{
    // In order: an unclosed brace, a named rather than numbered argument, the unsupported select
    // type, and a plural whose outer brace is never closed.
    for (const QString &bad : {QStringLiteral("Unclosed {0"), QStringLiteral("{name}"),
                               QStringLiteral("{0, select, a {A} other {B}}"), QStringLiteral("{0, plural, one {x}")}) {
        QString error;
        EXPECT_FALSE(CompiledMessage::compile(bad, &error).has_value()) << bad.toStdString();
        // Each rejection must also explain itself through the error string.
        EXPECT_FALSE(error.isEmpty()) << bad.toStdString();
    }
    const auto message = CompiledMessage::compile(QStringLiteral("{2} and {0}"));
    ASSERT_TRUE(message.has_value());
    // The count is the highest index plus one: "{2} and {0}" gives 3 although only two indexes
    // appear.
    EXPECT_EQ(message->argumentCount(), 3);
    // The indexes actually used come back in ascending order.
    EXPECT_EQ(message->argumentIndexes(), (QList<int>{0, 2}));
}

TEST(Catalogue, BadEntriesAreLeftOutAndReported)
{
    const QByteArray source = R"({"good": "Hello {0}", "broken": "Hi {0", "number": 5, "plain": "It's"})";
    QStringList problems;
    // "broken" fails to compile and "number" is not a string, so only "good" and "plain" remain
    // and each of the other two adds one problem.
    const auto catalogue = l10n::MessageLookup::fromSource(QStringLiteral("en"), source, &problems);
    EXPECT_EQ(catalogue->size(), 2);
    ASSERT_NE(catalogue->find(QStringLiteral("good")), nullptr);
    EXPECT_EQ(catalogue->find(QStringLiteral("good"))->format({QStringLiteral("you")}, QStringLiteral("en")),
              QStringLiteral("Hello you"));
    EXPECT_EQ(catalogue->find(QStringLiteral("broken")), nullptr);
    EXPECT_EQ(problems.size(), 2);

    QStringList notJson;
    // Malformed JSON still yields a catalogue to call size() on, empty and with one problem
    // reported.
    EXPECT_EQ(l10n::MessageLookup::fromSource(QStringLiteral("en"), "[1, 2", &notJson)->size(), 0);
    EXPECT_EQ(notJson.size(), 1);
}
