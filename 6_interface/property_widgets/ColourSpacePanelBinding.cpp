/*
 * Swaps a panel's reset action and chart connection for those of a new configuration, keeping the
 * current one of each in a variable that the caller holds.
 */
#include "property_widgets/ColourSpacePanelBinding.h"

#include "property_model_core/AbstractPropertyModel.h"
#include "property_models/ColourSpaceTargetsLayerModel.h"

#include <QAction>
#include <QWidget>

namespace colour_space_panel {

void replaceResetAction(QWidget *panel, QPointer<QAction> &held, AbstractPropertyModel *model)
{
    QAction *next = model ? model->action(0) : nullptr;
    // An unchanged action keeps its place in the panel, and two nulls also end here.
    if (held == next)
        return;
    if (held)
        panel->removeAction(held);
    held = next;
    if (next)
        panel->addAction(next);
}

void connectChart(QMetaObject::Connection &held, QObject *layer, QObject *receiver,
                  const std::function<void()> &handler)
{
    QObject::disconnect(held);
    held = {};
    // A null layer or one of another type fails the cast and leaves held empty.
    if (auto *chart = qobject_cast<ColourSpaceTargetsLayerModel *>(layer))
        held = QObject::connect(chart, &ColourSpaceTargetsLayerModel::disabledTargetClicked, receiver,
                                [handler](size_t) { handler(); });
}

} // namespace colour_space_panel
