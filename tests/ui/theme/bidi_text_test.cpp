// Signed numbers and other left-to-right pieces keep their order inside a right-to-left line: laid out in an
// Arabic paragraph, the sign stays left of the digits.

#include "core/utils/bidi_text.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace moxil {
namespace {

// Where the character at `index` of `text` is drawn in a right-to-left line: the left edge of its glyphs.
qreal drawnAt(const QString &text, int index)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    qreal left = std::numeric_limits<qreal>::max();
    for (const QGlyphRun &run : layout.glyphRuns(index, 1))
        left = std::min(left, run.boundingRect().left());
    return left;
}

TEST(BidiTextTest, ASignedNumberKeepsItsSignInFrontInARightToLeftLine)
{
    struct Case {
        std::int64_t value;
        QChar sign;
    };
    for (const Case c : { Case { 3, u'+' }, Case { -10, u'-' }, Case { 150, u'+' } }) {
        SCOPED_TRACE(c.value);
        const QString sentence = QStringLiteral("\u0627\u0644\u0645\u0628\u0644\u063A ") + signedNumber(c.value);
        const int sign = int(sentence.indexOf(c.sign));
        ASSERT_GE(sign, 0);
        // The sign is drawn left of the first digit, as in "+3", not "3+".
        EXPECT_LT(drawnAt(sentence, sign), drawnAt(sentence, sign + 1));

        // Without the isolate the algorithm moves it behind the number: the test can tell the two apart.
        const QString bare = QStringLiteral("\u0627\u0644\u0645\u0628\u0644\u063A ")
            + (c.value > 0 ? QStringLiteral("+") : QString()) + QString::number(c.value);
        const int bareSign = int(bare.indexOf(c.sign));
        EXPECT_GT(drawnAt(bare, bareSign), drawnAt(bare, bareSign + 1));
    }
    EXPECT_EQ(signedNumber(0), leftToRight(QStringLiteral("0")));
}

} // namespace
} // namespace moxil
