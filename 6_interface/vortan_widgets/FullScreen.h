#pragma once
// Full-screen windows that cover their screen on every platform. A window manager applies the
// full-screen state by resizing the window; the offscreen and framebuffer platforms (VNC among
// them) do it themselves; an X server without a window manager (the unit's own display, Xvfb)
// does nothing, and the window stays at its requested size at the top left. Main thread only.

class QWidget;

// Puts the top-level widget in the full-screen state and gives it the primary screen's geometry,
// now, when it is shown and whenever the screen's geometry changes, for as long as the state
// holds. Calling it again changes nothing more; the window keeps its flags.
void setFullScreen(QWidget &window);
