/*
 * Keeps one current layer in step with the project, the selection and the user's choices, and
 * drives the add and remove actions and the popover button from it. Each change of the current
 * layer goes through setCurrentLayer(), which hands it to the proxy model, the button text, the
 * action states and the listeners. Layers are created and deleted by commands, whose effect comes
 * back through layersChanged(). The list itself runs from the layer model through the sort model
 * to the proxy model; attach() fills it and detach() empties it.
 */
#include "property_models/LayerPropertyModel.h"

#include "appengine/actions/ContextMenuActions.h"
#include "appengine/dialogs/Dialogs.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "appengine/state/StateMachine.h"
#include "commands/CommandExecutor.h"
#include "commands/LayerCommands.h"
#include "models/LayerModel.h"
#include "models/LayerProxyModel.h"
#include "models/LayerSortModel.h"
#include "vortan_core/Log.h"
#include "vortan_widgets/PopoverWidgetAction.h"
#include "zentavo_objects/Fixture.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/Layer.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayChangeSignal.h"
#include "archive/ArrayObjectChange.h"
#include "archive/ConstArrayIterator.h"

#include <QAction>
#include <QApplication>
#include <QState>
#include <QWidget>

namespace {

// Collects the layers of the selected fixtures and of the fixtures of the selected groups.
class SelectionVisitor : public IdChangeSet::Visitor
{
public:
    // visit() depends on this filter: it treats every type other than Fixtures as a group.
    bool acceptType(IdChangeSet::TypeId typeId) override
    {
        return typeId == ZentavoSelectionManager::Fixtures || typeId == ZentavoSelectionManager::Groups;
    }
    void visit(IdChangeSet::TypeId typeId, Archive::ObjectId objectId) override
    {
        if (typeId == ZentavoSelectionManager::Fixtures) {
            addLayerOf(objectId);
            return;
        }
        const Archive::ConstObjectPtr holder = Archive::getObject(GROUP_ARRAY_ID, objectId);
        if (const auto *group = holder.as<Group>())
            for (const quint32 fixtureId : group->fixtures)
                addLayerOf(fixtureId);
    }

    // One bit per layer, so duplicates collapse: ten fixtures on layer 4 still count as one layer.
    Bitvector layers{LayerPropertyModel::LayerBits};
    bool outOfRange = false;

private:
    void addLayerOf(Archive::ObjectId fixtureId)
    {
        const Archive::ConstObjectPtr holder = Archive::getObject(FIXTURE_ARRAY_ID, fixtureId);
        const auto *fixture = holder.as<Fixture>();
        // An unassigned fixture is dropped before the range test; otherwise its invalid id would
        // be reported as a layer beyond the directory.
        if (!fixture || fixture->layerId == Archive::INVALID_OBJECT)
            return;
        // Id 998 sets the last bit; 999 has no bit and only raises the flag.
        if (fixture->layerId >= LayerPropertyModel::LayerBits)
            outOfRange = true;
        else
            layers.set(fixture->layerId);
    }
};

bool isLayer(quint32 layerId)
{
    return Archive::getObject(LAYER_ARRAY_ID, layerId).as<Layer>() != nullptr;
}

} // namespace

LayerPropertyModel::LayerPropertyModel(StateMachine *stateMachine, QObject *parent, ZentavoSelectionManager *selection)
    : LayerModelRole(parent),
      m_layerModel(new LayerModel(this)),
      m_sortModel(new LayerSortModel(this)),
      m_proxyModel(new LayerProxyModel(this)),
      m_addAction(new QAction(this)),
      m_removeAction(new QAction(this)),
      m_selection(selection)
{
    m_addAction->setIcon(iconFromFiles({QStringLiteral(":/icons/layer_add_22x22.png")}));
    m_addAction->setObjectName(QStringLiteral("addLayerButton"));
    connect(m_addAction, &QAction::triggered, this, [this] { createLayer(); });
    m_removeAction->setIcon(iconFromFiles({QStringLiteral(":/icons/layer_delete_22x22.png")}));
    m_removeAction->setObjectName(QStringLiteral("removeLayerButton"));
    connect(m_removeAction, &QAction::triggered, this, [this] { removeLayer(); });

    if (stateMachine) {
        // The pointer to member lets one lambda serve both busy flags. A state that does not exist
        // is skipped and its flag stays false.
        const auto follow = [this](QState *state, bool LayerPropertyModel::*busy) {
            if (!state)
                return;
            connect(state, &QState::entered, this, [this, busy] {
                this->*busy = true;
                updateActions();
            });
            connect(state, &QState::exited, this, [this, busy] {
                this->*busy = false;
                updateActions();
            });
        };
        // Two separate flags are kept so that leaving one state does not enable the actions while
        // the other is still active.
        follow(stateMachine->associateFixtureState(), &LayerPropertyModel::m_busyAssociating);
        follow(stateMachine->mirelModeState(), &LayerPropertyModel::m_busyAdjusting);
    }

    m_sortModel->setSourceModel(m_layerModel);
    m_proxyModel->setSourceModel(m_sortModel);
    // The proxy is told directly because m_currentLayer already is NoLayer and setCurrentLayer()
    // would return without doing anything.
    m_proxyModel->setCurrentLayer(NoLayer);
    connect(m_proxyModel, &QAbstractItemModel::modelReset, this, &LayerPropertyModel::updateActions);
    connect(m_proxyModel, &QAbstractItemModel::rowsInserted, this, &LayerPropertyModel::updateActions);
    connect(m_proxyModel, &QAbstractItemModel::rowsRemoved, this, &LayerPropertyModel::updateActions);
    retranslate();
    updateActions();
}

