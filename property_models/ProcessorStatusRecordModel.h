#pragma once
// The processor status model over the engine's ProcessorStatus record, in its least form: the
// management interface's address, netmask and gateway (properties 25 to 27, unsigned), which the
// unit stores when its management address changes, and a refresh that re-reads the record: for
// the Nerin family its changing values (ProcessorStatus::refresh) and the over-temperature state.
// valueChanged only for a value that differs from the one last reported. Main thread.

#include "property_models/PropertyModelRoles.h"

#include "processor_status/ProcessorStatus.h"

#include <functional>
#include <map>

class ProcessorStatusRecordModel : public ProcessorStatusPropertyModel
{
    Q_OBJECT

public:
    static constexpr int ManagementAddress = 25;
    static constexpr int ManagementNetmask = 26;
    static constexpr int ManagementGateway = 27;

    // Where the record is now (null: none); the engine moves it when a platform is chosen.
    using RecordSource = std::function<ProcessorStatus *()>;
    // What the video engine reports for the refresh; none gives zeros.
    using TimingSource = std::function<ProcessorStatus::EngineTiming()>;

    ProcessorStatusRecordModel(RecordSource record, ProcessorStatusVariant variant, QObject *parent,
                               TimingSource timing = {});

    QVariant value(int property) const override;
    // Properties 25 to 27 take a value that converts to an unsigned integer; others are refused.
    bool setValue(int property, const QVariant &value) override;
    void refresh() override;
    void retranslate() override { }

private:
    uint32_t *managementField(int property) const;
    void report(int property, const QVariant &value);

    RecordSource m_record;
    ProcessorStatusVariant m_variant;
    TimingSource m_timing;
    std::map<int, QVariant> m_reported;
};
