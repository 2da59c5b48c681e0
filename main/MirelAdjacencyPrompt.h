#pragma once
// The dialog that shows the adjacency computation's progress before Mirel mode is entered: one
// call that returns whether the user let it finish (accepted) or cancelled. Until the interface
// provides the dialog, a call is accepted at once; tests set a runner that scripts the answer.
// Main thread.

#include <functional>

class QWidget;

class MirelAdjacencyProgressDialog
{
public:
    using Runner = std::function<bool(QWidget *parent)>;

    // Shows the dialog over the parent until it is accepted (true) or cancelled (false).
    static bool exec(QWidget *parent);
    // The dialog behind exec; an empty runner restores the one that accepts at once.
    static void setRunner(Runner runner);

private:
    static Runner &runner();
};
