#pragma once
// What both colour-space panels do with a new configuration's pieces that the configuration
// holds only through their roles. Main thread only.

#include <QMetaObject>
#include <QPointer>

#include <functional>

class AbstractPropertyModel;
class QAction;
class QWidget;

namespace colour_space_panel {

// Replaces the panel's reset action (the model's action 0) by the new model's: the previous
// one leaves the panel's actions, so a configuration swap never shows two.
void replaceResetAction(QWidget *panel, QPointer<QAction> &held, AbstractPropertyModel *model);

// Connects the chart layer's disabledTargetClicked (layer is a colour-space chart layer, or
// anything else for none) to the handler, after cutting the previous connection.
void connectChart(QMetaObject::Connection &held, QObject *layer, QObject *receiver,
                  const std::function<void()> &handler);

} // namespace colour_space_panel
