// The shared label for texts of any length: cut with an ellipsis at the end the text reads towards, the whole
// text as tooltip, never wider than a few characters at its minimum.

#include "presentation/widgets/elided_label.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace moxil {
namespace {

const QString ellipsis = QStringLiteral("\u2026");

TEST(ElidedLabelTest, CutsATextAtTheEndItReadsTowardsInEitherLayout)
{
    struct Case {
        const char *name;
        QString text;
        Qt::LayoutDirection layout;
    };
    const QString latin = QStringLiteral("Old Town Neighbours of the Upper and Lower Town");
    const QString arabic = QStringLiteral("\u062C\u064A\u0631\u0627\u0646 \u0627\u0644\u0628\u0644\u062F\u0629 "
                                          "\u0627\u0644\u0642\u062F\u064A\u0645\u0629 \u0641\u064A \u0627\u0644\u0645\u062F\u064A\u0646\u0629");
    for (const Case &c : { Case { "latin, ltr", latin, Qt::LeftToRight }, Case { "latin, rtl", latin, Qt::RightToLeft },
             Case { "arabic, ltr", arabic, Qt::LeftToRight }, Case { "arabic, rtl", arabic, Qt::RightToLeft } }) {
        SCOPED_TRACE(c.name);
        ElidedLabel label(c.text);
        label.setLayoutDirection(c.layout);
        label.resize(120, label.sizeHint().height());
        label.show();
        QCoreApplication::processEvents();

        ASSERT_TRUE(label.isElided());
        const QStringList lines = label.shownLines();
        ASSERT_EQ(lines.size(), 1);
        // The start of the text stays; the ellipsis replaces its end, in logical order.
        EXPECT_TRUE(lines.first().endsWith(ellipsis)) << lines.first().toStdString();
        // Before the ellipsis of a joined script the toolkit keeps the letter's joined form (U+200D).
        const QString kept = lines.first().chopped(1).remove(QChar(0x200D)).trimmed();
        EXPECT_TRUE(c.text.startsWith(kept)) << lines.first().toStdString();
        // A joined last letter may be a pixel or two wider than the toolkit reckoned.
        EXPECT_LE(label.fontMetrics().horizontalAdvance(lines.first()), 120 + 3);
        EXPECT_EQ(label.toolTip(), c.text);
        EXPECT_EQ(label.text(), c.text); // the owner's text stays whole
        // The widest it insists on is a letter and the ellipsis.
        EXPECT_LT(label.minimumSizeHint().width(), 40);
    }
}

TEST(ElidedLabelTest, AShortTextIsShownWholeWithoutTooltip)
{
    ElidedLabel label(QStringLiteral("Old Town Neighbours of the Upper and Lower Town"));
    label.resize(60, 20);
    label.show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(label.isElided());
    label.setText(QStringLiteral("Short"));
    label.resize(label.sizeHint());
    QCoreApplication::processEvents();
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.shownLines(), QStringList { QStringLiteral("Short") });
    EXPECT_TRUE(label.toolTip().isEmpty());

    // A tooltip of the owner's own stays.
    label.setToolTip(QStringLiteral("Chat name"));
    label.setText(QStringLiteral("Old Town Neighbours of the Upper and Lower Town"));
    label.resize(60, 20);
    label.repaint();
    EXPECT_EQ(label.toolTip(), QStringLiteral("Chat name"));
}

// Given the width it asks for, a label shows its text whole, whatever fraction of a pixel the text's width ends in.
TEST(ElidedLabelTest, AtTheWidthItAsksForTheTextIsShownWhole)
{
    const QStringList texts { QStringLiteral("4.7 \u00B7 128 Check-ins"), QStringLiteral("24 zu Favoriten hinzugef\u00FCgt"),
        QStringLiteral("4.7 \u00B7 128 check-ins"), QStringLiteral("24 added to favourites"),
        QStringLiteral("Old Town Neighbours"), QStringLiteral("\u062A\u0645\u062A \u0625\u0636\u0627\u0641\u0629 24") };
    for (const int pixelSize : { 13, 14, 15, 22 }) {
        for (const QString &text : texts) {
            SCOPED_TRACE((text + QStringLiteral(" at %1 px").arg(pixelSize)).toStdString());
            ElidedLabel label(text);
            QFont font = label.font();
            font.setPixelSize(pixelSize);
            label.setFont(font);
            label.resize(label.sizeHint());
            label.show();
            QCoreApplication::processEvents();
            EXPECT_FALSE(label.isElided());
            EXPECT_EQ(label.shownLines(), QStringList { text });
            EXPECT_TRUE(label.toolTip().isEmpty());
        }
    }
}

