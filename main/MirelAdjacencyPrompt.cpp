#include "main/MirelAdjacencyProgressDialog.h"

MirelAdjacencyProgressDialog::Runner &MirelAdjacencyProgressDialog::runner()
{
    static Runner current;
    return current;
}

bool MirelAdjacencyProgressDialog::exec(QWidget *parent)
{
    const Runner &current = runner();
    return current ? current(parent) : true;
}

void MirelAdjacencyProgressDialog::setRunner(Runner runner)
{
    MirelAdjacencyProgressDialog::runner() = std::move(runner);
}