LayerPropertyModel::~LayerPropertyModel()
{
    if (m_panel)
        m_panel->deleteLater();
}

QString LayerPropertyModel::title() const
{
    return tr("Layers");
}

QVariant LayerPropertyModel::value(int property) const
{
    return property == CurrentLayer ? QVariant(uint(m_currentLayer)) : QVariant();
}

bool LayerPropertyModel::setValue(int property, const QVariant &value)
{
    if (property != CurrentLayer)
        return false;
    bool ok = false;
    const qulonglong layerId = value.toULongLong(&ok);
    // The range is tested on the 64-bit number before it is narrowed: 4294967299 would otherwise
    // become layer 3. NoLayer is refused by the same test, so the current layer cannot be cleared
    // through this property.
    if (!ok || layerId >= LayerBits || !isLayer(quint32(layerId)) || quint32(layerId) == m_currentLayer)
        return false;
    setCurrentLayer(quint32(layerId));
    return true;
}

QAction *LayerPropertyModel::action(int number)
{
    switch (number) {
    case AddLayerAction:
        return m_addAction;
    case RemoveLayerAction:
        return m_removeAction;
    default:
        return nullptr;
    }
}

void LayerPropertyModel::retranslate()
{
    m_addAction->setToolTip(tr("Add layer"));
    m_removeAction->setToolTip(tr("Remove layer"));
    updateLayersAction();
}

void LayerPropertyModel::attach()
{
    // The main widget's popover action, once it has registered it.
    if (QAction *registered = ContextMenuActions::action(ContextMenuActions::Layers))
        m_layersAction = registered;
    // The count comes first because pickCurrentLayer() does not look for a layer while it is zero.
    m_layerCount = Archive::objectCount(LAYER_ARRAY_ID);
    m_layerModel->reload();
    pickCurrentLayer();
    // Needed even after pickCurrentLayer(): when the same layer stays current, setCurrentLayer()
    // returns early and the new count would not reach the remove action.
    updateActions();
    // Until the popover action has a widget it stays disabled and its button opens nothing.
    if (auto *popover = qobject_cast<PopoverWidgetAction *>(m_layersAction.data()); popover && m_panel)
        popover->setPopoverWidget(m_panel);
}

void LayerPropertyModel::detach()
{
    setCurrentLayer(NoLayer);
    m_layerModel->clear();
    m_layerCount = 0;
    updateActions();
}

void LayerPropertyModel::layersChanged(const Archive::ArrayChangeSignal &change)
{
    // Refreshed before the loop, since both pickCurrentLayer() and the remove action depend on it.
    m_layerCount = Archive::objectCount(LAYER_ARRAY_ID);
    // Stands in for a missing change list, so that the count, the item model and the actions are
    // still updated.
    const Archive::ArrayChangeSet none;
    for (const Archive::ArrayObjectChange &entry : change.changes ? *change.changes : none) {
        const quint32 layerId = entry.objectId;
        const bool before = bool(entry.oldObject);
        const bool after = bool(entry.newObject);
        // An object on both sides is an edited layer, which may have a new name; only on the old
        // side it was deleted, only on the new side created.
        if (before && after) {
            if (layerId == m_currentLayer)
                updateLayersAction();
        } else if (before) {
            if (layerId == m_currentLayer)
                pickCurrentLayer();
        } else if (after && m_currentLayer == NoLayer && layerId < LayerBits) {
            // A created layer is adopted here only when there is no current one. If layers 4 and 5
            // arrive together in that order with none current, 4 is taken and 5 changes nothing.
            setCurrentLayer(layerId);
        }
    }
    m_layerModel->onLayerArrayChange(change);
    updateActions();
}

