#pragma once
// One stage of the video pipeline as the main window shows it: a tile bound to one property model
// (setModel releases an earlier binding), repainted when the tool set's property widget list
// changes. stateChanged tells the tile's widget whether the stage is available (low latency takes
// processing stages away). A tile's QObject has no parent; its platform configuration holds it by
// value. Main thread.

#include "property_models/AbstractPropertyModel.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class PropertyWidgetList;

class PipelineTile : public QObject
{
    Q_OBJECT

public:
    explicit PipelineTile(PropertyWidgetList *propertyWidgets);
    ~PipelineTile() override;

    void setModel(AbstractPropertyModel *model);
    AbstractPropertyModel *model() const { return m_model; }
    PropertyWidgetList *propertyWidgets() const { return m_propertyWidgets; }

signals:
    void stateChanged(bool enabled);
    // The bound model changed one of its values.
    void modelValueChanged(int property, const QVariant &value);

private:
    PropertyWidgetList *m_propertyWidgets;
    QPointer<AbstractPropertyModel> m_model;
    QMetaObject::Connection m_valueConnection;
};
