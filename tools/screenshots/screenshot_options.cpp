/*
 * Turns the command line into RunOptions. QCommandLineParser reads the single-shot options, and
 * applyShotKey checks each one into a base Shot. Every --shot value and every non-comment line of
 * --shots-file is then parsed by parseShot over that base, so a key a spec leaves out keeps the
 * single-shot value. applyShotKey is the one place each key is validated, for plain options and
 * shot specs alike. Parsing stops at the first failure, with the reason in `error`.
 */
#include "screenshot_options.h"

#include "core/locale/locale_service.h"

#include <QCommandLineParser>
#include <QFile>
#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>

namespace moxil::screenshots {

namespace {

// The keys parseShot recognises before "="; a piece starting with any other word is glued to the
// previous value rather than rejected.
const QStringList shotKeys = { QStringLiteral("route"), QStringLiteral("out"), QStringLiteral("width"),
    QStringLiteral("height"), QStringLiteral("wait-ms"), QStringLiteral("do"), QStringLiteral("lat"),
    QStringLiteral("lng"), QStringLiteral("tag") };

// Accepts only a whole number within minimum..maximum inclusive; on failure `into` keeps its old
// value, e.g. "150" for width leaves 1280 in place.
bool readSize(const QString &text, int minimum, int maximum, int &into)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        return false;
    into = value;
    return true;
}

// Applies one key of a shot; false with `error` set when the value is unusable.
bool applyShotKey(Shot &shot, const QString &key, const QString &value, QString &error)
{
    if (key == QLatin1String("route")) {
        // Only the leading "/" is checked; the rest of the location, query included, is taken as
        // given.
        if (!value.startsWith(QLatin1Char('/'))) {
            error = QStringLiteral("a route starts with \"/\": ") + value;
            return false;
        }
        shot.route = value;
    } else if (key == QLatin1String("out")) {
        if (value.isEmpty()) {
            error = QStringLiteral("out needs a file name");
            return false;
        }
        shot.out = value;
    } else if (key == QLatin1String("width") || key == QLatin1String("height")) {
        // The ternary picks the field, so one bounds check serves both keys: "700" for height sets
        // shot.height to 700, while "199" or "8001" fails.
        if (!readSize(value, 200, 8000, key == QLatin1String("width") ? shot.width : shot.height)) {
            error = key + QStringLiteral(" must be a number from 200 to 8000: ") + value;
            return false;
        }
    } else if (key == QLatin1String("wait-ms")) {
        if (!readSize(value, 0, 600000, shot.waitMs)) {
            error = QStringLiteral("wait-ms must be a number from 0 to 600000: ") + value;
            return false;
        }
    } else if (key == QLatin1String("do")) {
        // parseActions sets `error` itself, so it is passed on unchanged; a "do" key replaces the
        // base's actions wholesale rather than adding to them.
        const std::optional<QList<ShotAction>> actions = parseActions(value, error);
        if (!actions)
            return false;
        shot.actions = *actions;
    } else if (key == QLatin1String("lat") || key == QLatin1String("lng")) {
        // A reference to the optional, so one path serves both keys; an empty value clears it, so
        // "lat=,lng=" in a spec drops a base position.
        std::optional<double> &into = key == QLatin1String("lat") ? shot.latitude : shot.longitude;
        if (value.isEmpty()) {
            into.reset();
            return true;
        }
        bool ok = false;
        const double number = value.toDouble(&ok);
        // Latitude is bounded by 85 and longitude by 180: "lat=86" is rejected, "lng=-180" is
        // accepted.
        if (!ok || std::abs(number) > (key == QLatin1String("lat") ? 85 : 180)) {
            error = key + QStringLiteral(" must be a latitude or longitude in degrees: ") + value;
            return false;
        }
        into = number;
    } else if (key == QLatin1String("tag")) {
        shot.tag = value;
    } else {
        error = QStringLiteral("unknown shot key: ") + key;
        return false;
    }
    return true;
}

// Accepts "lat,lng" as plain decimals with an optional minus sign and spaces around each part,
// e.g. " 59.437 , 24.745 "; "+5,3", "1e5,2" and "59,437" (longitude over 180) all fail.
bool validPosition(const QString &text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("\\s*(-?\\d+(\\.\\d+)?)\\s*,\\s*(-?\\d+(\\.\\d+)?)\\s*")));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() && std::abs(match.captured(1).toDouble()) <= 85
        && std::abs(match.captured(3).toDouble()) <= 180;
}

} // namespace

