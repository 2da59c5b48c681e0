#pragma once
// One colour calibration bank of a panel type as the element "ColourCalibration" with the
// attributes "id" (decimal, not 4294967295), "name" (not empty), "type" (a calibration type word;
// an unknown one gives Invalid), "scope" (an item scope word) and "HasMlcData" (decimal, not 0 is
// true). A bank whose scope does not pass the scope filter is rejected: its id becomes NoBank (an
// "id" after the scope is ignored), and the template reader drops it without an error. Failures
// are thrown by the attribute parsers and raised by the attribute loop.
//
// Written with the attributes id, name, scope (only when neither All nor Invalid), type and
// HasMlcData (only for Corvane Calibration banks).

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/ColCalEntry.h"

#include <QCoreApplication>

class ColCalEntryXmlStreamer : public ZentavoXmlStreamer<ColCalEntry>
{
    Q_DECLARE_TR_FUNCTIONS(ColCalEntryXmlStreamer)

public:
    ColCalEntryXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour, Parameter::Scope scopeFilter);

    void parse(QXmlStreamReader &reader, ColCalEntry &entry) override;
    void write(QXmlStreamWriter &writer, const ColCalEntry &entry) override;

    // The scope entries must match; All accepts every entry.
    Parameter::Scope scopeFilter;
    // The last parsed entry failed the filter.
    bool rejected = false;

private:
    void parseId(const QXmlStreamAttribute &attribute, ColCalEntry &entry);
    void parseScope(const QXmlStreamAttribute &attribute, ColCalEntry &entry);
};
