#pragma once
// A view bound to one property model: Base (a QObject class) with a guarded pointer to the model,
// the model's valueChanged and flagsChanged passed to updatePropertyValue and updatePropertyFlags
// (direct calls), and onModelChanged after every binding, also of no model. A model destroyed
// while bound leaves the view without one. Reads without a model give an invalid value, flags 0
// and no action; edits without a model are dropped and answer false. Main thread.

#include "property_model_core/AbstractPropertyModel.h"

#include <QAction>
#include <QPointer>

template<class Base> class AbstractPropertyView : public Base
{
public:
    using Base::Base;
    ~AbstractPropertyView() override { disconnectFromModel(); }

    // Nothing when model is the bound one.
    virtual void setModel(AbstractPropertyModel *model)
    {
        if (model == m_model)
            return;
        disconnectFromModel();
        m_model = model;
        if (model) {
            m_valueConnection =
                QObject::connect(model, &AbstractPropertyModel::valueChanged, this,
                                 [this](int property, const QVariant &value) { updatePropertyValue(property, value); });
            m_flagsConnection = QObject::connect(
                model, &AbstractPropertyModel::flagsChanged, this,
                [this](int property, AbstractPropertyModel::Flags flags) { updatePropertyFlags(property, flags); });
        }
        onModelChanged();
    }
    AbstractPropertyModel *model() const { return m_model; }

    QVariant modelValue(int property) const { return m_model ? m_model->value(property) : QVariant(); }
    AbstractPropertyModel::Flags propertyFlags(int property) const
    {
        return m_model ? m_model->flags(property) : AbstractPropertyModel::Flags();
    }
    QAction *propertyAction(int property) const { return m_model ? m_model->action(property) : nullptr; }
    void refreshPropertyValue(int property) { updatePropertyValue(property, modelValue(property)); }
    void refreshPropertyFlags(int property) { updatePropertyFlags(property, propertyFlags(property)); }
    // The model's answer; false without a model.
    bool setModelValue(int property, const QVariant &value)
    {
        return m_model ? m_model->setValue(property, value) : false;
    }
    bool stepModelValue(int property, const QVariant &steps)
    {
        return m_model ? m_model->stepValue(property, steps) : false;
    }

    // Cuts valueChanged and flagsChanged from this view; the model stays bound.
    void disconnectFromModel()
    {
        QObject::disconnect(m_valueConnection);
        QObject::disconnect(m_flagsConnection);
    }

protected:
    virtual void updatePropertyValue(int, const QVariant &) { }
    virtual void updatePropertyFlags(int, AbstractPropertyModel::Flags) { }
    virtual void onModelChanged() { }

private:
    QPointer<AbstractPropertyModel> m_model;
    QMetaObject::Connection m_valueConnection;
    QMetaObject::Connection m_flagsConnection;
};
