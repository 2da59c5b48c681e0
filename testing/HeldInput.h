#pragma once
// Between the cases of a widget test program. A case that pressed a mouse button or held a
// modifier through the window system (QTest's events) and ended before the release, its widget
// gone, leaves the application believing them held: every later case's pointer moves would be
// drags and its clicks modified. After each case whatever is still held is released, on a window
// of its own that no case sees. Main thread.

namespace testing_support {

// Releases the mouse buttons and keyboard modifiers the application believes held.
void releaseHeldInput();

// Has Google Test call releaseHeldInput() after every case; once, after InitGoogleTest.
void releaseHeldInputAfterEachCase();

} // namespace testing_support
