/*
 * Builds the set of simulated blocks and places each on the board at the BAR, offset and size its
 * own class declares. Most blocks stand alone; those that must work together are built first as
 * shared objects and then handed to each other or attached in more than one role, as a register
 * block, a push source or a DMA decoder. The capture blocks, the Ethernet pipeline, the
 * transceivers and the HDMI board are attached by functions of their own.
 */
#include "hardware_simulation/blocks/StandardBlocks.h"

#include "hardware_simulation/Board.h"
#include "hardware_simulation/blocks/ComponentWindow.h"
#include "hardware_simulation/blocks/EthernetComponent.h"
#include "hardware_simulation/blocks/HdmiBoard.h"
#include "hardware_simulation/blocks/HdmiGatedInput.h"
#include "hardware_simulation/blocks/HdmiReceiver.h"
#include "hardware_simulation/blocks/HistogramBlocks.h"
#include "hardware_simulation/blocks/IdentWindow.h"
#include "hardware_simulation/blocks/Lut3dDecoder.h"
#include "hardware_simulation/blocks/MdioMaster.h"
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"
#include "hardware_simulation/blocks/RasterReaderBlock.h"
#include "hardware_simulation/blocks/SchedulerControl.h"
#include "hardware_simulation/blocks/SchedulerTable.h"
#include "hardware_simulation/blocks/SdiRateAdapter.h"
#include "hardware_simulation/blocks/SdiRxSpi.h"
#include "hardware_simulation/blocks/SidController.h"
#include "hardware_simulation/blocks/ThumbnailSelectBlock.h"
#include "hardware_simulation/blocks/TimingCoordinatorBlock.h"
#include "hardware_simulation/blocks/Transceiver.h"
#include "hardware_simulation/blocks/VideoScalerBlock.h"
#include "hardware_simulation/blocks/VideoSwitchBlock.h"

#include <memory>

namespace Simulation {

namespace {

// The blocks that feed the push slots (preview, thumbnails, histograms) and the 3D LUT.
void attachCaptureBlocks(Board &board)
{
    // One object takes both roles: the host's write reaches it as a register block, and the
    // picture it then sends leaves through the push slot. Two separate objects would leave the
    // written one without its slot.
    auto raster = std::make_shared<RasterReaderBlock>();
    board.attach(RasterReaderBlock::Bar, RasterReaderBlock::Offset, RasterReaderBlock::Bytes, raster);
    board.setPushSource(RasterReaderBlock::Slot, raster);
    // The selector reads the thumbnail size from the store of BAR 0, where the host's writes to
    // the thumbnailers land. It keeps a reference to that store, which must therefore outlive it.
    auto thumbnails = std::make_shared<ThumbnailSelectBlock>(board.registers(0));
    board.attach(ThumbnailSelectBlock::Bar, ThumbnailSelectBlock::Offset, ThumbnailSelectBlock::Bytes, thumbnails);
    board.setPushSource(ThumbnailSelectBlock::Slot, thumbnails);
    auto generator = std::make_shared<HistogramGeneratorBlock>();
    board.attach(HistogramGeneratorBlock::Bar, HistogramGeneratorBlock::Offset, HistogramGeneratorBlock::Bytes,
                 generator);
    // The arm block is given the same generator that is attached above, so both work on one
    // object; only the arm block is set as a push source.
    auto arm = std::make_shared<HistogramArmBlock>(generator);
    board.attach(HistogramArmBlock::Bar, HistogramArmBlock::Offset, HistogramArmBlock::Bytes, arm);
    board.setPushSource(HistogramArmBlock::Slot, arm);
    board.dma().attach(Lut3dDecoder::Base, Lut3dDecoder::Bytes, std::make_shared<Lut3dDecoder>());
}

} // namespace

void attachStandardBlocks(Board &board)
{
    board.attach(IdentWindow::Bar, IdentWindow::Offset, IdentWindow::Bytes, std::make_shared<IdentWindow>());
    // Shared between the DMA space, where the decoder is attached for the descriptor tables, and
    // the scheduler's control block, which tells it of each announcement. It has to exist before
    // the control block, which takes it in its constructor and cannot be given another later.
    auto descriptors = std::make_shared<PanelDescriptorDecoder>();
    board.dma().attach(PanelDescriptorDecoder::Base, PanelDescriptorDecoder::Bytes, descriptors);
    board.attach(SchedulerControl::Bar, SchedulerControl::Offset, SchedulerControl::Bytes,
                 std::make_shared<SchedulerControl>(descriptors));
    board.attach(SchedulerTable::Bar, SchedulerTable::Offset, SchedulerTable::Bytes,
                 std::make_shared<SchedulerTable>());
    board.attach(SidController::Bar, SidController::Offset, SidController::Bytes, std::make_shared<SidController>());
    // The image region lies in the DMA space, apart from the controller's registers, and its
    // decoder has no link to the controller: announced deliveries and logged transfers are counted
    // independently.
    board.dma().attach(SidController::ImageBase, SidController::ImageBytes, std::make_shared<SidImageDecoder>());
    auto receiver = std::make_shared<HdmiReceiver>();
    auto hdmiBoard = std::make_shared<HdmiBoard>();
    // The receiver and the board attached below share this one HdmiBoard object.
    receiver->connectBoard(hdmiBoard);
    board.attach(HdmiReceiver::Bar, HdmiReceiver::Offset, HdmiReceiver::Bytes, receiver);
    attachHdmiBoard(board, hdmiBoard);
    board.attach(HdmiGatedInput::Bar, HdmiGatedInput::Offset, HdmiGatedInput::Bytes,
                 std::make_shared<HdmiGatedInput>());
    board.attach(SdiRateAdapter::Bar, SdiRateAdapter::Offset, SdiRateAdapter::Bytes,
                 std::make_shared<SdiRateAdapter>());
    board.attach(SdiRxSpi::Bar, SdiRxSpi::Offset, SdiRxSpi::Bytes, std::make_shared<SdiRxSpi>());
    // Takes the register store of its own BAR, since it keeps its registers there and not in a
    // store of its own.
    board.attach(TimingCoordinatorBlock::Bar, TimingCoordinatorBlock::Offset, TimingCoordinatorBlock::Bytes,
                 std::make_shared<TimingCoordinatorBlock>(board.registers(TimingCoordinatorBlock::Bar)));
    board.attach(VideoScalerBlock::Bar, VideoScalerBlock::Offset, VideoScalerBlock::Bytes,
                 std::make_shared<VideoScalerBlock>());
    board.attach(VideoSwitchBlock::Bar, VideoSwitchBlock::Offset, VideoSwitchBlock::Bytes,
                 std::make_shared<VideoSwitchBlock>());
    // Three separate masters of the same class, one for each offset, so no master object is shared
    // between the windows.
    board.attach(MdioMaster::Bar, MdioMaster::CopperOffset, MdioMaster::Bytes, std::make_shared<MdioMaster>());
    board.attach(MdioMaster::Bar, MdioMaster::FiberOffset, MdioMaster::Bytes, std::make_shared<MdioMaster>());
    board.attach(MdioMaster::Bar, MdioMaster::SwitchOffset, MdioMaster::Bytes, std::make_shared<MdioMaster>());
    board.attach(ComponentWindow::Bar, ComponentWindow::Offset, ComponentWindow::Bytes,
                 std::make_shared<ComponentWindow>());
    attachCaptureBlocks(board);
    attachEthernetPipeline(board);
    attachTransceivers(board);
}

} // namespace Simulation
