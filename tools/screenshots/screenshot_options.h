#pragma once

// The command line of moxil-screenshots: the run's settings (theme, language, fake position) and the list of
// shots, each a route rendered at a window size to a PNG file.

#include "screenshot_actions.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace moxil::screenshots {

struct Shot {
    QString route = QStringLiteral("/map");
    QString out = QStringLiteral("screenshot.png");
    int width = 1280;
    int height = 800;
    int waitMs = 2500; // settle time at least; the shot also waits until the work the page started has ended
    // Done in order once the route has settled, each followed by a short settle of its own.
    QList<ShotAction> actions;
    // The navigation's extra (what "/map" reads): a start position and a tag filter.
    std::optional<double> latitude;
    std::optional<double> longitude;
    QString tag;

    QVariant extra() const;
};

struct RunOptions {
    QString theme = QStringLiteral("light"); // "light" or "dark"
    QString language; // empty: the platform's
    QString fakePosition; // "lat,lng" or empty
    bool noFunds = false; // the demo wallet empty, every payment refused
    QList<Shot> shots;
};

// Parses the arguments (argv[0] first). Absent on an error, with the reason in `error`; `helpText` is filled
// when --help was asked for (then the result is absent and `error` empty).
std::optional<RunOptions> parseOptions(const QStringList &arguments, QString &error, QString &helpText);

// One "--shot" value ("route=/map,out=a.png,width=700,height=900,wait-ms=500,do=click:x;tap:10:20,lat=..,
// lng=..,tag=..") over the defaults of `base`.
std::optional<Shot> parseShot(const QString &spec, const Shot &base, QString &error);

} // namespace moxil::screenshots
