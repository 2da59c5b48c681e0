#pragma once
// The one application-wide selection of project objects: fixture templates, fixtures, groups,
// panels, presets, layers and video inputs, each a bitset sized by its array's capacity. Beyond
// the base it keeps the rules between kinds: fixtures and groups exclude each other; fixtures and
// panels move together through the node address that links a fixture to the discovered panel it
// drives (the set of selected node addresses is the link); the current kind decides which
// property editors the side panel opens (PropertyWidgetList); and the fixture template shared by
// the selected fixtures or panels is cached for the property models.
//
// Every operation locks the base for its whole run, so it emits at most one selectionChanged with
// the net change of all kinds. Ids at or above a kind's capacity are ignored with the base's
// warning. Node addresses map to panels through the PanelTopology and to fixtures through the
// project's FixtureUsageTracker (array 11, object 1).
//
// Created once by the application object (createInstance), reached through instance; main thread
// only. Neither the property widget list nor the topology is owned; either may be null.

#include "appengine/selection/SelectionManager.h"

#include "archive/ArrayChange.h"

#include <QtGlobal>

#include <memory>
#include <set>

class Fixture;
class FixtureTemplate;
class Panel;
class PanelTopology;
class PropertyWidgetList;

namespace Archive {
class ObjectRef;
} // namespace Archive

class ZentavoSelectionManager : public SelectionManager
{
    Q_OBJECT

public:
    // Selection kinds: archive array ids.
    static constexpr TypeId FixtureTemplates = 1;
    static constexpr TypeId Fixtures = 2;
    static constexpr TypeId Groups = 3;
    static constexpr TypeId Presets = 4;
    static constexpr TypeId Panels = 6;
    static constexpr TypeId VideoInputs = 8;
    static constexpr TypeId Layers = 10;
    static constexpr qint32 NoKind = -1;

    // Property-editor ids of the kinds.
    static constexpr qint32 FixtureEditor = 1;
    static constexpr qint32 GroupEditor = 2;
    static constexpr qint32 OverrideEditor = 3;
    static constexpr qint32 PanelEditor = 5;
    static constexpr qint32 PresetEditor = 6;

    static ZentavoSelectionManager *createInstance(PropertyWidgetList *propertyWidgets, PanelTopology *panelTopology);
    static ZentavoSelectionManager *instance();
    static void destroyInstance();

    ZentavoSelectionManager(PropertyWidgetList *propertyWidgets, PanelTopology *panelTopology);
    ~ZentavoSelectionManager() override;

    // 2, 3, 4, 6 or NoKind.
    qint32 currentKind() const { return m_currentKind; }
    const std::set<quint64> &selectedNodeAddresses() const { return m_selectedNodes; }
    // The fixtures the current selection stands for: the members of the selected groups (kind 3),
    // the selected fixtures (kinds 2 and 6); an empty bitvector (size 0) for any other kind.
    Bitvector fixturesOfCurrentKind() const;

    void selectFixture(Archive::ObjectId fixtureId, SelectionFlags flags);
    void selectFixtures(const Bitvector &fixtureIds, SelectionFlags flags);
    void selectPanel(Archive::ObjectId panelId, SelectionFlags flags);
    void selectPanels(const Bitvector &panelIds, SelectionFlags flags);
    void selectGroup(Archive::ObjectId groupId, SelectionFlags flags);
    void selectGroups(const Bitvector &groupIds, SelectionFlags flags);
    void selectPreset(Archive::ObjectId presetId, SelectionFlags flags);
    void selectPresets(const Bitvector &presetIds, SelectionFlags flags);
    // Fixtures, groups and presets; any other array is ignored.
    void selectObject(const Archive::ObjectRef &ref, SelectionFlags flags);
    void selectFixtureTemplate(Archive::ObjectId templateId, SelectionFlags flags);
    void selectFixtureTemplates(const Bitvector &templateIds, SelectionFlags flags);
    void selectVideoInput(Archive::ObjectId inputId, SelectionFlags flags);
    void selectVideoInputs(const Bitvector &inputIds, SelectionFlags flags);

    // A kind (fixtures and panels clear each other and the node set), or NoKind for all.
    void clearSelection(qint32 kind);
    // A project closed: editors, every kind, the node set.
    void reset();

    // The template all selected fixtures (or panels) of the current kind share, or null. Shared:
    // it stays valid when the template array changes or the fixture library reloads.
    std::shared_ptr<const FixtureTemplate> currentFixtureTemplate();

    void handleFixtureArrayChange(const Archive::ArrayChange<Fixture> &change);
    void handlePanelArrayChange(const Archive::ArrayChange<Panel> &change);
    // The cached template may be one of those changed.
    void handleFixtureTemplateArrayChange(const Archive::ArrayChange<FixtureTemplate> &change);

protected:
    void aboutToNotify(const IdChangeSet &deselected, const IdChangeSet &selected) override;

private:
    void updateNodeSelection(quint64 nodeAddress, SelectionFlags flags, TypeId kind);
    void updateFixtureNodes(const Bitvector &fixtureIds, SelectionFlags flags);
    void updatePanelNodes(const Bitvector &panelIds, SelectionFlags flags);
    // The node step of a bitset of fixtures (kind 2) or panels (kind 6).
    void updateNodes(const Bitvector &ids, SelectionFlags flags, TypeId kind);
    void selectPanelsOfSelectedNodes();
    void selectFixturesOfSelectedNodes();
    bool isNodeOfSelectedFixture(quint64 nodeAddress) const;
    void updateCurrentKind(qint32 kind, SelectionFlags flags);
    quint32 panelOfNode(quint64 nodeAddress) const;

    PropertyWidgetList *m_propertyWidgets;
    PanelTopology *m_panelTopology;
    std::set<quint64> m_selectedNodes;
    std::shared_ptr<const FixtureTemplate> m_currentTemplate;
    bool m_templateDirty = false;
    qint32 m_currentKind = NoKind;
};
