#pragma once
// The base of every property model: numbered properties with a value each (a QVariant), set or
// stepped through the model, flags per property (enabled, visible, warnings, highlight), optional
// actions per property, and the signals valueChanged and flagsChanged after a change. Views
// (pipeline tiles, property panels) bind to one model; the platform configuration keeps them in
// its registry by PropertyId. Retranslate re-reads the texts, refresh re-reads everything from
// the project. A QObject of the main thread.
//
// Every operation but retranslate and refresh (the steps each model implements) has a base
// behaviour, so a model overrides only what it offers: no title, no context, invalid values and
// descriptions, refused changes and steps, flags enabled and visible, no actions.
//
// What every model keeps to: value and flags read its cache, never the project; a change handler
// stores what differs and announces exactly that (emitValueChanged, emitFlagsChanged, which re-read
// through the virtual value and flags, so that proxies and subclasses show their own form); an
// edit builds one command and returns the executor's answer, and the cache changes only when the
// committed change comes back; an id the model does not edit returns false.

#include "property_model_core/ModelSteps.h"

#include <QFlags>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

class QAction;

class AbstractPropertyModel : public QObject, public virtual RetranslateStep, public virtual RefreshStep
{
    Q_OBJECT

public:
    enum Flag : uint {
        Enabled = 0x0001,
        Visible = 0x0002,
        // Shown in the alternate form its panel knows.
        Alternate = 0x0004,
        // The value is generated, not stored.
        Placeholder = 0x0100,
        // Three indicators whose meaning each model fixes; the third is drawn as a highlight.
        Indicator1 = 0x1000,
        Indicator2 = 0x2000,
        Indicator3 = 0x4000,
        Warning = Indicator1,
        SecondWarning = Indicator2,
        Highlight = Indicator3,
    };
    Q_DECLARE_FLAGS(Flags, Flag)

    explicit AbstractPropertyModel(QObject *parent = nullptr);
    ~AbstractPropertyModel() override;

    virtual QString title() const;
    virtual QObject *context() const;
    // An invalid QVariant for a property the model does not have.
    virtual QVariant value(int property) const;
    // False when the model refuses the value; emits valueChanged after a change.
    virtual bool setValue(int property, const QVariant &value);
    // Moves the property by a number of steps; false when the model refuses.
    virtual bool stepValue(int property, const QVariant &steps);
    // An explanatory text for form 0; invalid for any other form.
    virtual QVariant description(int property, int form = 0) const;
    // Enabled and visible.
    virtual Flags flags(int property) const;
    // The property's action, null without one.
    virtual QAction *action(int property);

    // valueChanged with the value read through value.
    void emitValueChanged(int property);
    // flagsChanged with the flags read through flags.
    void emitFlagsChanged(int property);

signals:
    void valueChanged(int property, const QVariant &value);
    void flagsChanged(int property, AbstractPropertyModel::Flags flags);

protected:
    QObject *m_context = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AbstractPropertyModel::Flags)
Q_DECLARE_METATYPE(AbstractPropertyModel::Flags)
