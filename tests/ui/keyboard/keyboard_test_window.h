#pragma once

// A small shown, active window for keyboard tests: a line edit to start from, then the widget under test,
// in the light or dark theme.

#include "core/theme/app_theme.h"
#include "support/wait.h"
#include "ui/support/saved_app_look.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace moxil::test {

class KeyboardTestWindow {
public:
    KeyboardTestWindow(bool dark, QSize size = { 420, 480 })
    {
        AppTheme::apply(*qApp, dark);
        window = std::make_unique<QWidget>();
        window->resize(size);
        layout = new QVBoxLayout(window.get());
        start = new QLineEdit(window.get());
        start->setObjectName(QStringLiteral("startField"));
        layout->addWidget(start);
    }
    ~KeyboardTestWindow() { window.reset(); }

    // Shows the window, makes it active and puts the focus on the start field.
    bool show()
    {
        window->show();
        QApplication::setActiveWindow(window.get());
        if (!QTest::qWaitForWindowActive(window.get()))
            return false;
        start->setFocus(Qt::OtherFocusReason);
        return eventually([this] { return start->hasFocus(); });
    }

    // The window as drawn now, in window pixels.
    QImage grab(const QRect &area) const
    {
        QApplication::processEvents();
        return window->grab(area).toImage().convertToFormat(QImage::Format_ARGB32);
    }

    static int differingPixels(const QImage &a, const QImage &b)
    {
        if (a.size() != b.size())
            return a.width() * a.height();
        int count = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                if (a.pixel(x, y) != b.pixel(x, y))
                    ++count;
            }
        }
        return count;
    }

    SavedAppLook look;
    std::unique_ptr<QWidget> window;
    QVBoxLayout *layout;
    QLineEdit *start;
};

} // namespace moxil::test
