#pragma once

// Keeps the application's look (palette, font, style, style sheet, layout direction) and puts it back when
// it goes: other tests of the same program run with the platform's look.

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QStyle>

namespace moxil::test {

class SavedAppLook {
public:
    SavedAppLook()
        : m_palette(QApplication::palette())
        , m_font(QApplication::font())
        , m_style(QApplication::style()->name())
        , m_sheet(qApp->styleSheet())
        , m_direction(QGuiApplication::layoutDirection())
    {
    }
    ~SavedAppLook()
    {
        qApp->setStyleSheet(m_sheet);
        QApplication::setStyle(m_style);
        QApplication::setPalette(m_palette);
        QApplication::setFont(m_font);
        QGuiApplication::setLayoutDirection(m_direction);
    }
    SavedAppLook(const SavedAppLook &) = delete;
    SavedAppLook &operator=(const SavedAppLook &) = delete;

private:
    QPalette m_palette;
    QFont m_font;
    QString m_style;
    QString m_sheet;
    Qt::LayoutDirection m_direction;
};

// The ways a page comes to show a theme: started in it, or switched to it while open.
struct ThemeCase {
    const char *name;
    bool startDark;
    bool shownDark;
};
inline constexpr ThemeCase kThemeCases[] = {
    { "light", false, false },
    { "dark", true, true },
    { "light switched to dark", false, true },
    { "dark switched to light", true, false },
};

} // namespace moxil::test
