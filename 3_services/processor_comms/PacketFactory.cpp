/*
 * Turns numeric type ids into new packet objects. The known classes are held in one process-wide
 * map from id to a creator function, built the first time either public function is called.
 * createPacket looks an id up under a shared lock and runs the creator found there, while
 * registerPacketType changes the map under an exclusive lock. Packet framing relies on this to
 * pick the class that will read a received payload.
 */
#include "processor_comms/PacketFactory.h"

#include "processor_comms/CalvioPackets.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/FixtureLibraryPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"
#include "processor_comms/VideoPackets.h"

#include <map>
#include <mutex>
#include <shared_mutex>

namespace {

// One instantiation per class gives a plain function whose address fits PacketCreator. The class
// needs a default constructor, and the caller owns the result through the base type.
template<class Packet> std::unique_ptr<ProcessorCommsPacket> makePacket()
{
    return std::make_unique<Packet>();
}

// The fold over the comma operator makes one emplace per class, in the order listed. emplace
// leaves an existing entry alone, so if two listed classes shared a PacketType the first would
// stay without any error, whereas registerPacketType lets the last one win.
template<class... Packets> void enterPackets(std::map<int, PacketCreator> &map)
{
    (map.emplace(Packets::PacketType, &makePacket<Packets>), ...);
}

// The map is filled on first use rather than by static initialisers, which the linker drops from
// a static library when nothing else refers to their object file.
struct PacketFactoryMap
{
    // Takes no lock, because it runs while the static in packetFactoryMap is being initialised and
    // other threads wait there until it ends. A class that is neither listed here nor registered
    // later has no entry, so createPacket gives null for its id.
    PacketFactoryMap()
    {
        enterPackets<ConnectRequestPacket, ConnectResponsePacket, DisconnectPacket, HeartbeatRequestPacket,
                     HeartbeatResponsePacket, RemoteIdPacket, HeartbeatCommsIdPacket, SetProcessorAuthPacket,
                     CheckAuthRequestPacket, CheckAuthResponsePacket, RemoteTakeControlRequestPacket,
                     RemoteTakeControlResponsePacket, CancelRemoteTakeControlPacket>(creators);
        enterPackets<FileHeaderPacket, FileChunkPacket, CancelFileTransferPacket, FilePendingPacket,
                     StatusExportDataRequestPacket>(creators);
        enterPackets<RestoreFactorySettingsPacket, RestoreFactorySettingsResponsePacket, FormatInternalStoragePacket,
                     FormatInternalStorageResponsePacket, ShutdownPacket, RebootPacket, RebootPasswordPacket,
                     ShutdownPasswordPacket, RebootShutdownResponsePacket, CancelRebootPacket, CancelShutdownPacket,
                     FailoverRequestPacket>(creators);
        enterPackets<AlertMessagePacket, PromptMessagePacket, PromptMessageResponsePacket, NotificationPacket,
                     LogMessagePacket, LogSyncPacket, TestNotificationEventRequestPacket,
                     TestNotificationResponsePacket, CommMessagePacket>(creators);
        enterPackets<DateTimeRequestPacket, DateTimePacket, ProcessorStatusRequestPacket, ProcessorStatusResponsePacket,
                     ProcessorAtrributesRequestPacket, ProcessorAtrributesResponsePacket, SessionDataRequestPacket,
                     SessionDataInfoPacket, RemoteIoPacket, FanStatusPacket>(creators);
        enterPackets<NewProjectPacket, OpenProjectPacket, ProjectOpenedPacket, ProjectRequestPacket,
                     ProjectSyncedPacket, SaveProjectAsPacket, ProjectSavedPacket, ProjectClosedPacket,
                     ProjectClosedAckPacket, ProjectImportedPacket, DeleteProjectsPacket, ProjectLibraryRequestPacket,
                     ProjectLibrarySentPacket, ProcessorFirmwareLibraryRequestPacket,
                     ProcessorFirmwareLibrarySentPacket, SharedItemModelEditPacket>(creators);
        enterPackets<ProcessorPropertiesRequestPacket, ProcessorPropertiesPacket, FirmwareImportedPacket,
                     FirmwareReloadPacket, DeleteProcessorFirmwarePacket, VideoThumbnailPacket, HistogramDataPacket>(
            creators);
        enterPackets<ReloadPanelFirmwarePacket, SetPanelParametersPacket, SetPanelParametersPacket2, ResetPanelsPacket,
                     ConfigureRootNodePacket, SetPanelFirmwareRequestPacket, SetPanelFirmwareResponsePacket,
                     PanelFirmwareVersionsPacket>(creators);
        enterPackets<FixtureLibDeletePacksPacket, FixtureLibReorderPacksPacket, FixtureLibRestoreDefsPacket,
                     FixtureLibSetPrefPacket, FixtureLibPackOrderPacket, FixtureLibExportPackPacket,
                     FixtureLibOpProgressPacket, FixtureLibOpInfoPacket, FixtureLibAddPackReplyPacket,
                     FixtureLibPackPrefsPacket>(creators);
        enterPackets<MirelRedrawPacket, MirelSeamAdjustmentPacket, MirelModuleAdjustmentPacket,
                     MirelFinaliseAdjustmentPacket, MirelResetAdjustmentPacket, MirelResetPacket, MirelInterruptPacket,
                     MirelCopyRequestPacket, MirelCopyDataPacket, CalvioProfileRemovePacket, CalvioProfileUploadPacket,
                     CalvioProfileAddResponsePacket>(creators);
    }

    // Guards creators once the constructor has finished: shared for lookups, exclusive for
    // changes.
    std::shared_mutex mutex;
    std::map<int, PacketCreator> creators;
};

// A function-local static is initialised exactly once even when several threads arrive together,
// so the first lookup may come from any thread.
PacketFactoryMap &packetFactoryMap()
{
    static PacketFactoryMap map;
    return map;
}

} // namespace

void registerPacketType(int type, PacketCreator creator)
{
    PacketFactoryMap &map = packetFactoryMap();
    std::unique_lock<std::shared_mutex> lock(map.mutex);
    // Assignment through the index adds a missing id or overwrites a present one. A null creator
    // is accepted and switches the id off: after registering null for 5, createPacket(5) returns
    // null.
    map.creators[type] = creator;
}

std::unique_ptr<ProcessorCommsPacket> createPacket(int type)
{
    PacketFactoryMap &map = packetFactoryMap();
    // The lock is held until the creator has returned, which keeps the iterator valid. A packet
    // constructor must therefore not call registerPacketType, which would wait for this same lock
    // for ever.
    std::shared_lock<std::shared_mutex> lock(map.mutex);
    const auto found = map.creators.find(type);
    if (found == map.creators.end() || !found->second)
        return nullptr;
    return found->second();
}
