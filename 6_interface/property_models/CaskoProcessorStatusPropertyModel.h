#pragma once
// The processor status of Casko: boot loader, coprocessor (PIC), front panel, main and DSP FPGA
// versions, four temperature sensors, two fans, the DVI, SDI, DMX and Ethernet I/O cards, the
// Ethernet expansion card and up to six output ports. Its own properties: 2 to 6 versions, 11 to
// 13 MAC addresses, 30 to 33 temperatures (sensors 0, 1, 2 and 4), 45, 46, 48 and 49 the fans,
// 54 to 65, 67 and 69 to 72 the I/O cards, 77 to 82 the expansion card (77 whether it is fitted,
// which the platform configuration reads for its number of outputs; hidden while it is not),
// 83 to 88 the dropped packets of ports 1 to 6 (87 and 88 hidden below five or six ports).
// Main thread.

#include "property_models/ProcessorStatusRecordModel.h"

class CaskoProcessorStatusPropertyModel : public ProcessorStatusRecordModel
{
    Q_OBJECT

public:
    CaskoProcessorStatusPropertyModel(RecordSource record, QObject *parent, HardwareRead read = {},
                                      OvertempSource overtemp = {});

    Flags flags(int property) const override;
    void announceAll() override;
    void announceLiveValues() override;
    Hardware::FanHealth fanFaults() const override { return fanFaultsOf(Fans); }

protected:
    QVariant familyValue(const ProcessorStatus &status, int property) const override;

private:
    static constexpr int Fans = 2;
    static constexpr int Ports = 6;
};
