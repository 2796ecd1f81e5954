#pragma once

// Where a page on screen is shown, read from the widget tree alone (not from what the openers decided), so a
// journey can say where each page must land and see where it did.

#include <QString>

#include <ostream>

class QWidget;

namespace moxil::test {

enum class Place {
    tab,    // inside the main layout's frame: the desktop layout's left column, or the narrow layout's tab page
    panel,  // in the right-hand panel's page stack, beside the left column
    route,  // a page of the router's stack over the whole window, above the main layout
    cover,  // a page put over the whole window by its opener, above everything the router shows
    nowhere // none of those (not in the window's router, panel or a cover)
};

const char *placeName(Place place);
inline void PrintTo(Place place, std::ostream *out) { *out << placeName(place); }

// Where `page` is: the nearest of a cover, the right-hand panel's stack, the main layout and the router's
// root navigator among its ancestors.
Place placeOf(const QWidget *page);

} // namespace moxil::test
