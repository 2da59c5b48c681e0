#pragma once
// What the tests of the action manager, the context menus, the corrections and the layer cache
// share: the small project of the command tests with the selection, the stand-ins of the actions
// other parts of the application own, and the change signals the application would forward.

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/selection/ZentavoSelectionManager.h"

#include "commands/tests/CommandHarness.h"

#include "archive/ArrayChangeSignal.h"
#include "archive/ArrayTransponder.h"
#include "os/util/Bitvector.h"

#include <QAction>
#include <QMenu>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine_testing {

// One action per entry of the registry, with the entry's text, registered while the object lives.
class ForeignActions
{
public:
    ForeignActions();
    ~ForeignActions();
    QAction *action(ContextMenuActions::Entry entry) const { return m_actions[size_t(entry)].get(); }

private:
    std::vector<std::unique_ptr<QAction>> m_actions;
};

// The menu's entries top to bottom: texts separated by ", ", a separator as " | ", a submenu as
// its title; disabled entries end in "(off)", checked ones in "(on)".
std::string menuText(const QMenu &menu);

// Bits of the ids, sized to the fixture array.
Bitvector fixtureBits(std::initializer_list<quint32> ids);

// The selection of fixtures (replacing it), or of groups.
void selectFixtures(std::initializer_list<quint32> ids);
void selectGroups(std::initializer_list<quint32> ids);

// Calls the handler with each change signal of the array of the current database.
class ArrayWatch
{
public:
    ArrayWatch(Archive::ArrayId arrayId, std::function<void(const Archive::ArrayChangeSignal &)> handler);

private:
    Archive::ArrayTransponder m_transponder;
};

// The small project with the selection manager created.
class EngineTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace engine_testing
