#pragma once

// A start-up check of the preferences store (QSettings, organisation and application "Moxil"). QSettings
// never fails a call: a store it cannot read or write only sets its status, and every preference the program
// keeps (the signed-in user, the language, a skipped update) would be lost without a word. The check writes,
// syncs and removes one probe value and reads the status after each step.

namespace moxil {

// Throws StateError, naming the store's file and the problem, when the store cannot be read or written.
void checkPreferencesStore();

} // namespace moxil
