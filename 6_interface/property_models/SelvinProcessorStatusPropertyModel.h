#pragma once
// The processor status of the Selvin family (Ferro, Dunlo): boot loader and FPGA versions, one
// temperature sensor, two fans, four Ethernet MAC addresses and up to four output ports. Its own
// properties: 2 the boot loader, 5 the FPGA version, 11 the management MAC address, 33 the DSP
// temperature (sensor 0), 45, 46, 48 and 49 the fans, 69 to 72 the Ethernet MAC addresses
// (invalid while all zero), 83 to 86 the dropped packets of ports 1 to 4 (84 to 86 hidden below
// two, three or four ports). Main thread.

#include "property_models/ProcessorStatusRecordModel.h"

class SelvinProcessorStatusPropertyModel : public ProcessorStatusRecordModel
{
    Q_OBJECT

public:
    SelvinProcessorStatusPropertyModel(RecordSource record, QObject *parent, HardwareRead read = {},
                                       OvertempSource overtemp = {});

    Flags flags(int property) const override;
    void announceAll() override;
    void announceLiveValues() override;
    Hardware::FanHealth fanFaults() const override { return fanFaultsOf(Fans); }

protected:
    QVariant familyValue(const ProcessorStatus &status, int property) const override;

private:
    static constexpr int Fans = 2;
    static constexpr int Ports = 4;
};
