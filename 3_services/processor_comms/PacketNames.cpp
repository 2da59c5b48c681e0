/*
 * Gives packet type ids their printable names and sorts them into two groupings, one for tracing
 * and one for file transfers. The names are written as a sparse list of pairs, which a constexpr
 * constructor spreads into an array indexed by id, so a lookup is a range check and one read. The
 * two groupings are fixed in code by id number and do not consult the name table, so a change of
 * an id has to be made in each place.
 */
#include "processor_comms/PacketNames.h"

#include "processor_comms/ProcessorCommsPacket.h"

#include <array>

namespace {

// One row of the sparse list; the id becomes the index in PacketNameTable.
struct PacketNameEntry
{
    uint16_t type;
    const char *name;
};

// Ids 20 to 127, 192, 204 and 209 have no name.
constexpr PacketNameEntry packetNameEntries[] = {
    {0, "INVALID"},
    {1, "CONNECT_REQUEST"},
    {2, "CONNECT_RESPONSE"},
    {3, "DISCONNECT"},
    {4, "FILE_HEADER"},
    {5, "FILE_CHUNK"},
    {6, "CANCEL_FILE_TRANSFER"},
    {7, "FIRMWARE_IMPORTED"},
    {8, "ALERT_MESSAGE"},
    {9, "RESTORE_FACTORY_SETTINGS"},
    {10, "FORMAT_INTERNAL_STORAGE"},
    {11, "BEACON"},
    {12, "SHUTDOWN"},
    {13, "RESTORE_FACTORY_SETTINGS_RESPONSE"},
    {14, "FORMAT_INTERNAL_STORAGE_RESPONSE"},
    {15, "HEARTBEAT_REQUEST"},
    {16, "HEARTBEAT_RESPONSE"},
    {17, "REBOOT"},
    {18, "CANCEL_REBOOT"},
    {19, "CANCEL_SHUTDOWN"},
    {128, "NEW_PROJECT"},
    {129, "OPEN_PROJECT"},
    {130, "PROJECT_OPENED"},
    {131, "PROJECT_REQUEST"},
    {132, "PROJECT_SYNCED"},
    {133, "SAVE_PROJECT_AS"},
    {134, "PROJECT_SAVED"},
    {135, "PROJECT_CLOSED"},
    {136, "PROJECT_IMPORTED"},
    {137, "VIDEO_THUMBNAIL"},
    {138, "PROCESSOR_PROPERTIES"},
    {139, "SET_PROCESSOR_AUTH"},
    {140, "LOG_MESSAGE"},
    {141, "COMM_MESSAGE"},
    {142, "DELETE_PROJECTS"},
    {143, "RELOAD_PANEL_FIRMWARE"},
    {144, "SET_PANEL_PARAMETER"},
    {145, "OBSOLETE_VIDEO_DATA"},
    {146, "FIRMWARE_RELOAD"},
    {147, "DELETE_FIRMWARE"},
    {148, "SHARED_ITEM_MODEL_EDIT"},
    {149, "CHECK_AUTH_REQUEST"},
    {150, "CHECK_AUTH_RESPONSE"},
    {151, "DATE_TIME"},
    {152, "PROCESSOR_STATUS_REQUEST"},
    {153, "PROCESSOR_STATUS_RESPONSE"},
    {154, "PROJECT_CLOSED_ACK"},
    {155, "HISTOGRAM_DATA"},
    {156, "REMOTE_TAKE_CONTROL_REQUEST"},
    {157, "REMOTE_TAKE_CONTROL_RESPONSE"},
    {158, "CANCEL_REMOTE_TAKE_CONTROL"},
    {159, "OBSOLETE_CRYPTO_MESSAGE"},
    {160, "RESET_PANELS"},
    {161, "OBSOLETE_GATING"},
    {162, "CONFIGURE_ROOT_NODE"},
    {163, "OBSOLETE_FIXTURE_LIBRARY"},
    {164, "SET_PANEL_FIRMWARE_REQUEST"},
    {165, "SET_PANEL_FIRMWARE_RESPONSE"},
    {166, "PANEL_FIRMWARE_VERSIONS"},
    {167, "SET_PANEL_PARAMETER2"},
    {168, "FAN_STATUS"},
    {169, "OBSOLETE_FIXTURE_LIB_CONTENTS"},
    {170, "FIXTURE_LIB_DELETE_PACKS"},
    {171, "FIXTURE_LIB_DELETE_ALL_PACKS"},
    {172, "FIXTURE_LIB_REORDER_PACKS"},
    {173, "FIXTURE_LIB_RESTORE_DEFS"},
    {174, "FIXTURE_LIB_SET_PACK_PREF"},
    {175, "FIXTURE_LIB_OP_PROGRESS"},
    {176, "FIXTURE_LIB_PACK_ORDER"},
    {177, "FIXTURE_LIB_PACK_PREFS"},
    {178, "OBSOLETE_FIXTURE_LIB_FIX_TEMPLATE"},
    {179, "DELETE_FIXTURE_TEMPLATE"},
    {180, "DELETE_FIXTURE_TEMPLATE_ACK"},
    {181, "MIREL_REDRAW"},
    {182, "MIREL_SEAM_ADJUSTMENT"},
    {183, "MIREL_MODULE_ADJUSTMENT"},
    {184, "MIREL_FINALISE_ADJUSTMENT"},
    {185, "MIREL_RESET_ADJUSTMENT"},
    {186, "MIREL_RESET"},
    {187, "MIREL_INTERRUPT"},
    {188, "MIREL_COPY_REQUEST"},
    {189, "MIREL_COPY_DATA"},
    {190, "MIREL_PASTE_REQUEST"},
    {191, "MIREL_PASTE_RESPONSE"},
    {193, "OBSOLETE_GET_VIDEO_FRAME"},
    {194, "OBSOLETE_VIDEO_FRAME_RESPONSE"},
    {195, "PROMPT_MESSAGE"},
    {196, "PROMPT_MESSAGE_RESPONSE"},
    {197, "NOTIFICATION"},
    {198, "FIXTURE_LIB_ADD_PACK_REPLY"},
    {199, "REBOOT_SHUTDOWN_RESPONSE"},
    {200, "REBOOT_PASSWORD"},
    {201, "SHUTDOWN_PASSWORD"},
    {202, "FAILOVER_REQUEST"},
    {203, "PENDING_FILE_TRANSFER"},
    {205, "REMOTE_ID"},
    {206, "CALVIO_PROFILE_REMOVE"},
    {207, "CALVIO_PROFILE_UPLOAD"},
    {208, "CALVIO_PROFILE_ADD_RESPONSE"},
    {210, "LOG_SYNC"},
    {211, "PROCESSOR_ATTRIBUTES_REQUEST"},
    {212, "PROCESSOR_ATTRIBUTES_RESPONSE"},
    {213, "HEARTBEAT_COMMS_ID"},
    {214, "PROCESSOR_PROPERTIES_REQUEST"},
    {215, "DATE_TIME_REQUEST"},
    {216, "PROJECT_LIBRARY_REQUEST"},
    {217, "PROJECT_LIBRARY_SENT"},
    {218, "PROCESSOR_FIRMWARE_LIBRARY_REQUEST"},
    {219, "PROCESSOR_FIRMWARE_LIBRARY_SENT"},
    {220, "SESSION_DATA_INFO"},
    {221, "SESSION_DATA_REQUEST"},
    {222, "FIXTURE_LIB_OP_INFO"},
    {223, "TEST_NOTIFICATION_EVENT_REQUEST"},
    {224, "FIXTURE_LIB_EXPORT_PACK"},
    {225, "TEST_NOTIFICATION_EVENT_RESPONSE"},
};

// One more than the highest id listed: 225 gives 226 slots. It has to grow with the list, since an
// entry for id 226 would index past the array, which is not allowed in the constant evaluation
// that builds the table.
constexpr unsigned packetNameSlots = 226;

struct PacketNameTable
{
    // The braces set every slot to null first. Ids without an entry, such as 20 or 192, keep that
    // null, and packetName depends on it to recognise them.
    std::array<const char *, packetNameSlots> names{};

