#pragma once

namespace moxil {

// What a task started with startDetached spends its time on. A task that waits for the user (a page it opened,
// until the user closes it) is not work the application still does: whoever waits for the application to be idle
// leaves it out.
enum class DetachedTaskKind { work, waitsForUser };

} // namespace moxil
