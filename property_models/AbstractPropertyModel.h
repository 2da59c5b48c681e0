#pragma once
// The base of every property model: numbered properties with a value each (a QVariant), set
// through the model, optional actions per property, and the signal valueChanged after a change.
// Views (pipeline tiles, property panels) bind to one model; the platform configuration keeps
// them in its registry by PropertyId. Retranslate re-reads the texts, refresh re-reads everything
// from the project. A QObject of the main thread.

#include "models/ModelSteps.h"

#include <QObject>
#include <QVariant>

class QAction;

class AbstractPropertyModel : public QObject, public virtual RetranslateStep, public virtual RefreshStep
{
    Q_OBJECT

public:
    explicit AbstractPropertyModel(QObject *parent = nullptr);
    ~AbstractPropertyModel() override;

    // An invalid QVariant for a property the model does not have.
    virtual QVariant value(int property) const = 0;
    // False when the model refuses the value; emits valueChanged after a change.
    virtual bool setValue(int property, const QVariant &value) = 0;
    // The property's action, null without one.
    virtual QAction *action(int property) = 0;

signals:
    void valueChanged(int property, const QVariant &value);
};
