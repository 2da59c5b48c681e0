#pragma once
// The base of every property model: numbered properties with a value each (a QVariant), set
// through the model, optional actions per property, and the signal valueChanged after a change;
// each property also has flags (enabled, visible, warnings), signalled by flagsChanged, and the
// model a title.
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
    // The flags of one property.
    enum Flag : quint32 {
        Enabled = 0x1,
        Visible = 0x2,
        Warning = 0x1000,
        SecondWarning = 0x2000,
        Highlight = 0x4000,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject *parent = nullptr);
    ~AbstractPropertyModel() override;

    // An invalid QVariant for a property the model does not have.
    virtual QVariant value(int property) const = 0;
    // False when the model refuses the value; emits valueChanged after a change.
    virtual bool setValue(int property, const QVariant &value) = 0;
    // The property's action, null without one.
    virtual QAction *action(int property) = 0;
    // Empty by default.
    virtual QString title() const;
    // Enabled and visible by default.
    virtual Flags flags(int property) const;

signals:
    void valueChanged(int property, const QVariant &value);
    void flagsChanged(int property, AbstractPropertyModel::Flags flags);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractPropertyModel::Flags)
