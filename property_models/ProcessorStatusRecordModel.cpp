#include "property_models/ProcessorStatusRecordModel.h"

#include "hardware/BoardServices.h"

ProcessorStatusRecordModel::ProcessorStatusRecordModel(RecordSource record, ProcessorStatusVariant variant,
                                                       QObject *parent, TimingSource timing)
    : ProcessorStatusPropertyModel(parent), m_record(std::move(record)), m_variant(variant), m_timing(std::move(timing))
{
    for (int property : {ManagementAddress, ManagementNetmask, ManagementGateway})
        m_reported[property] = value(property);
}

uint32_t *ProcessorStatusRecordModel::managementField(int property) const
{
    ProcessorStatus *status = m_record ? m_record() : nullptr;
    if (!status)
        return nullptr;
    switch (property) {
    case ManagementAddress:
        return &status->managementIp;
    case ManagementNetmask:
        return &status->managementSubnetMask;
    case ManagementGateway:
        return &status->managementGateway;
    default:
        return nullptr;
    }
}

QVariant ProcessorStatusRecordModel::value(int property) const
{
    const uint32_t *field = managementField(property);
    return field ? QVariant(uint(*field)) : QVariant();
}

bool ProcessorStatusRecordModel::setValue(int property, const QVariant &value)
{
    uint32_t *field = managementField(property);
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    if (!field || !isNumber)
        return false;
    if (*field != number) {
        *field = number;
        report(property, QVariant(number));
    }
    return true;
}

void ProcessorStatusRecordModel::refresh()
{
    ProcessorStatus *status = m_record ? m_record() : nullptr;
    if (!status)
        return;
    if (m_variant == ProcessorStatusVariant::Nerin) {
        status->refresh(m_timing ? m_timing() : ProcessorStatus::EngineTiming());
        status->overtempState = uint32_t(Hardware::overtempState());
    }
    for (int property : {ManagementAddress, ManagementNetmask, ManagementGateway})
        report(property, value(property));
}

void ProcessorStatusRecordModel::report(int property, const QVariant &value)
{
    auto found = m_reported.find(property);
    if (found != m_reported.end() && found->second == value)
        return;
    m_reported[property] = value;
    emit valueChanged(property, value);
}
