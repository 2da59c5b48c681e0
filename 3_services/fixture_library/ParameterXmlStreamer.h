#pragma once
// One parameter definition of a panel type as the element "Parameter": the attributes "Pid" (any
// base by prefix), "instance" (the instance plus 1) and "Scope", and the children "Name", "Size",
// "Type", "Unit", "Access", the flags "Visible", "Cacheable", "Persistent" and "Custom" ("true" or
// "false"), "Scope", "Minimum", "Maximum" and "Default". The words are exact. After the children
// the definition is checked as a whole (size, range and default against the type and the unit);
// each failure raises its message, translated in the context "ParameterXmlStreamer", and a later
// one replaces an earlier one. A definition that is invalid, or whose scope does not pass the
// scope filter, ends with the PID id 0xFFFF, which the template reader drops; only the filter
// leaves no error.
//
// Written with the PID in decimal up to 1050 and in hexadecimal above; the instance is left out
// when the PID occurs once in the template (pidCounts) and the instance is 0. The range is written
// in the form the reader takes back (signed for signed definitions); the default is not written.

#include "fixture_library/ZentavoXmlStreamer.h"

#include "zentavo_objects/Parameter.h"

#include <QCoreApplication>

#include <map>

class ParameterXmlStreamer : public ZentavoXmlStreamer<Parameter>
{
    Q_DECLARE_TR_FUNCTIONS(ParameterXmlStreamer)

public:
    // The PID id of a definition that is dropped.
    static constexpr quint16 NoPid = 0xFFFF;
    static constexpr quint16 LastDecimalPid = 1050;

    ParameterXmlStreamer(quint32 streamVersion, quint32 unknownElementBehaviour, Parameter::Scope scopeFilter,
                         std::map<quint16, quint32> pidCounts = {});

    void parse(QXmlStreamReader &reader, Parameter &parameter) override;
    void write(QXmlStreamWriter &writer, const Parameter &parameter) override;

    // The scope definitions must match; All accepts every definition.
    Parameter::Scope scopeFilter;
    // How many definitions of the template being written carry each PID id; ids the writer meets
    // that were not counted are entered with 0.
    std::map<quint16, quint32> pidCounts;
};

// The words of the definition fields, and the field of a word (nothing for an unknown word).
QString parameterTypeWord(Parameter::Type type);
QString parameterUnitWord(Parameter::Unit unit);
QString parameterAccessWord(Parameter::Access access);
