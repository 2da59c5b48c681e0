#pragma once
// The processor status of the Nerin family (Varro, Orlen): the main and HDMI microcontrollers,
// twelve temperature sensors, three fans, one Ethernet I/O card of two kinds and the engine's
// timings. Its own properties: 5 main FPGA version, 7 and 8 the microcontrollers, 11, 14 and 15
// MAC addresses, 28, 29, 32 and 34 to 42 temperatures (sensors 5, 6, 2 and 7 to 15), 45 to 50
// the fans, 51 to 53 board and CPU, 64 to 66 and 68 the card, 69 to 76 its MAC addresses,
// 89 to 93 buffer flip delay and frame times. The card's kind hides what it lacks: kind 1 its
// temperatures 37 to 42, the PHY firmware 68 and the frame times 91 to 93; kind 0 the MAC
// addresses 73 to 76; no card the temperatures 37 to 42 as well. Main thread.

#include "property_models/ProcessorStatusRecordModel.h"

class NerinProcessorStatusPropertyModel : public ProcessorStatusRecordModel
{
    Q_OBJECT

public:
    NerinProcessorStatusPropertyModel(RecordSource record, QObject *parent, HardwareRead read = {},
                                      OvertempSource overtemp = {});

    Flags flags(int property) const override;
    void announceAll() override;
    void announceLiveValues() override;
    Hardware::FanHealth fanFaults() const override { return fanFaultsOf(Fans); }

protected:
    QVariant familyValue(const ProcessorStatus &status, int property) const override;

private:
    static constexpr int Fans = 3;
};
