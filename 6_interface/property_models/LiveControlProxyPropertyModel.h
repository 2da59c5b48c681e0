#pragma once
// The proxy that shows the settings a lighting desk drives. It answers from its source model and,
// for each property the project's live-control profile assigns to a value object, marks the flags
// (Indicator1: assigned; with live control on also Indicator2 and not Enabled) and, while live
// control is on, shows the desk's value as the subclass combines it with the source's. Each new
// desk value comes from the live-control tracker straight to onLiveValue: one stored double and one
// valueChanged, no rebuild and no archive round trip.
//
// A subclass maps its controllable properties onto control indexes from 0 and the profile's
// parameter codes onto properties, and says which value objects are its own (applyControls).
// Every change of the profile rebuilds the controlled set and re-announces every controllable
// property. While live control drives a property its edits are refused, since the desk would
// overwrite them at once; everything else goes to the source unchanged.
//
// A live value is a double from the desk: +infinity means none yet and NaN counts as none;
// liveSum adds a finite one to the source's integer, saturating at the bounds it is given.
// Main thread.

#include "vortan_widgets/AbstractProxyPropertyModel.h"

#include "archive/ObjectChangeSignal.h"

#include <QtGlobal>

#include <limits>
#include <utility>
#include <vector>

class LiveControlProfile;

class LiveControlProxyPropertyModel : public AbstractProxyPropertyModel
{
    Q_OBJECT

public:
    // No value object behind a control (setControlled).
    static constexpr quint32 NoValueNumber = 0xFFFFFFFF;
    static constexpr double NoLiveValue = std::numeric_limits<double>::infinity();
    // The value objects' target kind of the global settings.
    static constexpr quint8 GlobalTarget = 0;

    struct Control
    {
        // 0 not controlled, 1 by one value object, 2 by several.
        qint32 state = 0;
        double liveValue = 0.0;
    };

    explicit LiveControlProxyPropertyModel(QObject *parent);
    ~LiveControlProxyPropertyModel() override;

    QVariant value(int property) const override;
    Flags flags(int property) const override;
    // Refused for a property that live control drives now; otherwise the source's answer.
    bool setValue(int property, const QVariant &value) override;
    bool stepValue(int property, const QVariant &steps) override;
    // The source's retranslation, then every controllable property again.
    void retranslate() override;
    // The live-control re-read (refreshLiveControl); the configuration calls it right after the
    // source's.
    void refresh() override { refreshLiveControl(); }

    void setControlled(int property, double liveValue, quint32 valueNumber);
    // A property that several value objects drive: one pair (live value, value number) is the
    // single form; any other count shows the property as driven by several (no single value).
    void setControlled(int property, const std::vector<std::pair<double, quint32>> &values);
    // Makes the control list exactly controlIndex + 1 long and that entry uncontrolled.
    void resetControl(int property, double liveValue);
    // The tracker's callback: a new desk value for the property.
    void onLiveValue(int property, double liveValue);
    // Null: no profile (live control off, nothing controlled).
    void onLiveControlProfileChanged(const LiveControlProfile *profile);
    void refreshLiveControl();
    void handleLiveControlProfileChange(const Archive::ObjectChangeSignal &change);

    bool isLiveControlEnabled() const { return m_liveControlEnabled; }
    const std::vector<Control> &controls() const { return m_controls; }

protected:
    // The subclass's part. A proxy with none of its own controls nothing: the defaults take no
    // value object, reset nothing, show the source value, announce nothing and map no id.
    virtual void applyControls(const LiveControlProfile &profile);
    virtual void resetControls();
    virtual QVariant liveValue(int property, const QVariant &sourceValue, double liveValue) const;
    virtual void notifyControlledProperties();
    virtual int controlIndex(int property) const;
    virtual int propertyForParameter(int parameterCode) const;

    // The source value read as an int plus the live value truncated toward zero, kept within
    // [low, high]; the source value itself when the live value is +infinity or NaN, or the source
    // value is invalid.
    static QVariant liveSum(const QVariant &sourceValue, double liveValue, qint64 low, qint64 high);
    // valueChanged, then flagsChanged, for each property.
    void announce(std::initializer_list<int> properties);
    // Marks controlled every property that a committed value object of the global settings drives
    // (through propertyForParameter), in array order.
    void takeGlobalValues();
    // Takes the profile's switch alone: no rebuild, no signal.
    void setLiveControlEnabled(bool enabled) { m_liveControlEnabled = enabled; }

private:
    const Control *control(int property) const;
    bool isDriven(int property) const;

    std::vector<Control> m_controls;
    bool m_liveControlEnabled = false;
};
