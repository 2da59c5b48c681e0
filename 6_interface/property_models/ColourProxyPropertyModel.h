#pragma once
// The live-control proxy of a colour model (ColourPropertyModel): a desk drives ten colour
// properties through these parameter codes (others have none here):
//   brightness 4 (code 23), the gains 21 to 24 (intensity 20, red 17, green 18, blue 19), colour
//   temperature 25 (24), gamma 26 (25), low-end boost 27 (26), Umbrel 28 (27), Calvio 30 (30).
// While live control is on, a property one value drives shows: for 4, 25 and 26 the desk's value
// (a double); for the gains the source gain times the desk's percentage, truncated and held to
// 0..65535; for 27 the desk's percentage times 100 (a double); for the switches a check state,
// 2 when the desk's value is above 0, else 0. A property several values drive shows no value, the
// switches partially checked (1). Until the desk sends a value (+infinity, or NaN) the source's
// value shows. The subclass says which value objects it takes (takeControls). Main thread.

#include "property_models/PropertyModelRoles.h"

class ColourProxyPropertyModel : public ColourProxyModelRole
{
    Q_OBJECT

public:
    static constexpr int ControlCount = 10;

    explicit ColourProxyPropertyModel(QObject *parent);

    QVariant value(int property) const override;

    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override
    {
        handleLiveControlProfileChange(change);
    }
    // Reads the profile's live-control switch only.
    void readLiveControlEnabled();
    // The project is closing: every entry back to its reset state (the subscriptions stay until
    // the next rebuild).
    void projectClosed() override { resetControls(); }
    void projectOpened() override { }
    void selectionChanged(const IdChangeSet &, const IdChangeSet &) override { }

    // Starts the controlled set again from the committed value objects.
    void rebuildControls();

    // The property a parameter code drives, -1 without one.
    static int propertyOfCode(int parameterCode);
    // The desk percentage applied to a gain, truncated and held to 0..65535.
    static quint32 scaledGain(quint32 gain, double percent);

protected:
    void applyControls(const LiveControlProfile &profile) override;
    void resetControls() override;
    QVariant liveValue(int property, const QVariant &sourceValue, double liveValue) const override;
    void notifyControlledProperties() override;
    int controlIndex(int property) const override;
    int propertyForParameter(int parameterCode) const override { return propertyOfCode(parameterCode); }

    // Walks the committed value objects and marks what the subclass takes.
    virtual void takeControls() = 0;
};
