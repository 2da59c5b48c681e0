/*
 * Couples the selections of fixtures and panels through the node address they share and opens the
 * property editors that fit the current kind of object. The fixture and panel methods open a
 * Batch, change their own kind in the base class, carry the change over to the other kind with the
 * help of m_selectedNodes, and finish with updateCurrentKind(). The group and preset methods end
 * the same way but involve no nodes. The array change handlers repair the coupling when objects
 * change in the database. The fixture template common to the selection is cached and worked out
 * again only after m_templateDirty was set.
 */
#include "appengine/selection/ZentavoSelectionManager.h"

#include "appengine/selection/PropertyWidgetList.h"

#include "command_helpers/ProjectTemplates.h"
#include "topology/PanelTopology.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/Panel.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArchiveException.h"
#include "archive/ObjectRef.h"

#include <vector>

namespace {

constexpr size_t FixtureCapacity = 2200;
constexpr size_t PanelCapacity = 2048;
constexpr quint32 NoId = Archive::INVALID_OBJECT;

using Flags = SelectionManager::SelectionFlags;
// The value is also passed to PropertyWidgetList::select(), where the same bits, 4 + 1, mean close
// the unpinned ids first, then open.
constexpr Flags Replace = Flags(SelectionManager::Clear | SelectionManager::Select);

// The kinds in their order, each sized by its array's capacity in the project database.
const std::vector<std::pair<SelectionManager::TypeId, size_t>> &selectionKinds()
{
    static const std::vector<std::pair<SelectionManager::TypeId, size_t>> kinds{
        {FIXTURE_TEMPLATE_ARRAY_ID, 128},
        {FIXTURE_ARRAY_ID, FixtureCapacity},
        {GROUP_ARRAY_ID, 200},
        {PANEL_ARRAY_ID, PanelCapacity},
        {PRESET_ARRAY_ID, 129},
        {LAYER_ARRAY_ID, 999},
        {VIDEO_INPUT_ARRAY_ID, 20},
    };
    return kinds;
}

// The committed object, empty when it or the project database is absent.
Archive::ConstObjectPtr committed(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    try {
        return Archive::getObject(arrayId, objectId);
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

// The result is 0 both for a fixture without a node and for a missing fixture; `exists` tells the
// two apart.
quint64 fixtureNode(Archive::ObjectId fixtureId, bool *exists = nullptr)
{
    const Archive::ConstObjectPtr object = committed(FIXTURE_ARRAY_ID, fixtureId);
    const auto *fixture = object.as<Fixture>();
    if (exists)
        *exists = fixture != nullptr;
    return fixture ? fixture->nodeAddress : 0;
}

quint64 panelNode(Archive::ObjectId panelId, bool *exists = nullptr)
{
    const Archive::ConstObjectPtr object = committed(PANEL_ARRAY_ID, panelId);
    const auto *panel = object.as<Panel>();
    if (exists)
        *exists = panel != nullptr;
    return panel ? panel->nodeAddress.value : 0;
}

// The project's usage tracker, held for a series of look-ups.
class NodeFixtures
{
public:
    // The tracker is fetched once, so every look-up through one instance reads the same committed
    // object.
    NodeFixtures() : m_object(committed(fixtureUsageTrackerRef.arrayId, fixtureUsageTrackerRef.objectId)) { }
    quint32 fixtureOf(quint64 nodeAddress) const
    {
        const auto *tracker = m_object.as<FixtureUsageTracker>();
        // Without a tracker no node appears to belong to a fixture.
        return tracker ? tracker->fixtureOfNode(nodeAddress) : NoId;
    }

private:
    Archive::ConstObjectPtr m_object;
};

// Holds the base's batch for a scope.
class Batch
{
public:
    // The lock is counted, so methods that open a Batch may call each other and the selection is
    // still announced once, when the outermost Batch ends.
    explicit Batch(SelectionManager &manager) : m_manager(manager) { m_manager.lock(); }
    ~Batch() { m_manager.unlock(); }
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    SelectionManager &m_manager;
};

ZentavoSelectionManager *globalInstance = nullptr;

} // namespace

ZentavoSelectionManager *ZentavoSelectionManager::createInstance(PropertyWidgetList *propertyWidgets,
                                                                 PanelTopology *panelTopology)
{
    // Deleting comes first because the old destructor sets globalInstance to null; pointers
    // obtained from instance() earlier are invalid from here on.
    delete globalInstance;
    globalInstance = new ZentavoSelectionManager(propertyWidgets, panelTopology);
    return globalInstance;
}

ZentavoSelectionManager *ZentavoSelectionManager::instance()
{
    return globalInstance;
}

void ZentavoSelectionManager::destroyInstance()
{
    delete globalInstance;
    globalInstance = nullptr;
}

ZentavoSelectionManager::ZentavoSelectionManager(PropertyWidgetList *propertyWidgets, PanelTopology *panelTopology)
    : SelectionManager(selectionKinds()), m_propertyWidgets(propertyWidgets), m_panelTopology(panelTopology)
{ }

Bitvector ZentavoSelectionManager::fixturesOfCurrentKind() const
{
    // Selecting a group empties the fixture selection, so the fixtures have to be derived from the
    // groups. For panels the coupled fixture selection already holds the answer.
    switch (m_currentKind) {
    case Groups: {
        Bitvector fixtures;
        fixturesOfGroups(selection(Groups), fixtures);
        return fixtures;
    }
    case Fixtures:
    case Panels:
        return selection(Fixtures);
    default:
        return Bitvector();
    }
}

ZentavoSelectionManager::~ZentavoSelectionManager()
{
    // The pointer is left alone when it names another instance.
    if (globalInstance == this)
        globalInstance = nullptr;
}

void ZentavoSelectionManager::selectFixture(Archive::ObjectId fixtureId, SelectionFlags flags)
{
    Batch batch(*this);
    // Fixtures and groups are not selected together: any fixture command, a Deselect included,
    // drops the groups.
    clear(Groups);
    select(Fixtures, fixtureId, flags);
    // The base selection has changed by now; this step carries the change over to the panel on the
    // fixture's node.
    bool exists = false;
    const quint64 node = fixtureNode(fixtureId, &exists);
    if (exists)
        updateNodeSelection(node, flags, Fixtures);
    // When the last fixture goes, the panels and the node set go with it, including panels that
    // have no linked fixture.
    if ((flags & Deselect) && !isSelected(Fixtures, AnyObject))
        clearSelection(Panels);
    // This must come last, as it reads the finished selection and node set. The editors therefore
    // change before selectionChanged is emitted, which waits for the end of the batch.
    updateCurrentKind(Fixtures, flags);
}

void ZentavoSelectionManager::selectFixtures(const Bitvector &fixtureIds, SelectionFlags flags)
{
    // An empty set without Clear has no effect at all; even the groups stay selected.
    if (fixtureIds.none() && !(flags & Clear))
        return;
    Batch batch(*this);
    clear(Groups);
    select(Fixtures, fixtureIds, flags);
    updateFixtureNodes(fixtureIds, flags);
    if ((flags & Deselect) && !isSelected(Fixtures, AnyObject))
        clearSelection(Panels);
    // The panels are rebuilt from the whole node set instead of being adjusted one by one, so a
    // selected panel without a node drops out here.
    selectPanelsOfSelectedNodes();
    updateCurrentKind(Fixtures, flags);
}

void ZentavoSelectionManager::selectPanel(Archive::ObjectId panelId, SelectionFlags flags)
{
    Batch batch(*this);
    select(Panels, panelId, flags);
    bool exists = false;
    const quint64 node = panelNode(panelId, &exists);
    if (exists)
        updateNodeSelection(node, flags, Panels);
    if ((flags & Deselect) && !isSelected(Panels, AnyObject))
        clearSelection(Fixtures);
    updateCurrentKind(Panels, flags);
}

void ZentavoSelectionManager::selectPanels(const Bitvector &panelIds, SelectionFlags flags)
{
    if (panelIds.none() && !(flags & Clear))
        return;
    Batch batch(*this);
    select(Panels, panelIds, flags);
    updatePanelNodes(panelIds, flags);
    // Clearing by either kind empties both and the node set. Otherwise the fixtures are rebuilt
    // from the nodes, and a selected fixture without a node is dropped.
    if ((flags & Deselect) && !isSelected(Panels, AnyObject))
        clearSelection(Fixtures);
    else
        selectFixturesOfSelectedNodes();
    updateCurrentKind(Panels, flags);
}

void ZentavoSelectionManager::selectGroup(Archive::ObjectId groupId, SelectionFlags flags)
{
    Batch batch(*this);
    // This clears fixtures, panels and nodes, and closes the fixture editors if fixtures were the
    // current kind. The group's editors follow in updateCurrentKind().
    clearSelection(Fixtures);
    select(Groups, groupId, flags);
    updateCurrentKind(Groups, flags);
}

void ZentavoSelectionManager::selectGroups(const Bitvector &groupIds, SelectionFlags flags)
{
    if (groupIds.none() && !(flags & Clear))
        return;
    Batch batch(*this);
    clearSelection(Fixtures);
    select(Groups, groupIds, flags);
    updateCurrentKind(Groups, flags);
}

void ZentavoSelectionManager::selectPreset(Archive::ObjectId presetId, SelectionFlags flags)
{
    Batch batch(*this);
    // Presets stand apart from the other kinds: fixtures, panels and groups stay selected, and
    // only the current kind and its editors move.
    select(Presets, presetId, flags);
    updateCurrentKind(Presets, flags);
}

void ZentavoSelectionManager::selectPresets(const Bitvector &presetIds, SelectionFlags flags)
{
    Batch batch(*this);
    select(Presets, presetIds, flags);
    updateCurrentKind(Presets, flags);
}

void ZentavoSelectionManager::selectObject(const Archive::ObjectRef &ref, SelectionFlags flags)
{
    // References into other arrays, panels among them, are ignored without a warning.
    switch (ref.arrayId) {
    case Fixtures:
        selectFixture(ref.objectId, flags);
        break;
    case Groups:
        selectGroup(ref.objectId, flags);
        break;
    case Presets:
        selectPreset(ref.objectId, flags);
        break;
    default:
        break;
    }
}

void ZentavoSelectionManager::selectFixtureTemplate(Archive::ObjectId templateId, SelectionFlags flags)
{
    // Templates and video inputs go straight to the base class: they never become the current kind
    // and open no editors.
    select(FixtureTemplates, templateId, flags);
}

void ZentavoSelectionManager::selectFixtureTemplates(const Bitvector &templateIds, SelectionFlags flags)
{
    select(FixtureTemplates, templateIds, flags);
}

void ZentavoSelectionManager::selectVideoInput(Archive::ObjectId inputId, SelectionFlags flags)
{
    select(VideoInputs, inputId, flags);
}

void ZentavoSelectionManager::selectVideoInputs(const Bitvector &inputIds, SelectionFlags flags)
{
    select(VideoInputs, inputIds, flags);
}

void ZentavoSelectionManager::clearSelection(qint32 kind)
{
    Batch batch(*this);
    if (kind == NoKind) {
        clear(AllTypes);
        m_selectedNodes.clear();
        // The current kind is passed as its own argument so that the Clear branch matches and
        // closes its editors; with no current kind nothing happens.
        updateCurrentKind(m_currentKind, Clear);
        return;
    }
    // The two kinds mirror each other through the nodes, so clearing one alone would leave the
    // other and m_selectedNodes stale.
    if (kind == qint32(Fixtures) || kind == qint32(Panels)) {
        clear(Fixtures);
        clear(Panels);
        m_selectedNodes.clear();
    } else {
        clear(TypeId(kind));
    }
    // Clearing panels while fixtures are the current kind leaves the current kind as it is.
    // selectFixture() relies on its own later call of updateCurrentKind() to settle that case.
    if (kind == m_currentKind)
        updateCurrentKind(m_currentKind, Clear);
}

void ZentavoSelectionManager::reset()
{
    // The widget list goes first: with the pins dropped and all widgets closed, the clearing below
    // finds no editors left to close.
    if (m_propertyWidgets)
        m_propertyWidgets->reset();
    clearSelection(NoKind);
    m_selectedNodes.clear();
}

std::shared_ptr<const FixtureTemplate> ZentavoSelectionManager::currentFixtureTemplate()
{
    if (!m_templateDirty)
        return m_currentTemplate;
    m_currentTemplate.reset();
    // The flag drops before the look-up, so an empty result, a failed search included, is cached
    // too and not retried until something sets the flag again.
    m_templateDirty = false;
    if (m_currentKind != qint32(Fixtures) && m_currentKind != qint32(Panels))
        return nullptr;

    // The first visited object sets each value; a later object that differs turns it into -1.
    bool first = true;
    // The 64-bit type keeps -1 apart from every unsigned 32-bit id.
    qint64 templateId = -1;
    qint32 productId = -1;
    qint32 familyId = -1;
    qint32 manufacturerId = -1;
    // Template ids 12, 12 give 12, while 12, 40 give -1. The -1 then stays, because a following 40
    // differs from it as well.
    const auto merge = [&first](auto &value, qint64 seen) {
        if (first)
            value = seen;
        else if (value != seen)
            value = -1;
    };
    for (uint32_t id : selection(TypeId(m_currentKind))) {
        const Archive::ConstObjectPtr object = committed(TypeId(m_currentKind), id);
        if (m_currentKind == qint32(Fixtures)) {
            if (const auto *fixture = object.as<Fixture>())
                merge(templateId, fixture->templateId);
            else if (first)
                templateId = -1;
        } else if (const auto *panel = object.as<Panel>()) {
            merge(productId, panel->key.productId);
            merge(familyId, panel->key.familyId);
            merge(manufacturerId, panel->key.manufacturerId);
        } else if (first) {
            productId = familyId = manufacturerId = -1;
        }
        // This is cleared once per object and not inside merge(), because one panel merges three
        // values and each of them must count as first.
        first = false;
    }
    // Nothing was visited, so the selection of the current kind is empty.
    if (first)
        return nullptr;

    if (m_currentKind == qint32(Fixtures)) {
        // Both -1 for differing templates and NoId for a fixture without one mean that there is
        // nothing to load.
        if (templateId >= 0 && templateId != qint64(NoId))
            m_currentTemplate =
                committed(FIXTURE_TEMPLATE_ARRAY_ID, Archive::ObjectId(templateId)).shareAs<FixtureTemplate>();
    } else if (productId != -1 && familyId != -1 && manufacturerId != -1) {
        // The test for -1 has to precede these casts: quint8(-1) is 255 and would pass for a real
        // product id.
        const FixTemplateKey key{quint8(productId), quint8(familyId), quint16(manufacturerId)};
        try {
            m_currentTemplate = findFixtureTemplate(key, nullptr);
        } catch (const Archive::archive_exception &) {
            m_currentTemplate.reset();
        }
    }
    return m_currentTemplate;
}

void ZentavoSelectionManager::handleFixtureArrayChange(const Archive::ArrayChange<Fixture> &change)
{
    Batch batch(*this);
    for (const auto &modification : change.changed) {
        const Fixture &before = *modification.oldObject;
        const Fixture &after = *modification.newObject;
        const bool selected = isSelected(Fixtures, before.id());
        // The selection itself does not change here, so aboutToNotify() would not notice that the
        // common template may differ now.
        if (!m_templateDirty && selected && before.templateId != after.templateId)
            m_templateDirty = true;
        if (before.nodeAddress == after.nodeAddress)
            continue;
        // A selected fixture takes its selection along: the panel on the old node is deselected
        // and the one on the new node selected. An address of 0 on either side is skipped by
        // updateNodeSelection().
        if (selected) {
            updateNodeSelection(before.nodeAddress, Deselect, Fixtures);
            updateNodeSelection(after.nodeAddress, Select, Fixtures);
        } else {
            // An unselected fixture now drives this node, so the panel there may not stay selected
            // on behalf of another fixture.
            updateNodeSelection(after.nodeAddress, Deselect, Fixtures);
        }
    }
}

void ZentavoSelectionManager::handlePanelArrayChange(const Archive::ArrayChange<Panel> &change)
{
    // Both sets are sized to the capacity, so panel ids must stay below PanelCapacity.
    Bitvector deselect(PanelCapacity);
    Bitvector reselect(PanelCapacity);
    for (const auto &panel : change.removed) {
        deselect.set(panel->id());
        const quint64 node = panel->nodeAddress.value;
        // A node a selected fixture still drives stays, so the panel is selected again on return.
        if (!isNodeOfSelectedFixture(node))
            m_selectedNodes.erase(node);
    }
    // This loop needs the node set as the removals left it: a panel comes back selected only if
    // its node is still in the set.
    for (const auto &panel : change.added) {
        if (m_selectedNodes.count(panel->nodeAddress.value))
            reselect.set(panel->id());
    }
    // Deselecting comes before reselecting, so a panel removed and added under the same id in one
    // change ends up selected. The base select() is used directly, which leaves the current kind
    // and the editors alone.
    Batch batch(*this);
    if (deselect.any())
        select(Panels, deselect, Deselect);
    if (reselect.any())
        select(Panels, reselect, Select);
}

void ZentavoSelectionManager::handleFixtureTemplateArrayChange(const Archive::ArrayChange<FixtureTemplate> &)
{
    // The cached pointer may refer to a template that has just been replaced or removed, so any
    // change drops it.
    m_templateDirty = true;
}

void ZentavoSelectionManager::aboutToNotify(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    // This runs before selectionChanged is emitted, so a receiver that asks for
    // currentFixtureTemplate() gets one computed from the new selection.
    if (deselected.hasType(Fixtures) || deselected.hasType(Panels) || selected.hasType(Fixtures) ||
        selected.hasType(Panels))
        m_templateDirty = true;
}

// Carries a change of one object over to the other kind. `kind` is the side the caller has already
// changed; only the opposite side is written here.
void ZentavoSelectionManager::updateNodeSelection(quint64 nodeAddress, SelectionFlags flags, TypeId kind)
{
    const TypeId other = kind == Fixtures ? Panels : Fixtures;
    // Clearing happens before the address is checked, so replacing the selection with an object
    // that has no node still empties the other kind.
    if (flags & Clear) {
        m_selectedNodes.clear();
        clear(other);
    }
    if (flags == SelectionFlags(Clear) || nodeAddress == 0)
        return;
    // A fixture finds its panel through the topology, a panel finds its fixture through the usage
    // tracker.
    const quint32 linked = kind == Fixtures ? panelOfNode(nodeAddress) : NodeFixtures().fixtureOf(nodeAddress);
    if (flags & Select) {
        // The node is remembered even when nothing is linked to it yet. A panel that appears on it
        // later is then selected by handlePanelArrayChange().
        m_selectedNodes.insert(nodeAddress);
        if (linked != NoId)
            select(other, linked, Select);
    } else if (flags & Deselect) {
        m_selectedNodes.erase(nodeAddress);
        if (linked != NoId)
            select(other, linked, Deselect);
    }
}

void ZentavoSelectionManager::updateFixtureNodes(const Bitvector &fixtureIds, SelectionFlags flags)
{
    updateNodes(fixtureIds, flags, Fixtures);
}

void ZentavoSelectionManager::updatePanelNodes(const Bitvector &panelIds, SelectionFlags flags)
{
    updateNodes(panelIds, flags, Panels);
}

// Updates only the node set; the callers rebuild the other kind from it afterwards. The base
// selection must have been changed first, since a toggle is decided by its result.
void ZentavoSelectionManager::updateNodes(const Bitvector &ids, SelectionFlags flags, TypeId kind)
{
    if (flags & Clear)
        m_selectedNodes.clear();
    if (flags == SelectionFlags(Clear))
        return;
    for (uint32_t id : ids) {
        bool exists = false;
        const quint64 node = kind == Fixtures ? fixtureNode(id, &exists) : panelNode(id, &exists);
        if (!exists || node == 0)
            continue;
        // A toggle follows what the base made of the object.
        if ((flags & Select) && (!(flags & Deselect) || isSelected(kind, id)))
            m_selectedNodes.insert(node);
        else if (flags & (Select | Deselect))
            m_selectedNodes.erase(node);
    }
}

void ZentavoSelectionManager::selectPanelsOfSelectedNodes()
{
    // The size matters even if no bit gets set: the base class ignores a bitset of size 0, and the
    // old panels would then stay selected.
    Bitvector panels(PanelCapacity);
    for (quint64 node : m_selectedNodes) {
        const quint32 panelId = panelOfNode(node);
        if (panelId != NoId)
            panels.set(panelId);
    }
    select(Panels, panels, Replace);
}

void ZentavoSelectionManager::selectFixturesOfSelectedNodes()
{
    Bitvector fixtures(FixtureCapacity);
    // One instance serves the whole loop, which saves fetching the tracker for each node.
    const NodeFixtures nodeFixtures;
    for (quint64 node : m_selectedNodes) {
        const quint32 fixtureId = nodeFixtures.fixtureOf(node);
        if (fixtureId != NoId)
            fixtures.set(fixtureId);
    }
    select(Fixtures, fixtures, Replace);
}

bool ZentavoSelectionManager::isNodeOfSelectedFixture(quint64 nodeAddress) const
{
    const quint32 fixtureId = NodeFixtures().fixtureOf(nodeAddress);
    return fixtureId != NoId && isSelected(Fixtures, fixtureId);
}

// Decides which kind is current after a command and which editors to open or close. `target` names
// the kind whose editors are touched and `editorFlags` says how: Replace opens them after closing
// the unpinned ones, Deselect closes them.
void ZentavoSelectionManager::updateCurrentKind(qint32 kind, SelectionFlags flags)
{
    qint32 target = NoKind;
    uint editorFlags = 0;
    // This assumes that the clearing left nothing. If Select is set too and an object of the kind
    // is selected, the next block overrides the result; a replace that selected nothing keeps it
    // and the editors close.
    if ((flags & Clear) && kind == m_currentKind) {
        m_currentKind = NoKind;
        target = kind;
        editorFlags = Deselect;
    }
    if (flags & Select) {
        if (isSelected(TypeId(kind), AnyObject)) {
            m_currentKind = target = kind;
            editorFlags = Replace;
        } else {
            m_currentKind = NoKind;
        }
    } else if ((flags & Deselect) && kind == m_currentKind) {
        // Objects of the kind remain after a partial deselect, so it stays current and its editors
        // are requested again, which activates those already open.
        if (isSelected(TypeId(kind), AnyObject)) {
            m_currentKind = target = kind;
            editorFlags = Replace;
        } else {
            target = kind;
            editorFlags = Deselect;
            m_currentKind = NoKind;
        }
    }

    PropertyWidgetIdList editors;
    switch (target) {
    case qint32(Presets):
        editors = {PresetEditor};
        break;
    case qint32(Fixtures):
        editors = {FixtureEditor, OverrideEditor};
        // When opening, the panel editor is offered only if a selected fixture has a node. When
        // closing it is always listed, so that one opened earlier does not stay behind.
        if (!((editorFlags & Select) && m_selectedNodes.empty()))
            editors.append(PanelEditor);
        break;
    case qint32(Groups):
        editors = {GroupEditor, OverrideEditor};
        break;
    case qint32(Panels):
        // The same rule from the panel's side: without a selected fixture only the panel editor
        // opens, while closing covers all three.
        if (!((editorFlags & Select) && !isSelected(Fixtures, AnyObject)))
            editors = {FixtureEditor, OverrideEditor};
        editors.append(PanelEditor);
        break;
    default:
        // No target means that the command did not concern the current kind, and the open editors
        // stay as they are.
        return;
    }
    if (m_propertyWidgets)
        m_propertyWidgets->select(editors, editorFlags);
}

quint32 ZentavoSelectionManager::panelOfNode(quint64 nodeAddress) const
{
    // Without a topology no node has a panel, and fixtures are selected on their own.
    return m_panelTopology ? m_panelTopology->panelIdForNode(nodeAddress) : NoId;
}