QVariant Shot::extra() const
{
    QVariantMap extra;
    // The position goes into the extra only when both halves are set.
    if (latitude && longitude) {
        extra.insert(QStringLiteral("lat"), *latitude);
        extra.insert(QStringLiteral("lng"), *longitude);
    }
    if (!tag.isEmpty())
        extra.insert(QStringLiteral("tag"), tag);
    // An empty map gives a null QVariant, so the navigation receives no extra at all.
    return extra.isEmpty() ? QVariant() : QVariant(extra);
}

std::optional<Shot> parseShot(const QString &spec, const Shot &base, QString &error)
{
    // Pieces are split at commas; a piece without a known "key=" belongs to the previous value (a route
    // may hold commas in its query).
    QList<QPair<QString, QString>> pairs;
    for (const QString &piece : spec.split(QLatin1Char(','))) {
        // equals > 0 makes a piece beginning with "=" count as having no key.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        const QString key = equals > 0 ? piece.left(equals).trimmed() : QString();
        // The value is everything after the first "=", so it may hold more: "do=type:f:a=b" keeps
        // "type:f:a=b". A glued piece is added untrimmed, e.g. "route=/a?x=1,2,out=a.png" gives
        // route "/a?x=1,2".
        if (shotKeys.contains(key))
            pairs.append({ key, piece.mid(equals + 1).trimmed() });
        else if (!pairs.isEmpty())
            pairs.last().second += QLatin1Char(',') + piece;
        else if (!piece.trimmed().isEmpty()) {
            error = QStringLiteral("a shot is key=value pairs (route, out, width, height, wait-ms, do, lat, lng, "
                                   "tag): ")
                + spec;
            return std::nullopt;
        }
    }
    // Keys apply in spec order over a copy of the base, so a key given twice takes its last value.
    Shot shot = base;
    for (const auto &[key, value] : pairs) {
        if (!applyShotKey(shot, key, value, error))
            return std::nullopt;
    }
    // Checked after every key, because either half may come from the base or the spec: a base with
    // both and a spec "lat=" leaves only lng, and fails.
    if (shot.latitude.has_value() != shot.longitude.has_value()) {
        error = QStringLiteral("lat and lng go together: ") + spec;
        return std::nullopt;
    }
    return shot;
}

