/*
 * Supports the engine tests with registered context menu actions, a text form of menus, prepared
 * selections and a forwarder of array change signals. The selection helpers work on the
 * ZentavoSelectionManager instance that EngineTest creates in SetUp and destroys in TearDown, so a
 * test calls them between the two. ForeignActions keeps its actions registered for as long as it
 * lives.
 */
#include "EngineTesting.h"

#include "zentavo_objects/WellKnownObjects.h"

namespace engine_testing {

ForeignActions::ForeignActions()
{
    for (int entry = 0; entry < ContextMenuActions::EntryCount; ++entry) {
        const auto typed = ContextMenuActions::Entry(entry);
        m_actions.push_back(std::make_unique<QAction>(ContextMenuActions::entryText(typed)));
        ContextMenuActions::registerAction(typed, m_actions.back().get());
    }
}

ForeignActions::~ForeignActions()
{
    // The registry was given plain pointers, so they are withdrawn here, before m_actions is
    // destroyed after this body and deletes the actions.
    for (int entry = 0; entry < ContextMenuActions::EntryCount; ++entry)
        ContextMenuActions::registerAction(ContextMenuActions::Entry(entry), nullptr);
}

std::string menuText(const QMenu &menu)
{
    std::string text;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator()) {
            text += " |";
            continue;
        }
        // After a separator the text ends in '|', so the next entry gets a space but no comma: A,
        // B, a separator and C give "A, B | C".
        if (!text.empty() && text.back() != '|')
            text += ",";
        if (!text.empty())
            text += " ";
        text += action->text().toStdString();
        if (!action->isEnabled())
            text += "(off)";
        if (action->isChecked())
            text += "(on)";
    }
    return text;
}

Bitvector fixtureBits(std::initializer_list<quint32> ids)
{
    Bitvector bits(2200);
    for (quint32 id : ids)
        bits.set(id);
    return bits;
}

void selectFixtures(std::initializer_list<quint32> ids)
{
    SelectionManager *selection = ZentavoSelectionManager::instance();
    selection->clear(SelectionManager::AllTypes);
    // An empty list stops after the clear and leaves nothing selected.
    if (ids.size())
        selection->select(FIXTURE_ARRAY_ID, fixtureBits(ids), SelectionManager::Select);
}

void selectGroups(std::initializer_list<quint32> ids)
{
    SelectionManager *selection = ZentavoSelectionManager::instance();
    selection->clear(SelectionManager::AllTypes);
    Bitvector bits(200);
    for (quint32 id : ids)
        bits.set(id);
    selection->select(GROUP_ARRAY_ID, bits, SelectionManager::Select);
}

ArrayWatch::ArrayWatch(Archive::ArrayId arrayId, std::function<void(const Archive::ArrayChangeSignal &)> handler)
    : m_transponder(arrayId)
{
    QObject::connect(&m_transponder, &Archive::ArrayTransponder::arrayChanged,
                     [handler](const Archive::ArrayChangeSignal &signal) { handler(signal); });
}

void EngineTest::SetUp()
{
    CommandHarnessTest::SetUp();
    ZentavoSelectionManager::createInstance(nullptr, nullptr);
}

void EngineTest::TearDown()
{
    ZentavoSelectionManager::destroyInstance();
    CommandHarnessTest::TearDown();
}

} // namespace engine_testing
