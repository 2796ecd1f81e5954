// Names the texts quote in guillemets ("«{0}»", French "« {0} »") stay with their quotes in every language:
// no line may break between a quote and the name, and under a right-to-left language the quotes stand inside
// the name's isolate, so a Latin name wraps and reorders as one quoted unit.
#include "translation_sources.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include <gtest/gtest.h>

using namespace moxil::l10n;
using namespace moxil::l10n::test;

namespace {

const QChar fsi(0x2068);
const QChar pdi(0x2069);
const QChar opening(0x00AB);
const QChar closing(0x00BB);

QStringList languageCodes()
{
    QStringList codes;
    const QDir dir(QString::fromStdString(sourcesDir().string()));
    for (const QString &file : dir.entryList({ QStringLiteral("messages_*.json") }, QDir::Files))
        codes << file.mid(9, file.size() - 9 - 5);
    return codes;
}

QJsonObject catalogue(const QString &code)
{
    QFile file(QString::fromStdString((sourcesDir() / ("messages_" + code.toStdString() + ".json")).string()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << code.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Whether a line may break right before `position`.
bool breaksBefore(const QString &text, qsizetype position)
{
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    lines.setPosition(position);
    return lines.isAtBoundary() && (lines.boundaryReasons() & QTextBoundaryFinder::BreakOpportunity);
}

TEST(QuotedNames, StayWithTheirQuotesInEveryLanguage)
{
    const QString name = QStringLiteral("Old Town Neighbours");
    const QRegularExpression quoted(QStringLiteral("«\\s?\\{(\\d)\\}\\s?»"));
    const QStringList codes = languageCodes();
    ASSERT_EQ(codes.size(), 25);
    int checked = 0;
    int spaced = 0;
    int rightToLeft = 0;
    for (const QString &code : codes) {
        const QJsonObject texts = catalogue(code);
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            const QString source = it.value().toString();
            auto match = quoted.match(source);
            if (!match.hasMatch())
                continue;
            SCOPED_TRACE(code.toStdString() + " " + it.key().toStdString());
            const auto message = CompiledMessage::compile(source);
            ASSERT_TRUE(message);
            const int nameIndex = match.captured(1).toInt();
            QVariantList args;
            for (int i = 0; i < message->argumentCount(); ++i)
                args << (i == nameIndex ? QVariant(name) : QVariant(qint64(3)));
            const QString text = message->format(args, code);

            const qsizetype start = text.indexOf(name);
            ASSERT_GE(start, 0);
            const qsizetype end = start + name.size();
            const qsizetype open = text.lastIndexOf(opening, start);
            const qsizetype close = text.indexOf(closing, end);
            ASSERT_GE(open, 0);
            ASSERT_GE(close, 0);
            ASSERT_LE(start - open, 3) << "the opening quote belongs to the name";
            ASSERT_LE(close - end, 2) << "the closing quote belongs to the name";
            spaced += match.captured(0).contains(u' ');
            for (qsizetype p = open + 1; p <= start; ++p)
                EXPECT_FALSE(breaksBefore(text, p)) << "a break after the opening quote, at " << p;
            for (qsizetype p = end; p <= close; ++p)
                EXPECT_FALSE(breaksBefore(text, p)) << "a break before the closing quote, at " << p;

            if (isRightToLeft(code)) {
                ++rightToLeft;
                // The isolate opens before the opening quote and closes after the closing one.
                const qsizetype isolateStart = text.lastIndexOf(fsi, start);
                ASSERT_GE(isolateStart, 0);
                EXPECT_EQ(isolateStart, open - 1);
                EXPECT_EQ(text.indexOf(pdi, end), close + 1);
            }
            ++checked;
        }
    }
    // Texts of every kind were seen: the French spacing and the right-to-left isolates among them.
    EXPECT_GT(checked, 100);
    EXPECT_GT(spaced, 0);
    EXPECT_GT(rightToLeft, 0);
}

// The joining leaves the visible text as it was: a quote without a name and guillemets written inside a name
// are untouched, and a name that is not quoted is inserted plainly.
TEST(QuotedNames, OnlyTheQuotesAroundAnArgumentAreJoined)
{
    struct Case {
        const char *source;
        const char *locale;
        QVariantList args;
        QString expected;
    };
    const QString nbsp(QChar(0x00A0));
    const Case cases[] = {
        { "« {0} » et « texte »", "fr", { QStringLiteral("Nord") },
            QStringLiteral("«") + nbsp + QStringLiteral("Nord") + nbsp + QStringLiteral("» et « texte »") },
        { "«{0}» — {1}", "en", { QStringLiteral("«A»"), QStringLiteral("B") }, QStringLiteral("««A»» — B") },
        { "«{0}» {1}", "ar", { QStringLiteral("Nord"), QStringLiteral("B") },
            fsi + QStringLiteral("«Nord»") + pdi + QStringLiteral(" ") + fsi + QStringLiteral("B") + pdi },
        { "{0, plural, one {«#»} other {«# x»}}", "ar", { qint64(1) }, fsi + QStringLiteral("«1»") + pdi },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const auto message = CompiledMessage::compile(QString::fromUtf8(c.source));
        ASSERT_TRUE(message);
        EXPECT_EQ(message->format(c.args, QString::fromLatin1(c.locale)), c.expected);
    }
}

} // namespace
