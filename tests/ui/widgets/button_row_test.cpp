// A row of buttons never cuts their labels: side by side while every label fits its share of the
// width, stacked at the full width when one does not.

#include "generated/l10n/app_localizations.h"
#include "presentation/widgets/button_row.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace moxil {
namespace {

TEST(ButtonRowTest, NoLabelIsCutAtAnyWidthOrLanguage)
{
    struct Case {
        const char *language;
        int width;
    };
    // The narrow window's content width at 360 and 420 px, and the desktop panel's.
    for (const Case c : { Case { "en", 328 }, Case { "de", 328 }, Case { "de", 388 }, Case { "en", 700 },
             Case { "de", 700 } }) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.width));
        const AppLocalizations l10n = AppLocalizations::load(QString::fromLatin1(c.language));
        ButtonRow row(8);
        QList<QPushButton *> buttons;
        for (const QString &label : { l10n.buildRoute(), l10n.checkinAtPoint(), l10n.share() }) {
            auto *button = new QPushButton(label);
            button->setIcon(QIcon(QPixmap(18, 18)));
            row.addButton(button);
            buttons << button;
        }
        row.resize(c.width, row.heightForWidth(c.width));
        row.show();
        QCoreApplication::processEvents();
        for (const QPushButton *button : buttons) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_GE(button->x(), 0);
            EXPECT_LE(button->geometry().right(), c.width - 1);
            EXPECT_LE(button->geometry().bottom(), row.height() - 1);
        }
        // Wide enough, they share one row.
        if (c.width == 700) {
            EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
        }
    }
}

} // namespace
} // namespace moxil
