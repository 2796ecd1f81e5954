#pragma once

// The check that an open help dialog shows every section whole, shared by the dialog's test and the sweep.

#include <QStringList>

class QWidget;

namespace moxil::test {

// What cuts a section of the help dialog `card`: a title or body label lower than its text needs at the width
// it is given, a label reaching past its tile, or a list that does not scroll as far as its last section. One
// line per fault, naming the section; none when every section is whole.
QStringList helpSectionFaults(const QWidget &card);

} // namespace moxil::test
