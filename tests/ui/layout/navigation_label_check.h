#pragma once

// The check that a navigation bar's label is shown whole, shared by the bar's own test and the sweep.

#include <QStringList>

namespace moxil {
class NavigationBarItem;
}

namespace moxil::test {

// What keeps `item`'s label, as drawn at its width now, from being read whole: cut with "…", set below the
// smallest legible size, more than two lines, a line wider than the label's room or the room outside the
// button, or lines that do not read as the text (a second line starts after a space, after a soft hyphen of
// the translation with a hyphen drawn at the break, or between the characters of a script without spaces).
// One line per fault; none when the label is whole.
QStringList navigationLabelFaults(const NavigationBarItem &item);

} // namespace moxil::test
