#include "appengine/engine/Dialogs.h"

#include "vortan_core/Log.h"

namespace {

Dialogs headless;
Dialogs *installed = nullptr;

} // namespace

Dialogs::~Dialogs() = default;

FixTemplateKey Dialogs::chooseFixtureType(const FixTemplateKey &, const SelectionSummary<FixtureClass> &,
                                          FixtureLibrary *, QWidget *)
{
    logMessage(LogPriorities::Notice, "%s", "No dialog to change the fixture type; taken as cancelled");
    return FixTemplateKey();
}

Dialogs &Dialogs::current()
{
    return installed ? *installed : headless;
}

void Dialogs::install(Dialogs *dialogs)
{
    installed = dialogs;
}
