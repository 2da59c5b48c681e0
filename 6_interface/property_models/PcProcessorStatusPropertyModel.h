#pragma once
// The processor status of a unit of no hardware family (a PC): the common properties only, flags
// Enabled | Visible for every id, no live values and no fans. Main thread.

#include "property_models/ProcessorStatusRecordModel.h"

class PcProcessorStatusPropertyModel : public ProcessorStatusRecordModel
{
    Q_OBJECT

public:
    PcProcessorStatusPropertyModel(RecordSource record, QObject *parent, HardwareRead read = {},
                                   OvertempSource overtemp = {})
        : ProcessorStatusRecordModel(ProcessorStatus::NoFamily, std::move(record), parent, std::move(read),
                                     std::move(overtemp))
    { }
};