TEST(ElidedLabelTest, WithTwoLinesItWrapsAndCutsOnlyTheLastLine)
{
    const QString text = QStringLiteral("News, lost keys and good coffee between Toompea and the Viru Gate. "
                                        "Meet-ups every Saturday by the tree on the Town Hall Square.");
    ElidedLabel label(text);
    label.setMaximumLines(2);
    const int width = 200;
    label.resize(width, label.heightForWidth(width));
    label.show();
    QCoreApplication::processEvents();

    const QStringList lines = label.shownLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(text.startsWith(lines[0]));
    EXPECT_FALSE(lines[0].endsWith(ellipsis));
    EXPECT_TRUE(lines[1].endsWith(ellipsis));
    EXPECT_EQ(label.heightForWidth(width), 2 * label.fontMetrics().lineSpacing());
    EXPECT_EQ(label.toolTip(), text);

    // Wide enough for the whole text on one line: one line, no cut.
    const int wide = label.fontMetrics().horizontalAdvance(text) + 10;
    EXPECT_EQ(label.heightForWidth(wide), label.fontMetrics().lineSpacing());
}

// A title that almost fits is set smaller, down to the pixel size allowed, before it is cut.
TEST(ElidedLabelTest, AnAlmostFittingTitleIsSetSmallerBeforeItIsCut)
{
    const QString title = QStringLiteral("Benachrichtigungen");
    ElidedLabel label(title);
    QFont font = label.font();
    font.setPixelSize(20);
    label.setFont(font);
    label.setMinimumPixelSize(15);
    QFont smaller = font;
    smaller.setPixelSize(16);
    // Room for the title at 16 px but not at 20 px.
    const int width = QFontMetrics(smaller).horizontalAdvance(title) + 2;
    ASSERT_GT(QFontMetrics(font).horizontalAdvance(title), width);
    label.resize(width, 30);
    label.show();
    QCoreApplication::processEvents();
    EXPECT_FALSE(label.isElided());
    EXPECT_EQ(label.shownLines(), QStringList { title });

    // Too narrow even at the smallest size allowed: cut.
    smaller.setPixelSize(15);
    label.resize(QFontMetrics(smaller).horizontalAdvance(title) / 2, 30);
    QCoreApplication::processEvents();
    EXPECT_TRUE(label.isElided());
}

// What a label laid out is kept between paints, and laid out anew when the text (a language change), the width,
// the font, the direction or the number of lines changes: each step shows what a label built afresh shows.
TEST(ElidedLabelTest, RepaintsReuseTheLayoutAndEveryChangeLaysOutAgain)
{
    ElidedLabel label(QStringLiteral("Old Town Neighbours of the Upper and Lower Town"));
    label.setMaximumLines(2);
    label.resize(120, 60);
    label.show();
    QCoreApplication::processEvents();
    const auto repaint = [&label] {
        label.repaint();
        QCoreApplication::processEvents();
    };
    repaint();
    const int measured = label.measureCount();
    repaint();
    repaint();
    EXPECT_EQ(label.measureCount(), measured) << "a repaint with nothing changed lays out nothing";

    // Each change, then what a fresh label with the same settings shows.
    struct Step {
        const char *name;
        std::function<void(ElidedLabel &)> change;
        bool showsOtherLines = true; // a Latin text wraps alike in either direction
    };
    const Step steps[] = {
        { "language", [](ElidedLabel &l) { l.setText(QStringLiteral("Altstadt-Nachbarn der Ober- und Unterstadt")); } },
        { "width", [](ElidedLabel &l) { l.resize(70, 60); } },
        { "font",
            [](ElidedLabel &l) {
                QFont font = l.font();
                font.setPixelSize(22);
                l.setFont(font);
            } },
        { "direction", [](ElidedLabel &l) { l.setLayoutDirection(Qt::RightToLeft); }, false },
        { "lines", [](ElidedLabel &l) { l.setMaximumLines(1); } },
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        const QStringList before = label.shownLines();
        const int count = label.measureCount();
        step.change(label);
        repaint();
        EXPECT_GT(label.measureCount(), count);
        ElidedLabel fresh(label.text());
        fresh.setMaximumLines(label.maximumLines());
        fresh.setFont(label.font());
        fresh.setLayoutDirection(label.layoutDirection());
        fresh.resize(label.size());
        EXPECT_EQ(label.shownLines(), fresh.shownLines());
        EXPECT_EQ(label.isElided(), fresh.isElided());
        if (step.showsOtherLines) {
            EXPECT_NE(label.shownLines(), before) << "the change shows";
        }
    }
}

} // namespace
} // namespace moxil
