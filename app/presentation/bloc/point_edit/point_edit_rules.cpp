/*
 * Helpers shared by the point pages that keep no state across calls. They normalise colours and
 * tags, do the cost arithmetic, and sort server texts into fixed outcomes. They also filter
 * usernames, format dates, positions and ratings, and map a category name to an icon name and
 * colour through a constant table.
 */
#include "presentation/bloc/point_edit/point_edit_rules.h"

#include "core/utils/color_utils.h"
#include "core/utils/date_time.h"

#include <QDateTime>
#include <QRegularExpression>

namespace moxil::pointedit {

QString colorToHex(const QColor &color)
{
    // Lower-cased so the hex text for a colour never differs only in letter case.
    return moxil::colorToHex(color).toLower();
}

QColor hexToColor(const QString &text)
{
    return hexToColorOr(text, kDefaultPointColor);
}

QString normalizeTag(const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString tag = text.trimmed();
    // All whitespace is removed, not only at the ends, so " my tag " becomes "#mytag".
    tag.remove(blanks);
    if (tag.isEmpty())
        return {};
    // A '#' the user already typed is kept, so "#a" and "a" give the same tag.
    if (!tag.startsWith(QLatin1Char('#')))
        tag.prepend(QLatin1Char('#'));
    return tag;
}

TagOutcome addTag(QStringList &tags, const QString &text)
{
    const QString tag = normalizeTag(text);
    // Checks run in the order empty, full, duplicate, so a duplicate offered to a full list
    // reports Full.
    if (tag.isEmpty())
        return TagOutcome::Empty;
    if (tags.size() >= kMaxTags)
        return TagOutcome::Full;
    // Duplicates are compared after normalising and with case, so "#Tag" and "#tag" are both kept.
    if (tags.contains(tag, Qt::CaseSensitive))
        return TagOutcome::Duplicate;
    tags.append(tag);
    return TagOutcome::Added;
}

int countedContacts(bool phoneOn, const QString &phone, bool websiteOn, const QString &website)
{
    // A contact counts only when switched on and non-blank. Phone on with "123" and website on
    // with "  " gives 1.
    return (phoneOn && !phone.trimmed().isEmpty() ? 1 : 0) + (websiteOn && !website.trimmed().isEmpty() ? 1 : 0);
}

std::int64_t monthlyCost(std::int64_t baseCost, std::int64_t commission, int contacts, int tagCount)
{
    // Each counted contact and each tag adds 1. Base 5, commission 2, two contacts and three tags
    // gives 12.
    return baseCost + commission + contacts + tagCount;
}

RefusalText refusalText(const QString &reason)
{
    // Checked in this order, so a reason containing both "not allowed" and "permission" maps to
    // NotAllowed. Unlike usernameError, matching here is case-sensitive.
    if (reason.contains(QLatin1String("not allowed")))
        return RefusalText::NotAllowed;
    if (reason.contains(QLatin1String("permission")))
        return RefusalText::NoPermission;
    if (reason.contains(QLatin1String("reputation")))
        return RefusalText::ReputationTooLow;
    return RefusalText::AsSent;
}

UsernameError usernameError(const QString &text)
{
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("already taken")))
        return UsernameError::Taken;
    if (lower.contains(QLatin1String("reserved and cannot")))
        return UsernameError::ReservedFormat;
    if (lower.contains(QLatin1String("username may only contain")))
        return UsernameError::InvalidChars;
    return UsernameError::AsSent;
}

QString filterUsername(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters, digits and the underscore survive, so "a-b.c" becomes "abc".
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_')
            out.append(c);
    }
    return out;
}

QString historyDate(const QString &isoText)
{
    const std::optional<DateTime> at = DateTime::parseIso(isoText.trimmed());
    if (!at)
        return {};
    // An empty or unreadable text gives an empty string. A readable one is shown in local time as
    // day.month.year.
    return QDateTime::fromMSecsSinceEpoch(at->toMillis()).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

QString stripException(const QString &text)
{
    static const QString prefix = QStringLiteral("Exception: ");
    QString out = text;
    const int at = out.indexOf(prefix);
    // Only the first occurrence is removed, wherever it stands.
    if (at >= 0)
        out.remove(at, prefix.size());
    return out;
}

} // namespace moxil::pointedit

namespace moxil::pointedit {

namespace {

struct Category {
    const char *name;
    const char *icon;
    QRgb colour;
};

constexpr QRgb kBlue = 0xFF2196F3;
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kPurple = 0xFF9C27B0;
constexpr QRgb kRed = 0xFFF44336;
constexpr QRgb kGrey = 0xFF9E9E9E;

constexpr Category kCategories[] = {
    {"shop", "shopping_cart", kBlue},
    {"cafe", "local_cafe", kOrange},
    {"restaurant", "local_cafe", kOrange},
    {"autoshop", "local_gas_station", kGreen},
    {"barbershop", "content_cut", kPurple},
    {"pharmacy", "local_pharmacy", kRed},
    {"clinic", "local_hospital", kGrey},
    {"school", "school", kGrey},
    {"park", "park", kGrey},
    {"gym", "fitness_center", kGrey},
    {"cinema", "movie", kGrey},
    {"hotel", "hotel", kGrey},
    {"bank", "account_balance", kGrey},
    {"post_office", "local_post_office", kGrey},
    {"library", "local_library", kGrey},
    {"museum", "museum", kGrey},
    {"theater", "theaters", kGrey},
    {"market", "local_grocery_store", kGrey},
    {"service", "build", kGrey},
};

const Category *findCategory(const QString &category)
{
    for (const Category &c : kCategories) {
        // The match is exact and case-sensitive, and the first table entry with the name wins.
        if (category == QLatin1String(c.name))
            return &c;
    }
    return nullptr;
}

} // namespace

QString categoryIcon(const QString &category)
{
    const Category *c = findCategory(category);
    // Unknown categories fall back to the "store" icon, and categoryColor gives them grey.
    return QString::fromLatin1(c ? c->icon : "store");
}

QColor categoryColor(const QString &category)
{
    const Category *c = findCategory(category);
    return QColor::fromRgba(c ? c->colour : kGrey);
}

QString positionText(double latitude, double longitude)
{
    // Four decimals each, so 55.75 and 37.6 give "55.7500, 37.6000".
    return QStringLiteral("%1, %2").arg(latitude, 0, 'f', 4).arg(longitude, 0, 'f', 4);
}

QString ratingText(double rating) { return QString::number(rating, 'f', 1); }

} // namespace moxil::pointedit