std::optional<RunOptions> parseOptions(const QStringList &arguments, QString &error, QString &helpText)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renders routes of the signed-in Moxil application (demo account on an in-process dev server) to PNG."));
    const QCommandLineOption help({ QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Shows this help."));
    const QCommandLineOption route(QStringLiteral("route"), QStringLiteral("Router location (default /map)."),
        QStringLiteral("location"), QStringLiteral("/map"));
    const QCommandLineOption width(QStringLiteral("width"), QStringLiteral("Window width (default 1280)."),
        QStringLiteral("px"), QStringLiteral("1280"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Window height (default 800)."),
        QStringLiteral("px"), QStringLiteral("800"));
    const QCommandLineOption theme(QStringLiteral("theme"), QStringLiteral("light or dark (default light)."),
        QStringLiteral("theme"), QStringLiteral("light"));
    const QCommandLineOption lang(
        QStringLiteral("lang"), QStringLiteral("Interface language code (en, ar, de, ...)."), QStringLiteral("code"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file (default screenshot.png)."),
        QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption wait(QStringLiteral("wait-ms"),
        QStringLiteral("Settle time before the shot (default 2500); the shot also waits for the network to go quiet."),
        QStringLiteral("ms"), QStringLiteral("2500"));
    const QCommandLineOption position(QStringLiteral("fake-position"),
        QStringLiteral("Device position for the map (sets MOXIL_FAKE_POSITION), e.g. 59.437,24.745."),
        QStringLiteral("lat,lng"));
    const QCommandLineOption noFunds(QStringLiteral("no-funds"),
        QStringLiteral("The demo wallet is empty and refuses every payment and check-in (\"insufficient funds\")."));
    const QCommandLineOption actions(QStringLiteral("do"),
        QStringLiteral("Actions after the route settled, before the shot, separated by \";\" (repeatable): "
                       "click:<objectName>, tap:<x>:<y>, type:<objectName>:<text>, key:<objectName>:<Key>, "
                       "rightclick:<objectName> or rightclick:<x>:<y>, longpress:<objectName> or longpress:<x>:<y>, "
                       "marker:<layerKey>/<markerKey or #n>, mapat:<lat>:<lng>, wait:<ms>."),
        QStringLiteral("actions"));
    const QCommandLineOption latitude(QStringLiteral("lat"),
        QStringLiteral("Navigation extra \"lat\" (with --lng): where /map opens."), QStringLiteral("degrees"));
    const QCommandLineOption longitude(
        QStringLiteral("lng"), QStringLiteral("Navigation extra \"lng\" (with --lat)."), QStringLiteral("degrees"));
    const QCommandLineOption tag(QStringLiteral("tag"),
        QStringLiteral("Navigation extra \"tag\": the tag /map filters by."), QStringLiteral("tag"));
    const QCommandLineOption shot(QStringLiteral("shot"),
        QStringLiteral("One shot of several: route=/map,out=a.png[,width=..][,height=..][,wait-ms=..][,do=..][,lat=..,"
                       "lng=..][,tag=..]; keys left out take the values of the single-shot options. Repeatable."),
        QStringLiteral("spec"));
    const QCommandLineOption shotsFile(QStringLiteral("shots-file"),
        QStringLiteral("A file with one shot spec per line (as --shot; # starts a comment line)."),
        QStringLiteral("file"));
    parser.addOptions({ help, route, width, height, theme, lang, out, wait, position, noFunds, actions, latitude,
        longitude, tag, shot, shotsFile });

    // parse() rather than process(), so errors and help return to the caller instead of ending the
    // program.
    if (!parser.parse(arguments)) {
        error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(help)) {
        // `error` is left untouched here, so an absent result with help text set means help rather
        // than failure.
        helpText = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    RunOptions options;
    // Lowercased first, so "Dark" is accepted as "dark".
    options.theme = parser.value(theme).toLower();
    if (options.theme != QLatin1String("light") && options.theme != QLatin1String("dark")) {
        error = QStringLiteral("--theme is light or dark");
        return std::nullopt;
    }
    options.language = parser.value(lang);
    // An empty code keeps the platform's language; any other must appear exactly in the supported
    // list.
    if (!options.language.isEmpty() && !LocaleService::supportedLanguageCodes().contains(options.language)) {
        error = QStringLiteral("--lang must be one of: ")
            + LocaleService::supportedLanguageCodes().join(QLatin1Char(' '));
        return std::nullopt;
    }
    options.noFunds = parser.isSet(noFunds);
    // Trimmed before the check, and stored trimmed.
    options.fakePosition = parser.value(position).trimmed();
    if (!options.fakePosition.isEmpty() && !validPosition(options.fakePosition)) {
        error = QStringLiteral("--fake-position is latitude,longitude, e.g. 59.437,24.745");
        return std::nullopt;
    }

    // The single-shot options, also the defaults of every --shot.
    Shot base;
    // Defaults pass through the same checks as shot specs; options not given yield empty strings,
    // which leave lat, lng and tag unset.
    for (const auto &[option, key] : { std::pair { &route, "route" }, std::pair { &out, "out" },
             std::pair { &width, "width" }, std::pair { &height, "height" }, std::pair { &wait, "wait-ms" },
             std::pair { &latitude, "lat" }, std::pair { &longitude, "lng" }, std::pair { &tag, "tag" } }) {
        if (!applyShotKey(base, QString::fromLatin1(key), parser.value(*option), error))
            return std::nullopt;
    }
    // Repeated --do values join with ";" into one list, so "--do click:a --do wait:500" equals
    // "--do click:a;wait:500".
    if (!applyShotKey(base, QStringLiteral("do"), parser.values(actions).join(QLatin1Char(';')), error))
        return std::nullopt;
    // The same pairing rule as in parseShot, worded for the plain options.
    if (base.latitude.has_value() != base.longitude.has_value()) {
        error = QStringLiteral("--lat and --lng go together");
        return std::nullopt;
    }

    // --shot values come first, then the file's lines, and the shots are kept in that order.
    QStringList specs = parser.values(shot);
    if (parser.isSet(shotsFile)) {
        QFile file(parser.value(shotsFile));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            error = QStringLiteral("cannot read ") + file.fileName();
            return std::nullopt;
        }
        // The file is read as UTF-8 and split at "\n"; a "#" marks a comment only at the start of
        // a trimmed line, not after a spec.
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#')))
                specs.append(trimmed);
        }
    }
    // The first spec that fails ends the whole parse, even if earlier specs were good.
    for (const QString &spec : specs) {
        const std::optional<Shot> parsed = parseShot(spec, base, error);
        if (!parsed)
            return std::nullopt;
        options.shots.append(*parsed);
    }
    // With no spec at all, the single-shot options make the one shot.
    if (options.shots.isEmpty())
        options.shots.append(base);
    return options;
}

} // namespace moxil::screenshots
