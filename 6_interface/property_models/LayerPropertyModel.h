#pragma once
// The interface's current layer (property 0: the layer the remove action removes and the layer
// list marks; 0xFFFFFFFF for none), the actions that add and remove layers, and the item models
// that list the layers. Setting property 0 runs no command: it is interface state. The current
// layer follows the user's work: a created layer, the one layer of a fixture or group selection,
// the first remaining layer when the current one goes. Removing a layer with fixtures on it asks
// first (through the dialog seam); No, or no dialog to ask, keeps everything.
//
// Layer ids from the project at or beyond the layer directory's capacity are ignored (logged
// once per selection change). The layers popover action, once the main window gives it, shows
// the current layer's name and, from each attach on, opens the model's layers panel. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "archive/ArchiveTypes.h"

#include <QPointer>
#include <QWidget>

class LayerModel;
class LayerProxyModel;
class LayerSortModel;
class QAction;
class StateMachine;
class ZentavoSelectionManager;

class LayerPropertyModel : public LayerModelRole
{
    Q_OBJECT

public:
    enum Property { CurrentLayer = 0 };
    enum Action { AddLayerAction = 0, RemoveLayerAction = 1 };
    static constexpr quint32 NoLayer = 0xFFFFFFFF;
    // The capacity of the layer directory.
    static constexpr size_t LayerBits = 999;

    // The state machine (null: never busy) is not owned; the selection manager is the
    // application's unless one is given.
    LayerPropertyModel(StateMachine *stateMachine, QObject *parent, ZentavoSelectionManager *selection = nullptr);
    // The layers panel, when it still exists, is deleted later.
    ~LayerPropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    // Property 0: a committed layer's id becomes current; true when it changed. An id that names
    // no layer is refused.
    bool setValue(int property, const QVariant &value) override;
    QAction *action(int number) override;
    void retranslate() override;
    // Nothing to re-read beyond what the hooks follow.
    void refresh() override { }

    void attach();
    void detach();
    void projectOpened() override { attach(); }
    void projectClosed() override { detach(); }
    void layersChanged(const Archive::ArrayChangeSignal &change) override;
    // Created layers (the ids of an object-created event): the only one becomes current, with
    // several or none there is no current layer.
    void selectObjects(const std::vector<Archive::ObjectId> &objectIds) override;
    void selectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected) override;

    bool createLayer();
    bool removeLayer();

    // The main window's layers popover action (not owned); its text follows the current layer.
    // Attaching takes the one registered under the action registry's "Layers" entry, when there
    // is one.
    void setLayersAction(QAction *action);
    // The layers panel over this model and its proxy model, made by the composition root (the
    // panels stand above the models); the model owns it (it has no parent), turns on its
    // auto-fill background and, at each attach, gives it to the layers action when that is a
    // popover action. A panel destroyed meanwhile is forgotten.
    void setPanel(QWidget *panel);
    QWidget *panel() const { return m_panel; }

    quint32 currentLayer() const { return m_currentLayer; }
    LayerModel *layerModel() const { return m_layerModel; }
    LayerProxyModel *layerProxyModel() const { return m_proxyModel; }

private:
    ZentavoSelectionManager *selection() const;
    void setCurrentLayer(quint32 layerId);
    void pickCurrentLayer();
    void updateActions();
    void updateLayersAction();

    bool m_busyAssociating = false;
    bool m_busyAdjusting = false;
    quint32 m_currentLayer = NoLayer;
    quint32 m_layerCount = 0;
    LayerModel *m_layerModel;
    LayerSortModel *m_sortModel;
    LayerProxyModel *m_proxyModel;
    QAction *m_addAction;
    QAction *m_removeAction;
    QPointer<QAction> m_layersAction;
    QPointer<QWidget> m_panel;
    ZentavoSelectionManager *m_selection;
};