    // Rows may stand in any order. If an id were listed twice, the later row would replace the
    // earlier one without an error.
    constexpr PacketNameTable()
    {
        for (const PacketNameEntry &entry : packetNameEntries)
            names[entry.type] = entry.name;
    }
};

// Built at compile time and constant, so names can be looked up during static initialisation and
// from any thread without a lock.
constexpr PacketNameTable packetNameTable;

} // namespace

// The result is never null and points to a string literal, so it can go straight to a %s format
// and needs no freeing.
const char *packetName(unsigned type)
{
    // The range test must come first, as it protects the index behind it. Id 204 passes it but
    // finds a null slot, while 300 fails it; both give "Unknown". A negative int converted to
    // unsigned becomes a huge number and fails it too.
    if (type >= packetNameSlots || !packetNameTable.names[type])
        return "Unknown";
    return packetNameTable.names[type];
}

// A packet is traced when packetDebugLevel is at least its class. Level 2 thus shows ordinary
// packets only, and level 3 adds the frequent ids: file chunks (5) and heartbeats (15 and 16).
int packetLogClass(unsigned type)
{
    return type == 5 || type == 15 || type == 16 ? 3 : 2;
}

bool allowedDuringFileTransfer(const ProcessorCommsPacket &packet)
{
    // Ids not listed fall to false, so a new packet type interrupts a transfer until it is added
    // here. The transfer's own packets, such as file chunk 5, give false as well; this function
    // does not answer for them.
    switch (packet.type()) {
    case 15: // heartbeat request
    case 16: // heartbeat response
    case 137: // video thumbnail
    case 140: // log line
    case 168: // fan status
    case 204: // remote-control result
        return true;
    default:
        return false;
    }
}