void LayerPropertyModel::selectObjects(const std::vector<Archive::ObjectId> &objectIds)
{
    // The size is tested first because front() needs a non-empty list. A single id beyond the
    // capacity clears the current layer instead of leaving the old one.
    const bool one = objectIds.size() == 1 && objectIds.front() < LayerBits;
    setCurrentLayer(one ? objectIds.front() : NoLayer);
}

void LayerPropertyModel::selectionChanged(const IdChangeSet &, const IdChangeSet &selected)
{
    SelectionVisitor visitor;
    selected.accept(visitor);
    if (visitor.outOfRange)
        logMessage(LogPriorities::Warning, "%s",
                   "A selected fixture names a layer beyond the layer directory; ignored");
    // Only newly selected objects were visited. Fixtures on layers 2 and 2 make 2 current;
    // fixtures on 2 and 5, or on no layer, leave the current layer as it was.
    if (visitor.layers.count() == 1)
        setCurrentLayer(quint32(*visitor.layers.begin()));
}

bool LayerPropertyModel::createLayer()
{
    std::unique_ptr<ArchiveCommand> command = std::make_unique<CreateLayerCommand>();
    // The new layer does not become current here; that happens when the change hooks report it.
    return executeCommand(command);
}

bool LayerPropertyModel::removeLayer()
{
    if (m_currentLayer == NoLayer)
        return false;
    // Asked only when the layer holds fixtures; without a dialog the fixtures stay.
    const auto confirm = [] { return Dialogs::current().confirmDeletingLayerFixtures(QApplication::activeWindow()); };
    std::unique_ptr<ArchiveCommand> command = std::make_unique<DeleteLayersCommand>(m_currentLayer, confirm);
    return executeCommand(command);
}

void LayerPropertyModel::setLayersAction(QAction *action)
{
    m_layersAction = action;
    updateLayersAction();
}

void LayerPropertyModel::setPanel(QWidget *panel)
{
    // Passing the same panel again must not delete it, hence the comparison; a different or null
    // panel replaces and disposes of the old one.
    if (m_panel && m_panel != panel)
        m_panel->deleteLater();
    m_panel = panel;
    if (panel)
        panel->setAutoFillBackground(true);
}

ZentavoSelectionManager *LayerPropertyModel::selection() const
{
    return m_selection ? m_selection : ZentavoSelectionManager::instance();
}

void LayerPropertyModel::setCurrentLayer(quint32 layerId)
{
    if (layerId == m_currentLayer)
        return;
    m_currentLayer = layerId;
    // The member and the proxy are updated before the signal at the end, so that a listener
    // reading either one finds the new layer.
    m_proxyModel->setCurrentLayer(layerId);
    updateLayersAction();
    updateActions();
    emitValueChanged(CurrentLayer);
}

void LayerPropertyModel::pickCurrentLayer()
{
    quint32 first = NoLayer;
    if (m_layerCount != 0) {
        Archive::ConstArrayIterator layers = Archive::ConstArrayIterator::committed(LAYER_ARRAY_ID);
        // The first layer in iteration order whose id fits the directory is taken. If none
        // qualifies, NoLayer is passed on and the current layer is cleared.
        while (layers.next())
            if (layers.object().as<Layer>() && layers.id() < LayerBits) {
                first = layers.id();
                break;
            }
    }
    setCurrentLayer(first);
}

void LayerPropertyModel::updateActions()
{
    const bool idle = !m_busyAssociating && !m_busyAdjusting;
    m_addAction->setEnabled(idle);
    // The count test keeps the action from removing the last layer of a project.
    m_removeAction->setEnabled(idle && m_currentLayer != NoLayer && m_layerCount > 1);
}

void LayerPropertyModel::updateLayersAction()
{
    if (!m_layersAction)
        return;
    // The holder has to stay in scope while the raw layer pointer is used. With no current layer,
    // or one that no longer exists, the button falls back to the general title.
    const Archive::ConstObjectPtr holder =
        m_currentLayer == NoLayer ? Archive::ConstObjectPtr() : Archive::getObject(LAYER_ARRAY_ID, m_currentLayer);
    const auto *layer = holder.as<Layer>();
    const QString text = layer ? layer->name : tr("Layers");
    m_layersAction->setText(text);
    m_layersAction->setToolTip(text);
}
