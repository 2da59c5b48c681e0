#pragma once
// The program-wide stack of shown popovers, in the order they were shown; the current popover is
// the last. Plain pointers: a popover takes itself off when it hides or is destroyed. Main thread.

class PopoverWidget;

namespace PopoverStack {

void push(PopoverWidget *popover);
void remove(PopoverWidget *popover);
// Null when no popover is shown.
PopoverWidget *current();

} // namespace PopoverStack
