#pragma once
// The question before Mirel mode is entered, as one call that returns whether the user went on
// (accepted) or cancelled. Over a window it runs the adjacency progress dialog modally, fed with
// the application object's adjacency notifications, and destroys it afterwards; without a window
// (the offscreen program) it accepts at once. Tests may set a runner that scripts the answer.
// Main thread.

#include <functional>

class QWidget;

class MirelAdjacencyPrompt
{
public:
    using Runner = std::function<bool(QWidget *parent)>;

    // Asks over the parent until the dialog is accepted (true) or cancelled (false).
    static bool exec(QWidget *parent);
    // The dialog behind exec; an empty runner restores the real one.
    static void setRunner(Runner runner);

private:
    static bool runDialog(QWidget *parent);
    static Runner &runner();
};
