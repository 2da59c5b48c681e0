// Golden frames of every packet class, written from the protocol's tables: each row is a packet
// with its field values and the bytes of its frame. Writing must give the bytes; reading the
// bytes and writing again must give them back.

#include "processor_comms/CalvioPackets.h"
#include "processor_comms/ConnectionPackets.h"
#include "processor_comms/FileTransferPackets.h"
#include "processor_comms/FixtureLibraryPackets.h"
#include "processor_comms/MessagePackets.h"
#include "processor_comms/MirelPackets.h"
#include "processor_comms/PacketFactory.h"
#include "processor_comms/PacketFraming.h"
#include "processor_comms/PacketNames.h"
#include "processor_comms/PanelPackets.h"
#include "processor_comms/ProjectPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/StatusPackets.h"
#include "processor_comms/SystemPackets.h"
#include "processor_comms/VideoPackets.h"

#include "comm/MessagePacket.h"
#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <set>

namespace {

using testing_support::bytes;
using testing_support::hexBytes;

// Checks the wire format from both ends, with tables that carry the expected bytes. The make
// helpers turn a packet class and a filling function into a factory stored in a table row; the
// parameterised tests run it, write the packet with packetToByteArray and read the payload back
// with packetFromPayload. Two more tables hold payloads that must be refused and payloads that are
// too short yet accepted. The other tests hold the factory, the names and the direct frame writers
// against the packets. The registry of packet types outlives a test, so the test that registers a
// type of its own removes it again.
template<class Packet> std::function<std::unique_ptr<ProcessorCommsPacket>()> make(std::function<void(Packet &)> fill)
{
    // The filling function is captured by value because the returned factory is stored in a table
    // and runs long after make has returned. Each call builds a fresh packet, so no test sees
    // fields that another one changed.
    return [fill]() {
        auto packet = std::make_unique<Packet>();
        fill(*packet);
        return std::unique_ptr<ProcessorCommsPacket>(std::move(packet));
    };
}

// A row made this way pins the default field values: changing an initialiser in the packet class
// changes the frame and fails the row, even though the row itself names no field.
template<class Packet> std::function<std::unique_ptr<ProcessorCommsPacket>()> makeEmpty()
{
    return make<Packet>([](Packet &) {});
}

// Rows are filled by position, so the order of these fields is part of the table's syntax. A new
// field belongs at the end with a default, as rawTail has, or each existing row needs editing.
struct GoldenRow
{
    // Becomes part of the GoogleTest test name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char *name;
    // A factory rather than a packet, because ValuesIn copies the rows and a packet owned by a
    // unique_ptr cannot be copied. Several tests call it, and each gets its own packet.
    std::function<std::unique_ptr<ProcessorCommsPacket>()> packet;
    // Hex text with remarks from # to the end of the line. Adjacent literals are joined into one
    // string, so a literal that ends in a remark needs its \n, or the remark would swallow the
    // bytes of the next literal.
    const char *frame;
    QByteArray rawTail = {}; // raw bytes after the frame's hex text
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const GoldenRow &c, std::ostream *os)
{
    *os << c.name;
}

// The 4112 bytes of a histogram record, bins then trailer, each byte telling its offset apart.
HistogramDataPtr patternedHistogram()
{
    // The sum is cut to eight bits. Since 7 is odd, i * 7 runs through 256 different values before
    // it repeats, and i / 256 shifts each further block by one: offset 0 gives 0, offset 256 gives
    // 1793, kept as 1, and offset 4096, the first trailer byte, gives 28688, kept as 16. A record
    // copied from the wrong offset therefore shows.
    auto histogram = std::make_shared<HistogramData>();
    for (size_t i = 0; i < HistogramData::Size; ++i)
        histogram->bytes[i] = uint8_t(i * 7 + i / 256);
    return histogram;
}

QByteArray histogramBytes(const HistogramData &histogram)
{
    // This constructor copies the bytes, which the callers need: some pass a record whose last
    // owner is a temporary that is gone at the end of their statement.
    return QByteArray(reinterpret_cast<const char *>(histogram.bytes.data()), int(HistogramData::Size));
}

// Declared before PackB, which is built from it; constants in one source file are initialised in
// the order they stand. Its sixteen bytes all differ, so a swapped byte within the 4-2-2-8
// grouping of a UUID shows in the frame.
const QUuid PairingId("{00112233-4455-6677-8899-aabbccddeeff}");
// UTC keeps the expected bytes independent of the time zone of the machine. The five milliseconds
// prove that fractions of a second travel: 12 hours are 43200000 ms, and 43200005 is 0x02932e05.
const QDateTime Noon(QDate(2026, 12, 17), QTime(12, 0, 0, 5), Qt::UTC);
// The frames show it as 02010000 01, which the rows call pack 2.1 issue B: the issue counts from
// zero, so 1 is B.
const FixturePackId PackB(PairingId, 0x02010000, 1);
// The three parts have different values because their order differs by place: product, family,
// manufacturer here; manufacturer, family, product in the panel packets (032c 02 05); family,
// manufacturer, product in the tagged form of the fixture library (02 032c 05).
const FixTemplateKey PanelKeyA(0x05, 0x02, 0x032c); // product, family, manufacturer

// Panels 0 and 9 of ten.
Bitvector panelsZeroAndNine()
{
    // Ten bits take two bytes on the wire, filled from the least significant bit: bit 0 gives 01
    // in the first byte, and bit 9 is bit 1 of the second byte, giving 02.
    Bitvector bits(10);
    bits.set(0);
    bits.set(9);
    return bits;
}

// A frame is four bytes of magic, two of type, two of payload length, then the payload, most
// significant byte first. ConnectRequest has 1 + 4 + 2 = 7 payload bytes. A packet class that the
// factory creates needs a row here, since a test below compares the two sets, and the count in
// that test has to follow.
const GoldenRow goldenRows[] = {
    {"ConnectRequest", make<ConnectRequestPacket>([](auto &p) {
         p.systemOnly = true;
         p.passwordDigest = QByteArray("\xAB\xCD", 2);
     }),
     "23052511 0001 0007 # magic, type 1, length 7\n"
     "01 # systemOnly\n"
     "00000002 abcd # password digest\n"},
    {"ConnectResponseConnected", make<ConnectResponsePacket>([](auto &p) {
         // The length before a text counts bytes, not characters: five UTF-16 characters give
         // 0000000a, and the payload is 1 + 4 + 10 = 15 bytes, 0x0f. A null text is written as the
         // length ffffffff with nothing behind it, which differs from an empty one.
         p.result = 3;
         p.text = QStringLiteral("a.zvb");
     }),
     "23052511 0002 000f\n"
     "03 # result 3: a project is open\n"
     "0000000a 0061 002e 007a 0076 0062 # file name\n"},
    {"ConnectResponseNoProject", make<ConnectResponsePacket>([](auto &p) {
         // With result 4 the hardware error code takes the place of the text. The text is set all
         // the same, to show that it leaves no trace in the frame: the payload is 1 + 4 = 5 bytes.
         p.result = 4;
         p.hardwareErrorCode = 0x01020304;
         p.text = QStringLiteral("not sent");
     }),
     "23052511 0002 0005\n"
     "04 # result 4: no project\n"
     "01020304 # hardware error code, no text\n"},
    {"ConnectResponseRefused", makeEmpty<ConnectResponsePacket>(),
     "23052511 0002 0005\n"
     "00 # result 0\n"
     "ffffffff # null text\n"},
    {"Disconnect", makeEmpty<DisconnectPacket>(), "23052511 0003 0000"},
    {"HeartbeatRequest", makeEmpty<HeartbeatRequestPacket>(), "23052511 000f 0000"},
    {"HeartbeatResponse", makeEmpty<HeartbeatResponsePacket>(), "23052511 0010 0000"},
    {"RemoteId", make<RemoteIdPacket>([](auto &p) { p.pairingId = PairingId; }),
     "23052511 00cd 0010\n"
     "00112233 4455 6677 8899aabbccddeeff # pairing id\n"},
    {"HeartbeatCommsId", makeEmpty<HeartbeatCommsIdPacket>(), "23052511 00d5 0000"},
    {"SetProcessorAuth", make<SetProcessorAuthPacket>([](auto &p) { p.passwordDigest = "k"; }),
     "23052511 008b 0005 00000001 6b"},
    {"CheckAuthRequestWithoutDigest", makeEmpty<CheckAuthRequestPacket>(), "23052511 0095 0004 ffffffff"},
    {"CheckAuthResponse", make<CheckAuthResponsePacket>([](auto &p) { p.matches = true; }), "23052511 0096 0001 01"},
    {"RemoteTakeControlRequest", make<RemoteTakeControlRequestPacket>([](auto &p) { p.reason = 2; }),
     "23052511 009c 0001 02"},
    {"RemoteTakeControlResponse", make<RemoteTakeControlResponsePacket>([](auto &p) { p.declined = true; }),
     "23052511 009d 0001 01"},
    {"CancelRemoteTakeControl", makeEmpty<CancelRemoteTakeControlPacket>(), "23052511 009e 0000"},
    {"FileHeader", make<FileHeaderPacket>([](auto &p) {
         // The file name is UTF-16 and the extra data plain bytes, so one character takes two
         // bytes in the first and one in the second. The payload is 1 + 6 + 4 + 6 = 17 bytes,
         // 0x11.
         p.fileType = 5;
         p.fileName = QStringLiteral("p");
         p.fileSize = 2049;
         p.extraData = "id";
     }),
     "23052511 0004 0011\n"
     "05 # file type\n"
     "00000002 0070 # file name\n"
     "00000801 # size\n"
     "00000002 6964 # extra data\n"},
    {"FileChunk", make<FileChunkPacket>([](auto &p) {
         // The largest index that the two-byte field holds. The size that follows has two bytes as
         // well, unlike the four-byte lengths of other byte arrays, which limits what a single
         // chunk can carry.
         p.chunkIndex = 0xFFFF;
         p.data = "abc";
     }),
     "23052511 0005 0007\n"
     "ffff # chunk index\n"
     "0003 # chunk size\n"
     "616263 # data\n"},
    {"FileChunkEmpty", make<FileChunkPacket>([](auto &p) { p.chunkIndex = 7; }),
     "23052511 0005 0004 0007 0000 # 12 bytes in all"},
    {"CancelFileTransfer", makeEmpty<CancelFileTransferPacket>(), "23052511 0006 0000"},
    {"FilePending", makeEmpty<FilePendingPacket>(), "23052511 00cb 0000"},
    {"StatusExportDataRequest", makeEmpty<StatusExportDataRequestPacket>(), "23052511 00d1 0000"},
    {"RestoreFactorySettings", makeEmpty<RestoreFactorySettingsPacket>(), "23052511 0009 0000"},
    {"RestoreFactorySettingsResponse", make<RestoreFactorySettingsResponsePacket>([](auto &p) { p.result = 1; }),
     "23052511 000d 0001 01"},
    {"FormatInternalStorage", makeEmpty<FormatInternalStoragePacket>(), "23052511 000a 0000"},
    {"FormatInternalStorageResponse", make<FormatInternalStorageResponsePacket>([](auto &p) { p.result = 0xFE; }),
     "23052511 000e 0001 fe"},
    {"Shutdown", makeEmpty<ShutdownPacket>(), "23052511 000c 0000"},
    {"Reboot", makeEmpty<RebootPacket>(), "23052511 0011 0000"},
    {"RebootPassword", make<RebootPasswordPacket>([](auto &p) { p.passwordDigest = "r"; }),
     "23052511 00c8 0005 00000001 72"},
    {"ShutdownPassword", make<ShutdownPasswordPacket>([](auto &p) { p.passwordDigest = "s"; }),
     "23052511 00c9 0005 00000001 73"},
    {"RebootShutdownResponse", make<RebootShutdownResponsePacket>([](auto &p) {
         p.result = 2;
         p.action = 1;
     }),
     "23052511 00c7 0002 02 # accepted\n 01 # shutdown\n"},
    {"CancelReboot", makeEmpty<CancelRebootPacket>(), "23052511 0012 0000"},
    {"CancelShutdown", makeEmpty<CancelShutdownPacket>(), "23052511 0013 0000"},
    {"FailoverRequest", makeEmpty<FailoverRequestPacket>(), "23052511 00ca 0000"},
    {"AlertMessage", make<AlertMessagePacket>([](auto &p) {
         p.title = QStringLiteral("T");
         p.text = QStringLiteral("x");
     }),
     "23052511 0008 000c 00000002 0054 # title\n 00000002 0078 # text\n"},
    {"PromptMessage", make<PromptMessagePacket>([](auto &p) { p.title = QStringLiteral("Q"); }),
     "23052511 00c3 000a 00000002 0051 # title\n ffffffff # null text\n"},
    {"PromptMessageResponse", make<PromptMessageResponsePacket>([](auto &p) { p.answer = 2; }),
     "23052511 00c4 0004 00000002 # Cancel"},
    {"Notification", make<NotificationPacket>([](auto &p) {
         // The id goes out as sixteen raw bytes without a length. The negative value is there to
         // pin two's complement in four bytes: 16 + 6 + 4 = 26 payload bytes, 0x1a.
         p.notificationId = PairingId;
         p.text = QStringLiteral("n");
         p.value = -2;
     }),
     "23052511 00c5 001a\n"
     "00112233 4455 6677 8899aabbccddeeff # id\n"
     "00000002 006e # text\n"
     "fffffffe # value -2\n"},
    {"LogMessage", make<LogMessagePacket>([](auto &p) {
         // A time stamp takes 13 bytes: eight for the Julian day, four for the milliseconds of the
         // day and one for the kind of time. With four bytes of priority and six of text the
         // payload has 23, 0x17.
         p.priority = 130;
         p.time = Noon;
         p.text = QStringLiteral("L");
     }),
     "23052511 008c 0017\n"
     "00000082 # priority 130\n"
     "00000000 00258ed0 # julian day 2461392\n"
     "02932e05 # milliseconds of the day 43200005\n"
     "01 # UTC\n"
     "00000002 004c # text\n"},
    {"LogSyncStart", make<LogSyncPacket>([](auto &p) {
         p.phase = 1;
         p.count = 3;
     }),
     "23052511 00d2 0005 01 00000003"},
    {"TestNotificationEventRequest", make<TestNotificationEventRequestPacket>([](auto &p) {
         p.smtpServer = QStringLiteral("s");
         p.emailAddress = QStringLiteral("e");
     }),
     "23052511 00df 000c 00000002 0073 00000002 0065"},
    {"TestNotificationResponse", make<TestNotificationResponsePacket>([](auto &p) {
         p.smtpServer = QStringLiteral("s");
         p.result = true;
     }),
     "23052511 00e1 000b 00000002 0073 ffffffff 01"},
    {"CommMessage", make<CommMessagePacket>([](auto &p) {
         p.messageId = PairingId;
         // The length of the whole message, not of this piece, so 300 beside a piece of three
         // bytes is a valid combination. The length of the piece is written separately.
         p.totalLength = 300;
         p.data = "xyz";
     }),
     "23052511 008d 001b\n"
     "00112233 4455 6677 8899aabbccddeeff # message id\n"
     "0000012c # total length\n"
     "00000003 # piece length\n"
     "78797a # piece\n"},
    {"DateTimeRequest", makeEmpty<DateTimeRequestPacket>(), "23052511 00d7 0000"},
    {"DateTime", make<DateTimePacket>([](auto &p) { p.dateTime = Noon; }),
     "23052511 0097 000d 0000000000258ed0 02932e05 01"},
    {"ProcessorStatusRequest", makeEmpty<ProcessorStatusRequestPacket>(), "23052511 0098 0000"},
    {"ProcessorStatusResponse", make<ProcessorStatusResponsePacket>([](auto &p) {
         // The frame carries the sender's clock, so a fixed clock is needed for fixed bytes. The
         // member is static: the assignment reaches all status packets in the process, not just
         // this one.
         ProcessorStatusResponsePacket::clock = [] { return uint64_t(0x10); };
         p.status.productType = 3;
         // The serial number has a one-byte length and one byte per character, 01 53, unlike the
         // four-byte lengths and UTF-16 of ordinary texts.
         p.status.setSerialNumber(QStringLiteral("S"));
     }),
     "23052511 0099 003c 0000 00000004 00000000 00 # boot loader, firmware version, build revision\n"
     "6464 0000000000000010 00000000 0153 # boot source and reason, sender clock, DIP switches, serial\n"
     "000000000000000000000000 00000000000000000000000000000000 00 # addresses, storage, reserved\n"
     "03 03 00 00 # family 3 (none), product type, port count, overtemp: no family part"},
    {"ProcessorAttributesRequest", makeEmpty<ProcessorAtrributesRequestPacket>(), "23052511 00d3 0000"},
    {"ProcessorAttributesResponse",
     make<ProcessorAtrributesResponsePacket>([](auto &p) { p.attributes = QStringLiteral("(a=1)"); }),
     "23052511 00d4 000e 0000000a 0028 0061 003d 0031 0029"},
    {"SessionDataRequest", makeEmpty<SessionDataRequestPacket>(), "23052511 00dd 0000"},
    {"SessionDataInfo", make<SessionDataInfoPacket>([](auto &p) { p.sessionDataId = PairingId; }),
     "23052511 00dc 0010 00112233 4455 6677 8899aabbccddeeff"},
    {"RemoteIo", make<RemoteIoPacket>([](auto &p) { p.success = true; }), "23052511 00cc 0001 01"},
    {"FanStatus", make<FanStatusPacket>([](auto &p) {
         // Setting one flag of the pair and leaving the other at its default gives 00 01, so
         // exchanging the two in the writer would show.
         p.flag2 = true;
         p.value1 = 0x1234;
         p.value2 = 0xFFFF;
     }),
     "23052511 00a8 0006 00 01 1234 ffff"},
    {"NewProject", make<NewProjectPacket>([](auto &p) {
         // Two of the structures carry their own two-byte element tag, 00ac for the project data
         // and 00cd for the canvas capacity nested in it. The fields of the outer one go on after
         // the nested one ends, for 39 payload bytes in all, 0x27.
         p.data.processorModel = 3;
         p.data.filePath = QStringLiteral("a");
         p.data.canvasCapacity.resolution = QSize(1920, 1080);
         p.data.canvasCapacity.customResolution = true;
         // The rate travels as an eight-byte double, 4049000000000000 for 50.0, followed by a byte
         // for the fractional flag.
         p.data.canvasCapacity.frameRate = FrameRate(50.0, false);
         p.data.lowLatency = true;
         p.data.hdr = true;
         p.data.redundantNetworkLoops = 2;
         p.data.failoverDefaultState = 1;
     }),
     "23052511 0080 0027\n"
     "00ac # new project data element\n"
     "03 # processor model\n"
     "00000002 0061 # project name\n"
     "00cd 00000780 00000438 01 # canvas capacity element: 1920 x 1080, chosen\n"
     "4049000000000000 00 # 50 Hz, not fractional\n"
     "00 # no ultra low latency\n"
     "01 00 00 01 # the four bools\n"
     "00000002 # redundant network loops\n"
     "01 # failover default state\n"},
    {"OpenProject", make<OpenProjectPacket>([](auto &p) { p.name = QStringLiteral("p"); }),
     "23052511 0081 0006 00000002 0070"},
    {"ProjectOpened", make<ProjectOpenedPacket>([](auto &p) { p.fileName = QStringLiteral("a.zvb"); }),
     "23052511 0082 000f 00 # open\n 0000000a 0061 002e 007a 0076 0062 # file name\n"},
    {"ProjectOpenedCreateFailed", make<ProjectOpenedPacket>([](auto &p) { p.result = 2; }),
     "23052511 0082 0005 02 ffffffff"},
    {"ProjectRequestForTheOpenProject", makeEmpty<ProjectRequestPacket>(), "23052511 0083 0004 ffffffff"},
    {"ProjectSynced", makeEmpty<ProjectSyncedPacket>(), "23052511 0084 0000"},
    {"SaveProjectAs", make<SaveProjectAsPacket>([](auto &p) { p.name = QStringLiteral("b"); }),
     "23052511 0085 0006 00000002 0062"},
    {"ProjectSaved", make<ProjectSavedPacket>([](auto &p) {
         // The result is left unset on purpose: its default is 2, which the frame shows as saved.
         p.name = QStringLiteral("b");
         p.databaseId = PairingId;
     }),
     "23052511 0086 0017\n"
     "02 # saved\n"
     "00000002 0062 # name\n"
     "00112233 4455 6677 8899aabbccddeeff # database id\n"},
    {"ProjectSavedNameExists", make<ProjectSavedPacket>([](auto &p) {
         // A null id still takes its sixteen bytes, so the length stays at 0x17 as in the row
         // above. Readers cannot tell a missing id by the length of the payload.
         p.result = 0;
         p.name = QStringLiteral("b");
     }),
     "23052511 0086 0017 00 00000002 0062 00000000 0000 0000 0000000000000000 # null id"},
    {"ProjectClosed", makeEmpty<ProjectClosedPacket>(), "23052511 0087 0000"},
    {"ProjectClosedAck", makeEmpty<ProjectClosedAckPacket>(), "23052511 009a 0000"},
    {"ProjectImported", make<ProjectImportedPacket>([](auto &p) { p.fileName = QStringLiteral("c.zvb"); }),
     "23052511 0088 000f 0000000a 0063 002e 007a 0076 0062 # file name\n 02 # stored\n"},
    {"ProjectImportedDefault", makeEmpty<ProjectImportedPacket>(), "23052511 0088 0005 ffffffff 02"},
    {"DeleteProjects", make<DeleteProjectsPacket>([](auto &p) {
         // A string list has the tag 0007 and a count before its strings: 2 + 4 + 6 + 6 = 18
         // bytes, 0x12.
         p.names = QStringList{QStringLiteral("a"), QStringLiteral("b")};
     }),
     "23052511 008e 0012 0007 00000002 # string list of two\n 00000002 0061 00000002 0062\n"},
    {"ProjectLibraryRequest", makeEmpty<ProjectLibraryRequestPacket>(), "23052511 00d8 0000"},
    {"ProjectLibrarySent", makeEmpty<ProjectLibrarySentPacket>(), "23052511 00d9 0000"},
    {"ProcessorFirmwareLibraryRequest", makeEmpty<ProcessorFirmwareLibraryRequestPacket>(), "23052511 00da 0000"},
    {"ProcessorFirmwareLibrarySent", makeEmpty<ProcessorFirmwareLibrarySentPacket>(), "23052511 00db 0000"},
    {"SharedItemModelResetEmpty", make<SharedItemModelEditPacket>([](auto &p) {
         p.modelId = 1;
         p.kind = SharedItemModelEditPacket::ModelReset;
     }),
     "23052511 0094 0006 01 # model\n 02 # reset\n 00000000 # no rows\n"},
    {"SharedItemModelRowsInserted", make<SharedItemModelEditPacket>([](auto &p) {
         p.modelId = 3;
         p.firstRow = 4;
         // From the outside in, the braces are the rows, one row, its cells, and the pairs of role
         // and value in a cell. This is one row of two columns, the first cell holding role 0 and
         // the second no role at all. The empty cell is still written, as tag and zero count, so
         // that columns keep their places.
         p.rows = {{{{0, QStringLiteral("n")}}, {}}};
     }),
     "23052511 0094 0029\n"
     "03 00 # model 3, rows inserted\n"
     "00000004 # first row\n"
     "00000001 # one row\n"
     "00000002 # of two columns\n"
     "0008 00000001 00000000 # a cell of one role, role 0\n"
     "0000000a 00 00000002 006e # QVariant QString \"n\"\n"
     "0008 00000000 # an empty cell\n"},
    {"SharedItemModelRowsRemoved", make<SharedItemModelEditPacket>([](auto &p) {
         p.modelId = 3;
         p.kind = SharedItemModelEditPacket::RowsRemoved;
         p.firstRow = 2;
         // A removal sends a count where the other kinds send rows, so its payload has a fixed
         // size of 1 + 1 + 4 + 4 = 10 bytes.
         p.removedCount = 5;
     }),
     "23052511 0094 000a 03 01 00000002 # first row\n 00000005 # rows removed\n"},
    {"SharedItemModelOtherKind", make<SharedItemModelEditPacket>([](auto &p) {
         p.modelId = 3;
         p.kind = 3;
         // Set to show that it is not sent: with a kind the packet has no form for, the payload
         // ends after the model and the kind.
         p.firstRow = 9;
     }),
     "23052511 0094 0002 03 03 # nothing after the kind"},
    {"ProcessorPropertiesRequest", makeEmpty<ProcessorPropertiesRequestPacket>(), "23052511 00d6 0000"},
    {"ProcessorProperties", make<ProcessorPropertiesPacket>([](auto &p) {
         // Four fields differ from their defaults; the remaining bytes of the frame pin the
         // defaults themselves, such as the static address and the auto-load delay. The port
         // follows in an element of its own, 0025 01 92bc, where 0x92bc is 37564.
         p.properties.userName = QStringLiteral("U");
         p.properties.syslogEnabled = true;
         p.properties.syslogAddress = 0x0A000001;
         p.properties.commsPort = 37564;
     }),
     "23052511 008a 002a\n"
     "00000002 0055 # user name\n"
     "00 c0a80032 ffffff00 00000000 # static 192.168.0.50/24, no gateway\n"
     "84 01 0a000001 # log level 132, syslog to 10.0.0.1\n"
     "01 0000000a # auto-load after 10 s\n"
     "00 00000000 01 00 # keyboard, resolution, watchdog, no password\n"
     "0025 01 92bc # optional element: port 37564\n"},
    {"FirmwareImported", make<FirmwareImportedPacket>([](auto &p) { p.result = 2; }), "23052511 0007 0001 02"},
    {"FirmwareReload", make<FirmwareReloadPacket>([](auto &p) { p.name = QStringLiteral("f"); }),
     "23052511 0092 0006 00000002 0066"},
    {"DeleteProcessorFirmware",
     make<DeleteProcessorFirmwarePacket>([](auto &p) { p.names = QStringList{QStringLiteral("f")}; }),
     "23052511 0093 000c 0007 00000001 00000002 0066"},
    {"VideoThumbnailNullImage", make<VideoThumbnailPacket>([](auto &p) {
         // The input index counts from zero, so index 1 is HDMI 2. With no image set, the length
         // of the JPEG is written as zero and nothing follows it.
         p.key = {VideoInputKey::Hdmi, 1};
     }),
     "23052511 0089 0009 00000006 01 # HDMI 2\n 00000000 # no JPEG\n"},
    {"VideoThumbnailDefault", makeEmpty<VideoThumbnailPacket>(), "23052511 0089 0009 00000000 ff 00000000"},
    {"HistogramData", make<HistogramDataPacket>([](auto &p) {
         // The payload is the five bytes of the key and the record of 4112, together 4117 or
         // 0x1015. The record goes in as the raw tail of the row instead of as hex text.
         p.key = {VideoInputKey::Sdi, 0};
         p.histogram = patternedHistogram();
     }),
     "23052511 009b 1015 00000002 00 # SDI A, then 4096 + 16 raw bytes\n", histogramBytes(*patternedHistogram())},
    {"ReloadPanelFirmware", make<ReloadPanelFirmwarePacket>([](auto &p) { p.panels = panelsZeroAndNine(); }),
     "23052511 008f 0008 0018 0000000a # bit set of ten bits\n 01 02 # bits 0 and 9\n"},
    {"SetPanelParameters", make<SetPanelParametersPacket>([](auto &p) {
         // The ids form a set, so the repeated 5 is sent once and the ids leave in ascending
         // order, 3 before 5, whatever the order given here. That makes the payload 4 + 16 + 4 + 6
         // + 4 + 2 = 36 bytes, 0x24.
         p.panelIds = {5, 3, 5};
         p.writes = {{PID(0x10, 2), "ab"}};
     }),
     "23052511 0090 0024\n"
     "00000002 0000000000000003 0000000000000005 # two panels, the repeat counted once\n"
     "00000001 # one write\n"
     "0084 0010 0002 # parameter 0x10, instance 2\n"
     "00000002 6162 # value\n"},
    {"SetPanelParametersEmpty", makeEmpty<SetPanelParametersPacket>(),
     "23052511 0090 0008 00000000 # no panels\n 00000000 # no writes\n"},
    {"SetPanelParameters2", make<SetPanelParametersPacket2>([](auto &p) {
         // The panels go out in ascending order, so 7 is filled first to show that the order of
         // insertion does not matter. Panel 2 has no writes but is still sent, with a count of
         // zero.
         p.panelWrites[7] = {{PID(1, 0), "x"}};
         p.panelWrites[2] = {};
     }),
     "23052511 00a7 0027 00000002 # two panels\n"
     "0000000000000002 00000000 # panel 2, no writes\n"
     "0000000000000007 00000001 0084 0001 0000 00000001 78 # panel 7, one write\n"},
    {"ResetPanels", make<ResetPanelsPacket>([](auto &p) { p.panelIds = {9}; }),
     "23052511 00a0 000c 00000001 0000000000000009"},
    {"ConfigureRootNodeByBitSet", make<ConfigureRootNodePacket>([](auto &p) {
         p.byBitSet = true;
         p.panels = Bitvector(3);
         // Three bits fit in one byte, and bit 2 gives 04. The size in bits, 3, is sent before it,
         // since the byte alone would not tell how many bits are meant.
         p.panels.set(2);
         p.panelIds = {1}; // not sent with the bit set form
         p.configurationData = "not sent";
     }),
     "23052511 00a2 0008 01 # by bit set\n 0018 00000003 04 # panel 2; nothing follows\n"},
    {"ConfigureRootNodeById", make<ConfigureRootNodePacket>([](auto &p) {
         p.panelIds = {4};
         p.configurationData = QByteArray("\x01\x02\x03", 3);
     }),
     "23052511 00a2 0014 00 # by id\n 00000001 0000000000000004 # panel 4\n 00000003 010203 # configuration\n"},
    {"SetPanelFirmwareRequest", make<SetPanelFirmwareRequestPacket>([](auto &p) {
         // The firmware version goes out least significant byte first, 04030201, while the counts
         // and most other numbers in these frames start with the most significant byte. A peer
         // expects exactly this mixture.
         p.keys = {PanelKeyA};
         p.firmwareVersion = 0x01020304;
     }),
     "23052511 00a4 000c 00000001 032c0205 # key: manufacturer, family, product\n"
     "04030201 # version 0x01020304, least significant byte first\n"},
    {"SetPanelFirmwareResponse", make<SetPanelFirmwareResponsePacket>([](auto &p) {
         // Entries leave in the order of their keys, with the manufacturer compared first: 0x0f
         // precedes 0x10 although it is added second here. The versions again start with their
         // least significant byte.
         p.firmwareVersions[FixTemplateKey(1, 2, 0x10)] = 0xaabbccdd;
         p.firmwareVersions[FixTemplateKey(0, 0, 0x0f)] = 1;
     }),
     "23052511 00a5 0014 00000002\n"
     "000f0000 01000000 # the key of the lower manufacturer first\n"
     "00100201 ddccbbaa\n"},
    {"PanelFirmwareVersions", make<PanelFirmwareVersionsPacket>([](auto &p) {
         // The versions are given as 2, 1 and leave as 1, 2, so their order on the wire does not
         // depend on the order of insertion. The further version follows the list without a count
         // of its own.
         p.entries[FixTemplateKey(3, 4, 0x0100)] = {{2, 1}, 7};
     }),
     "23052511 00a6 0018 00000001 01000403 # one key\n"
     "00000002 01000000 02000000 # versions 1 and 2\n"
     "07000000 # further version\n"},
    {"FixtureLibDeletePacks", make<FixtureLibDeletePacksPacket>([](auto &p) {
         p.mode = 2;
         p.deleteIds = {PackB};
     }),
     "23052511 00aa 0021 00000002 # mode\n"
     "0006 00000001 # pack id list of one\n"
     "0097 00112233445566778899aabbccddeeff 02010000 01 # pack 2.1 issue B\n"},
    {"FixtureLibReorderPacks", make<FixtureLibReorderPacksPacket>([](auto &p) {
         p.oldIdx = 1;
         p.newIdx = 4;
         p.count = 2;
     }),
     "23052511 00ac 000c 00000001 00000004 00000002"},
    {"FixtureLibRestoreDefs", makeEmpty<FixtureLibRestoreDefsPacket>(), "23052511 00ad 0000"},
    {"FixtureLibSetPref", make<FixtureLibSetPrefPacket>([](auto &p) {
         p.version = PackB;
         // The same key twice, to show that it is sent once, with a count of one.
         p.keys = {PanelKeyA, PanelKeyA};
     }),
     "23052511 00ae 0023 0097 00112233445566778899aabbccddeeff 02010000 01 # version\n"
     "0009 00000001 # key set of one\n"
     "0095 02 032c 05 # family, manufacturer, product\n"},
    {"FixtureLibSetPrefDefault", makeEmpty<FixtureLibSetPrefPacket>(),
     "23052511 00ae 001d 0097 00000000000000000000000000000000 ffffffff ff # default identity\n"
     "0009 00000000\n"},
    {"FixtureLibPackOrder", make<FixtureLibPackOrderPacket>([](auto &p) {
         // Here the order is the content: the packs leave in the order given and are not sorted,
         // and the default identity is written like any other.
         p.order = {PackB, FixturePackId()};
     }),
     "23052511 00b0 0034 0006 00000002\n"
     "0097 00112233445566778899aabbccddeeff 02010000 01\n"
     "0097 00000000000000000000000000000000 ffffffff ff\n"},
    {"FixtureLibExportPackDefault", makeEmpty<FixtureLibExportPackPacket>(),
     "23052511 00e0 0017 0097 00000000000000000000000000000000 ffffffff ff"},
    {"FixtureLibOpProgressDefault", makeEmpty<FixtureLibOpProgressPacket>(),
     "23052511 00af 000a 00 01 # operation 0, failed\n 00000000 00000000\n"},
    {"FixtureLibOpProgressRunning", make<FixtureLibOpProgressPacket>([](auto &p) {
         p.operation = 3;
         // Running is written as 00, while a packet left at its defaults says 01, failed. A sender
         // that forgets the phase thus reports a failure.
         p.phase = FixtureLibOpProgressPacket::Running;
         p.progress = 50;
         p.secondProgress = 100;
     }),
     "23052511 00af 000a 03 00 00000032 00000064"},
    {"FixtureLibOpInfo", make<FixtureLibOpInfoPacket>([](auto &p) {
         p.operation = QStringLiteral("a");
         p.information = QStringLiteral("b");
     }),
     "23052511 00de 000c 00000002 0061 00000002 0062"},
    {"FixtureLibAddPackReplyDefault", makeEmpty<FixtureLibAddPackReplyPacket>(),
     "23052511 00c6 001c ffffffff # null name\n 01 # valid\n"
     "0097 00000000000000000000000000000000 ffffffff ff\n"},
    {"FixtureLibAddPackReply", make<FixtureLibAddPackReplyPacket>([](auto &p) {
         p.fileName = QStringLiteral("x");
         p.packId = PackB;
     }),
     "23052511 00c6 001e 00000002 0078 01 0097 00112233445566778899aabbccddeeff 02010000 01"},
    {"FixtureLibPackPrefs", make<FixtureLibPackPrefsPacket>([](auto &p) { p.preferences[PanelKeyA] = PackB; }),
     "23052511 00b1 0023 0008 00000001 # map of one\n"
     "0095 02 032c 05 0097 00112233445566778899aabbccddeeff 02010000 01\n"},
    {"MirelRedrawDefault", makeEmpty<MirelRedrawPacket>(),
     "23052511 00b5 0026 bff0000000000000 bff0000000000000 # -1.0f twice, the stream widens floats\n"
     "ffffffff ffffffff ffffffff 00 01 # -1, -1, -1, false, true\n"
     "bff0000000000000 # -1.0\n"},
    {"MirelRedraw", make<MirelRedrawPacket>([](auto &p) {
         // Coordinates pass through a float and are then widened to a double. 0.1 loses digits on
         // the way, 3fb99999a0000000, while 2.5 fits a float exactly and stays 4004000000000000.
         p.cursorPoint = QPointF(0.1, 2.5);
         p.red = 1;
         p.green = 2;
         p.blue = 3;
         p.bandActive = true;
         // The default is true, so false has to be set here for this row to differ from the
         // default row in both booleans.
         p.cursorHidden = false;
         p.cursorPitch = 0.5;
     }),
     "23052511 00b5 0026 3fb99999a0000000 4004000000000000 # 0.1f, 2.5f widened to doubles\n"
     "00000001 00000002 00000003 01 00 3fe0000000000000\n"},
    {"MirelSeamAdjustmentDefault", makeEmpty<MirelSeamAdjustmentPacket>(), "23052511 00b6 0006 00000000 000e"},
    {"MirelModuleAdjustmentDefault", makeEmpty<MirelModuleAdjustmentPacket>(),
     "23052511 00b7 0012 00000000 0000000e 00000000 00000000 0000"},
    {"MirelModuleAdjustment", make<MirelModuleAdjustmentPacket>([](auto &p) {
         p.value = -2;
         p.adjustmentType = 3;
         p.red = 4;
         p.green = 5;
         // The last field has two bytes where the four before it have four each: 4 * 4 + 2 = 18
         // payload bytes, 0x12.
         p.blue = 6;
     }),
     "23052511 00b7 0012 fffffffe 00000003 00000004 00000005 0006"},
    {"MirelFinaliseAdjustment", make<MirelFinaliseAdjustmentPacket>([](auto &p) { p.flag = true; }),
     "23052511 00b8 0001 01"},
    {"MirelResetAdjustmentDefault", makeEmpty<MirelResetAdjustmentPacket>(),
     "23052511 00b9 0010 0000000e 00000000 00000000 00000000"},
    {"MirelReset", makeEmpty<MirelResetPacket>(), "23052511 00ba 0001 00"},
    {"MirelInterrupt", make<MirelInterruptPacket>([](auto &p) { p.flag = true; }), "23052511 00bb 0001 01"},
    {"MirelCopyRequest", makeEmpty<MirelCopyRequestPacket>(), "23052511 00bc 0000"},
    {"MirelCopyData", make<MirelCopyDataPacket>([](auto &p) { p.data = QByteArray("\x01\x02\x03", 3); }),
     "23052511 00bd 0007 00000003 010203"},
    {"CalvioProfileRemove", make<CalvioProfileRemovePacket>([](auto &p) { p.profileId = 0x1234; }),
     "23052511 00ce 0004 00001234"},
    {"CalvioProfileUpload", make<CalvioProfileUploadPacket>([](auto &p) {
         p.profileId = 7;
         // Sixteen bits fill two bytes exactly. Bit 15 is the highest bit of the second byte,
         // which gives 01 80.
         p.panels = Bitvector(16);
         p.panels.set(0);
         p.panels.set(15);
     }),
     "23052511 00cf 000c 00000007 0018 00000010 01 80 # panels 0 and 15\n"},
    {"CalvioProfileAddResponse", make<CalvioProfileAddResponsePacket>([](auto &p) { p.added = true; }),
     "23052511 00d0 0001 01"},
};

class GoldenFrameTest : public ::testing::TestWithParam<GoldenRow>
{ };

TEST_P(GoldenFrameTest, WritesTheFrameAndReadsItBack)
{
    const GoldenRow &row = GetParam();
    // The rows without a raw tail add an empty array here, so the sum is the whole frame in either
    // case.
    const QByteArray expected = hexBytes(row.frame) + row.rawTail;
    const std::unique_ptr<ProcessorCommsPacket> packet = row.packet();
    EXPECT_BYTES(packetToByteArray(*packet), expected);

    // The casts to uchar stop sign extension where char is signed: the byte cd of type 205 would
    // otherwise turn the result into -51.
    const int type = (uchar(expected[4]) << 8) | uchar(expected[5]);
    // The payload starts at byte 8, behind magic, type and length. packetFromPayload sees neither
    // the magic nor the length field, so those are covered by the comparison of written bytes
    // above.
    const std::unique_ptr<ProcessorCommsPacket> read = packetFromPayload(type, expected.mid(8));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), packet->type());
    // The type number alone would not reveal a wrong class registered under the right number.
    // typeid on the dereferenced pointers compares the classes the objects really have.
    EXPECT_EQ(typeid(*read), typeid(*packet));
    // Writing the packet that was read compares its fields indirectly: a field that was read
    // wrongly, or not at all, normally gives other bytes than the row.
    const QByteArray again = packetToByteArray(*read);
    if (packet->type() == ConnectResponsePacket::PacketType && uchar(expected[8]) == 4)
        EXPECT_BYTES(again, expected); // the text, not sent with result 4, is not read either
    else
        EXPECT_BYTES(again, expected);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, GoldenFrameTest, ::testing::ValuesIn(goldenRows),
                         [](const ::testing::TestParamInfo<GoldenRow> &info) { return std::string(info.param.name); });

TEST(PacketCatalogueTest, FactoryCreatesEveryCataloguedTypeAndNothingElse)
{
    for (const GoldenRow &row : goldenRows) {
        // The number comes from the packet, not from the frame text, so this checks that the
        // factory and the class agree on it.
        const int type = row.packet()->type();
        const std::unique_ptr<ProcessorCommsPacket> created = createPacket(type);
        ASSERT_TRUE(created) << row.name;
        EXPECT_EQ(created->type(), type);
    }
    // Numbers without a packet class, among them 11 and 190, which do have a name in the names
    // test below. A name does not imply that a packet can be created.
    for (int reserved : {0, 11, 20, 127, 145, 159, 190, 192, 226, 300, -1})
        EXPECT_FALSE(createPacket(reserved)) << reserved;
}

TEST(PacketCatalogueTest, EveryTypeTheFactoryCreatesHasAGoldenFrame)
{
    // A set, because several rows may show the same type, such as the connect responses; only
    // distinct numbers count.
    std::set<int> golden;
    for (const GoldenRow &row : goldenRows)
        golden.insert(row.packet()->type());
    std::set<int> created;
    // The type field has two bytes, so this range covers each number a frame can carry.
    for (int type = 0; type <= 0xFFFF; ++type) {
        if (createPacket(type))
            created.insert(type);
    }
    created.erase(4000); // registered by the replacement test below when it runs first
    EXPECT_EQ(created, golden);
    // Comparing the sets does not notice a class that has lost both its registration and its row;
    // the fixed count does. It has to be changed along with the catalogue.
    EXPECT_EQ(golden.size(), 102u);
}

TEST(PacketCatalogueTest, PanelAndMirelPayloadsReadAsTheirPeersMeanThem)
{
    // A panel listed twice: the list read last replaces the first.
    const auto twice = packetFromPayload(167,
                                         hexBytes("00000002 0000000000000007 00000001 0084 0001 0000 00000001 78\n"
                                                  "0000000000000007 00000000 # panel 7 again, no writes\n"));
    ASSERT_TRUE(twice);
    // The cast is unchecked, so it is right only as long as the number passed above, 167, belongs
    // to this class. The other casts in these tests depend on their numbers in the same way.
    const auto &perPanel = static_cast<const SetPanelParametersPacket2 &>(*twice).panelWrites;
    ASSERT_EQ(perPanel.size(), 1u);
    EXPECT_TRUE(perPanel.at(7).empty());

    const auto keyTwice = packetFromPayload(
        174, hexBytes("0097 00000000000000000000000000000000 ffffffff ff 0009 00000002 0095 02032c05 0095 02032c05"));
    ASSERT_TRUE(keyTwice);
    // The payload announces two keys and holds the same one twice. Reading takes both off the
    // stream and ends with a set of one instead of refusing the packet.
    EXPECT_EQ(static_cast<const FixtureLibSetPrefPacket &>(*keyTwice).keys, std::set<FixTemplateKey>{PanelKeyA});

    MirelRedrawPacket redraw;
    redraw.cursorPoint = QPointF(0.1, 0.0);
    const QByteArray frame = packetToByteArray(redraw);
    const auto read = packetFromPayload(181, frame.mid(8));
    ASSERT_TRUE(read);
    const double x = static_cast<const MirelRedrawPacket &>(*read).cursorPoint.x();
    // Comparing with the float value proves that the loss of digits is part of the format: 0.1f
    // widened to a double is about 0.1000000015. A change to full doubles would fail here.
    EXPECT_NE(x, 0.1);
    EXPECT_EQ(x, double(0.1f));

    // An empty payload keeps the defaults.
    const auto empty = packetFromPayload(185, QByteArray());
    ASSERT_TRUE(empty);
    EXPECT_EQ(static_cast<const MirelResetAdjustmentPacket &>(*empty).adjustmentType, 14);
    // Packing puts the parts in another order than the constructor takes them, so going there and
    // back must return the same key.
    EXPECT_EQ(PanelPacketForms::unpackKey(PanelPacketForms::packKey(PanelKeyA)), PanelKeyA);
}

// The two creators make packets of different types, 3 and 17, so the number tells which of them
// ran. Neither has the type 4000 it is registered under: the registry does not tie a creator to
// its number.
TEST(PacketCatalogueTest, SecondRegistrationReplacesTheFirst)
{
    registerPacketType(4000, [] { return std::unique_ptr<ProcessorCommsPacket>(new DisconnectPacket); });
    EXPECT_EQ(createPacket(4000)->type(), 3);
    registerPacketType(4000, [] { return std::unique_ptr<ProcessorCommsPacket>(new RebootPacket); });
    EXPECT_EQ(createPacket(4000)->type(), 17);
    // Registering a null creator takes the type out again. Without it the registry would keep 4000
    // for the tests that follow.
    registerPacketType(4000, nullptr);
    EXPECT_FALSE(createPacket(4000));
}

// Names and packet classes do not cover the same numbers. 11 and 190 have a name but no class,
// while 204 and 209 belong to packets in the golden rows and are still called Unknown. Adding a
// class therefore does not give its type a name.
TEST(PacketCatalogueTest, NamesOfIds)
{
    const std::pair<unsigned, const char *> names[] = {
        {0, "INVALID"},
        {1, "CONNECT_REQUEST"},
        {11, "BEACON"},
        {19, "CANCEL_SHUTDOWN"},
        {20, "Unknown"},
        {127, "Unknown"},
        {128, "NEW_PROJECT"},
        {141, "COMM_MESSAGE"},
        {190, "MIREL_PASTE_REQUEST"},
        {192, "Unknown"},
        {194, "OBSOLETE_VIDEO_FRAME_RESPONSE"},
        {203, "PENDING_FILE_TRANSFER"},
        {204, "Unknown"},
        {209, "Unknown"},
        {211, "PROCESSOR_ATTRIBUTES_REQUEST"},
        {225, "TEST_NOTIFICATION_EVENT_RESPONSE"},
        {226, "Unknown"},
        {300, "Unknown"},
    };
    for (const auto &[type, name] : names)
        EXPECT_STREQ(packetName(type), name) << type;
}

TEST(PacketCatalogueTest, LogClassesAndPacketsAllowedDuringAFileTransfer)
{
    // The conditional binds more loosely than == and ||, so the three comparisons together choose
    // between 3 and 2. Class 3 is for file chunks (5) and the two heartbeats (15 and 16).
    for (unsigned type = 0; type < 300; ++type)
        EXPECT_EQ(packetLogClass(type), type == 5 || type == 15 || type == 16 ? 3 : 2) << type;

    EXPECT_TRUE(allowedDuringFileTransfer(HeartbeatRequestPacket()));
    EXPECT_TRUE(allowedDuringFileTransfer(HeartbeatResponsePacket()));
    EXPECT_TRUE(allowedDuringFileTransfer(LogMessagePacket()));
    EXPECT_TRUE(allowedDuringFileTransfer(FanStatusPacket()));
    EXPECT_TRUE(allowedDuringFileTransfer(RemoteIoPacket()));
    // The header that would start another file is among the packets held back, as are a disconnect
    // and an alert; heartbeats and log lines pass.
    EXPECT_FALSE(allowedDuringFileTransfer(FileHeaderPacket()));
    EXPECT_FALSE(allowedDuringFileTransfer(DisconnectPacket()));
    EXPECT_FALSE(allowedDuringFileTransfer(AlertMessagePacket()));
}

// The same frame is encoded in two places, once by this packet and once by Comm::MessagePacket,
// and a receiver has a single format to read. A change to one encoder has to be made in the other
// too.
TEST(PacketCatalogueTest, ReplicationFramesAreTheSameBytesAsTheConduitsFrames)
{
    CommMessagePacket packet;
    packet.messageId = PairingId;
    packet.totalLength = 5000;
    const QByteArray block(1024, 'q');
    // fromRawData does not copy, so block has to outlive the packet. The piece has 1024 bytes of a
    // message of 5000, so both encoders must keep the two lengths apart.
    packet.data = QByteArray::fromRawData(block.constData(), block.size());
    EXPECT_BYTES(packetToByteArray(packet), Comm::MessagePacket::frame(PairingId, 5000, block.constData(), 1024));
}

// appendFileChunkFrame encodes a chunk without building a packet, so the layout of the chunk
// exists twice and this test holds the two together.
TEST(PacketCatalogueTest, FileChunkFramesWrittenDirectlyAreTheSameBytesAsThePackets)
{
    // The largest chunk a frame can carry: the payload length has two bytes, at most 65535, and
    // index and size take four of them. The loop below gives each byte its value before it is
    // read.
    QByteArray data(65531, Qt::Uninitialized);
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 13);
    QByteArray frames;
    QByteArray expected;
    const struct
    {
        uint16_t index;
        int size;
    } chunks[] = {{0, 0}, {1, 1}, {0xFFFF, 1024}, {5, 65531}};
    for (const auto &chunk : chunks) {
        ASSERT_TRUE(appendFileChunkFrame(frames, chunk.index, data.constData(), uint16_t(chunk.size)));
        FileChunkPacket packet;
        packet.chunkIndex = chunk.index;
        packet.data = data.left(chunk.size);
        expected += packetToByteArray(packet);
    }
    EXPECT_BYTES(frames, expected);
    // Four bytes of fields leave room for 65531 data bytes in one frame.
    EXPECT_FALSE(appendFileChunkFrame(frames, 0, data.constData(), 65532));
    // A refused chunk leaves the buffer as it was, without half a frame or a header at its end.
    EXPECT_EQ(frames.size(), expected.size());
}

// The frames a batch writer puts behind each other are each the packet's own frame; one that does
// not fit (a payload over the limit, a chunk that throws) leaves the batch as it was and the next
// frame follows on in step.
TEST(PacketCatalogueTest, BatchedFramesAreTheSameBytesAsEachPacketsFrame)
{
    testing_support::LogCapture log;
    LogSyncPacket start;
    start.phase = 1;
    start.count = 2;
    LogMessagePacket line;
    line.priority = 134;
    line.time = QDateTime(QDate(2026, 3, 1), QTime(12, 30, 15, 250));
    line.text = QStringLiteral("Panel network port 3 link up at 1 Gbit/s");
    AlertMessagePacket tooLong;
    // 35000 characters make 70000 bytes, and with the two length fields 70008, above the 65535
    // that the length field of a frame can state.
    tooLong.text = QString(35000, QLatin1Char('a'));
    FileChunkPacket throws;
    // 70000 does not fit the two-byte size field of a chunk, so the packet fails while it is being
    // written, not at the check of the finished payload.
    throws.data = QByteArray(70000, 'c');
    LogSyncPacket end;
    end.phase = 2;
    end.count = 2;

    PacketFrameWriter writer;
    QByteArray expected;
    for (const ProcessorCommsPacket *packet :
         std::initializer_list<const ProcessorCommsPacket *>{&start, &line, &tooLong, &line, &throws, &end}) {
        const QByteArray frame = packetToByteArray(*packet);
        // packetToByteArray reports a refusal as an empty array, so the writer must return false
        // for exactly those packets. Adding the empty array leaves the expected bytes unchanged.
        EXPECT_EQ(writer.append(*packet), !frame.isEmpty()) << packetName(unsigned(packet->type()));
        expected += frame;
    }
    EXPECT_BYTES(writer.frames(), expected);
    EXPECT_EQ(writer.size(), expected.size());
    // Refused once when writing the batch and once for the expected frame.
    EXPECT_EQ(log.lines().size(), 2u) << log.text();

    // Clearing makes the writer ready for a new batch; the frame appended next must stand at the
    // start, with nothing of the old batch before it.
    writer.clear();
    EXPECT_EQ(writer.size(), 0);
    ASSERT_TRUE(writer.append(end));
    EXPECT_BYTES(writer.frames(), packetToByteArray(end));
}

// Log lines encoded without a packet are the packets' frames, for every kind of time stamp and
// text, the too long one refused as the packet is.
TEST(PacketCatalogueTest, LogLinesWrittenDirectlyAreTheSameBytesAsThePackets)
{
    testing_support::LogCapture log;
    const QDate date(2026, 3, 1);
    const QTime noon(12, 30, 15, 250);
    const struct
    {
        const char *what;
        QDateTime time;
        QString text;
    } cases[] = {
        {"local time", QDateTime(date, noon), QStringLiteral("Panel network port 3 link up")},
        {"now", QDateTime::currentDateTime(), QStringLiteral("Ünïcode ☃ text")},
        {"UTC", QDateTime(date, noon, Qt::UTC), QStringLiteral("utc")},
        {"midnight", QDateTime(date, QTime(0, 0)), QString()},
        {"null time stamp", QDateTime(), QStringLiteral("")},
        {"date without a time", QDateTime(date, QTime()), QStringLiteral("x")},
        {"offset from UTC", QDateTime(date, noon, Qt::OffsetFromUTC, 3600), QStringLiteral("offset")},
        {"too long", QDateTime(date, noon), QString(40000, QLatin1Char('a'))},
    };
    for (const auto &c : cases) {
        LogMessagePacket packet;
        packet.priority = 134;
        packet.time = c.time;
        packet.text = c.text;
        const QByteArray expected = packetToByteArray(packet);
        PacketFrameWriter writer;
        ASSERT_TRUE(writer.append(packet) == !expected.isEmpty()) << c.what;
        EXPECT_EQ(writer.appendLogLine(134, c.time, c.text), !expected.isEmpty()) << c.what;
        // The writer holds the frame twice, once through the packet and once encoded directly. For
        // the text that is too long both calls are refused and both sides are empty.
        EXPECT_BYTES(writer.frames(), expected + expected) << c.what;
    }
}

TEST(PacketCatalogueTest, PayloadsAboveTheFrameLimitAreRefusedWithOneLogLine)
{
    testing_support::LogCapture log;
    AlertMessagePacket fits;
    fits.text = QString(32763 - 4, QLatin1Char('a')); // 4 + 65518 ... + title 4 = 65530 bytes
    // Eight bytes of header, four for the null title, four for the length of the text and two for
    // each of the 32759 characters: 8 + 4 + 4 + 65518 = 65534.
    EXPECT_EQ(packetToByteArray(fits).size(), 8 + 4 + 4 + 2 * fits.text.size());

    AlertMessagePacket tooLong;
    tooLong.text = QString(35000, QLatin1Char('a')); // 70,008 payload bytes
    EXPECT_TRUE(packetToByteArray(tooLong).isEmpty());
    // A refusal is reported once and names the packet type, so the log tells which packet was
    // dropped.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("ALERT_MESSAGE")) << log.text();

    FileChunkPacket chunk;
    chunk.data = QByteArray(70000, 'c'); // does not fit its own size field
    EXPECT_TRUE(packetToByteArray(chunk).isEmpty());

    AlertMessagePacket atLimit;
    atLimit.title = QString(32765, QLatin1Char('t')); // 4 + 65530 + 4 = 65538: just over
    EXPECT_TRUE(packetToByteArray(atLimit).isEmpty());
    // 4 + 65526 + 4 = 65534. Texts grow by two bytes a character, so one more would give 65536,
    // which a two-byte length cannot state; this is the longest title that can be sent.
    atLimit.title = QString(32763, QLatin1Char('t')); // exactly 65534 bytes
    EXPECT_EQ(packetToByteArray(atLimit).size(), 8 + 65534);
}

// A payload that must be refused, given without the eight header bytes, together with the decimal
// type under which it is read.
struct MalformedPayload
{
    const char *name;
    int type;
    const char *payload;
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const MalformedPayload &c, std::ostream *os)
{
    *os << c.name;
}

// Payloads a peer may send that must not become packets: counts and sizes beyond the payload,
// corrupt values, tags that a short payload leaves out, records whose own checks refuse them.
const MalformedPayload malformedPayloads[] = {
    {"ChunkSizeBeyondPayload", 5, "0000 ffff 616263 # size 65535, three bytes"},
    {"ChunkSizeOneTooMany", 5, "0000 0004 616263"},
    {"CommPieceBeyondPayload", 141, "00112233445566778899aabbccddeeff 00000010 ffffffff 00"},
    {"HugeStringLength", 8, "7ffffffe 0041"},
    {"HugeByteArrayLength", 139, "40000000 00"},
    {"OddStringLength", 8, "00000003 414243"},
    {"NewProjectWrongTag", 128, "00ad 03 00000000"},
    {"ItemModelRowCountBeyondPayload", 148, "01 02 7fffffff 00000000"},
    {"ItemModelColumnCountBeyondPayload", 148, "01 00 00000000 00000001 00010000 0008 00000000"},
    {"ThumbnailLengthBeyondPayload", 137, "00000006 00 00000100 ffd8ffe0"},
    {"HistogramRecordCutShort", 155, "00000002 00 0102030405"},
    {"PanelCountBeyondPayload", 144, "7fffffff 00000000"},
    {"ParameterWriteCountBeyondPayload", 144, "00000000 00100000 0084 0001 0000"},
    {"PerPanelCountBeyondPayload", 167, "00000002 0000000000000001 00000000"},
    {"PanelIdCutShort", 162, "00 00000001 00000000 # half an id"},
    {"BitSetBeyondPayload", 143, "0018 ffffffff 00"},
    {"FirmwareVersionCountBeyondPayload", 166, "00000001 01000403 0000ffff 00000000"},
    {"DeleteListCountBeyondPayload", 170, "00000000 0006 00010000 0097"},
    {"PreferenceWrongPackIdTag", 174, "0096 00000000000000000000000000000000 ffffffff ff 0009 00000000"},
    {"CalvioUploadWithoutBitSet", 207, "00000001"},
    {"PropertiesWithoutPortElement", 138,
     "00000000 00 00000000 00000000 00000000 84 00 00000000 01 0000000a 00 00000000 01 00"},
};

// Gives each malformed payload a test of its own, so one that is wrongly accepted is reported by
// name and does not hide the rest.
class MalformedPayloadTest : public ::testing::TestWithParam<MalformedPayload>
{ };

TEST_P(MalformedPayloadTest, IsRefused)
{
    // A refusal is a null pointer: an exception leaving packetFromPayload would fail the test too.
    // ChunkSizeOneTooMany shows the narrowest case, a size of 4 with three bytes behind it. Counts
    // such as 7fffffff must be refused as well, though the payload holds nothing like that many
    // items.
    EXPECT_FALSE(packetFromPayload(GetParam().type, hexBytes(GetParam().payload)));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, MalformedPayloadTest, ::testing::ValuesIn(malformedPayloads),
                         [](const ::testing::TestParamInfo<MalformedPayload> &info) {
                             return std::string(info.param.name);
                         });

// The counterpart of MalformedPayload. A payload that simply ends early is accepted and its
// missing fields read as zero, whereas a count or size that promises more than is there gets the
// packet refused.
struct ShortPayload
{
    const char *name;
    int type;
    const char *payload;
    const char *written; // the payload the packet writes: its fields, those left out as zeros
};

// A failure prints the case as its name, not as the row's bytes.
void PrintTo(const ShortPayload &c, std::ostream *os)
{
    *os << c.name;
}

// Payloads shorter than their fields, as an older peer sends them: what lies past the end reads
// as zero numbers and empty strings and arrays, and the packet is handed over.
const ShortPayload shortPayloads[] = {
    {"ConnectResponseResultOnly", 2, "04", "04 00000000"},
    {"ConnectResponseWithoutText", 2, "03", "03 00000000 # an empty text"},
    {"TruncatedConnectResponseCode", 2, "04 0102", "04 00000000"},
    {"TruncatedUuid", 205, "0011223344", "00000000 0000 0000 0000000000000000 # the null UUID"},
    {"ItemModelRemoveCut", 148, "01 01 00000002 0000 # half a count", "01 01 00000002 00000000"},
    {"ModuleAdjustmentCutShort", 183, "00000000 0000000e 0000", "00000000 0000000e 00000000 00000000 0000"},
    {"BytesLeftOverAreIgnored", 2, "04 00000007 ffff", "04 00000007"},
};

class ShortPayloadTest : public ::testing::TestWithParam<ShortPayload>
{ };

TEST_P(ShortPayloadTest, ReadsWithZerosPastTheEnd)
{
    const std::unique_ptr<ProcessorCommsPacket> packet =
        packetFromPayload(GetParam().type, hexBytes(GetParam().payload));
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->type(), GetParam().type);
    // Writing the packet back makes the zeros visible. A number cut in half counts as missing as a
    // whole: 04 0102 comes back as 04 00000000, not with 0102 in the code. Bytes beyond the last
    // field do not come back.
    EXPECT_BYTES(packetToByteArray(*packet).mid(8), hexBytes(GetParam().written));
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShortPayloadTest, ::testing::ValuesIn(shortPayloads),
                         [](const ::testing::TestParamInfo<ShortPayload> &info) {
                             return std::string(info.param.name);
                         });

TEST(PacketCatalogueTest, AConnectResponseHoldingOnlyItsResultIsHandedOver)
{
    // One byte, the result alone. The error code that result 4 calls for is missing and must read
    // as zero, where a stricter reader would drop the packet.
    const std::unique_ptr<ProcessorCommsPacket> packet = packetFromPayload(2, hexBytes("04"));
    ASSERT_TRUE(packet);
    const auto &response = static_cast<const ConnectResponsePacket &>(*packet);
    EXPECT_EQ(response.result, ConnectResponsePacket::NoProjectResult);
    EXPECT_EQ(response.hardwareErrorCode, 0u);
}

// A gradient with a block of colour, so that a decoded JPEG can be compared by region.
QImage thumbnailImage(QImage::Format format)
{
    // Drawn in a 32-bit format and converted at the end, because setPixel takes a colour here but
    // an index into the colour table in an indexed image.
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 32 ? qRgb(x * 4, y * 5, 40) : qRgb(230, 20, 20));
    return image.convertToFormat(format);
}

TEST(VideoPacketsTest, ThumbnailTravelsAsJpegAndDecodesBack)
{
    // Images arrive in different pixel formats, so the encoder is tried with 32-bit, 24-bit and
    // palette images.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8}) {
        VideoThumbnailPacket packet;
        packet.key = {VideoInputKey::Sdi, 2};
        packet.image = thumbnailImage(format);
        const QByteArray frame = packetToByteArray(packet);
        // 17 bytes is the frame of a thumbnail without an image: 8 of header, 5 of key and 4 of
        // length. Anything longer carries JPEG data.
        ASSERT_GT(frame.size(), 17) << format;
        const QByteArray payload = frame.mid(8);
        EXPECT_BYTES(payload.left(5), bytes({0, 0, 0, 2, 2})); // SDI C
        const quint32 length =
            (uchar(payload[5]) << 24) | (uchar(payload[6]) << 16) | (uchar(payload[7]) << 8) | uchar(payload[8]);
        // The JPEG starts at byte 9 of the payload, after four bytes of input type, one of index
        // and four of length, and must fill the rest exactly.
        EXPECT_EQ(length, quint32(payload.size() - 9)) << format;
        EXPECT_BYTES(payload.mid(9, 2), bytes({0xFF, 0xD8})); // a JPEG's start of image

        const std::unique_ptr<ProcessorCommsPacket> read = packetFromPayload(137, payload);
        ASSERT_TRUE(read);
        const auto &thumbnail = static_cast<const VideoThumbnailPacket &>(*read);
        EXPECT_EQ(thumbnail.key, packet.key);
        ASSERT_EQ(thumbnail.image.size(), QSize(64, 48)) << format;
        // The middle of the plain red half, well away from the edge at column 32, where JPEG
        // compression blurs the two halves into each other.
        const QRgb red = thumbnail.image.pixel(48, 24);
        EXPECT_GT(qRed(red), 200) << format;
        EXPECT_LT(qGreen(red), 50) << format;
        // Row 40 was drawn with green 40 * 5 = 200. JPEG does not keep exact values and the
        // indexed format rounds colours first, hence the tolerance of 24.
        EXPECT_NEAR(qGreen(thumbnail.image.pixel(8, 40)), 200, 24) << format;
    }
}

TEST(VideoPacketsTest, ThumbnailBytesThatDoNotDecodeGiveANullImage)
{
    // The stated length of four matches the four bytes that follow, so the payload is well formed
    // and only the decoding fails. The packet is then handed over with its key and a null image,
    // so receivers have to check for one.
    const std::unique_ptr<ProcessorCommsPacket> read =
        packetFromPayload(137, hexBytes("00000006 00 00000004 01020304"));
    ASSERT_TRUE(read);
    EXPECT_TRUE(static_cast<const VideoThumbnailPacket &>(*read).image.isNull());
}

TEST(VideoPacketsTest, ThumbnailTooLargeForAFrameIsNotSent)
{
    testing_support::LogCapture log;
    QImage noise(1024, 1024, QImage::Format_RGB32);
    uint32_t state = 1;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            // Noise hardly compresses, so the JPEG of a 1024 by 1024 image is far above the limit
            // of a frame. The fixed start value gives the same image on each run, the unsigned
            // arithmetic wraps by definition, and the shift drops the low bits, which vary least
            // in such a generator.
            state = state * 1664525u + 1013904223u;
            noise.setPixel(x, y, state >> 8);
        }
    VideoThumbnailPacket packet;
    packet.image = noise;
    EXPECT_TRUE(packetToByteArray(packet).isEmpty());
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("VIDEO_THUMBNAIL")) << log.text();
}

TEST(VideoPacketsTest, HistogramRecordIsCopiedRawAndAPacketWithoutOneReadsAsZeros)
{
    HistogramDataPacket packet;
    packet.key = {VideoInputKey::Hdmi, 0};
    packet.histogram = patternedHistogram();
    const QByteArray frame = packetToByteArray(packet);
    ASSERT_EQ(frame.size(), 8 + 5 + 4096 + 16);
    // The record starts at byte 13, after 8 bytes of header and 5 of key. Bins and trailer are
    // compared separately, so a failure tells which part is wrong.
    EXPECT_BYTES(frame.mid(13, 4096), histogramBytes(*packet.histogram).left(4096));
    EXPECT_BYTES(frame.right(16), histogramBytes(*packet.histogram).right(16));
    const std::unique_ptr<ProcessorCommsPacket> read = packetFromPayload(155, frame.mid(8));
    ASSERT_TRUE(read);
    const auto &histogram = static_cast<const HistogramDataPacket &>(*read);
    ASSERT_TRUE(histogram.histogram);
    // Compares the pointers: the reader must fill a record of its own, and the next line then
    // compares the contents.
    EXPECT_NE(histogram.histogram, packet.histogram); // a new record
    EXPECT_EQ(histogram.histogram->bytes, packet.histogram->bytes);

    // Without a record just the key is written, five bytes of payload. Reading that gives a record
    // of zeros instead of a null pointer. A record that has begun and is cut short is refused
    // instead, as the malformed payloads show.
    HistogramDataPacket withoutRecord;
    withoutRecord.key = {VideoInputKey::Hdmi, 0};
    const QByteArray keyOnly = packetToByteArray(withoutRecord);
    EXPECT_BYTES(keyOnly, hexBytes("23052511 009b 0005 00000006 00"));
    const std::unique_ptr<ProcessorCommsPacket> zeros = packetFromPayload(155, keyOnly.mid(8));
    ASSERT_TRUE(zeros);
    const auto &zeroed = static_cast<const HistogramDataPacket &>(*zeros);
    ASSERT_TRUE(zeroed.histogram);
    EXPECT_EQ(zeroed.histogram->bytes, HistogramData().bytes);
    EXPECT_EQ(zeroed.key, withoutRecord.key);
}

TEST(VideoPacketsTest, HistogramFromABufferOfAnotherSizeIsAllZero)
{
    const QByteArray pushed = histogramBytes(*patternedHistogram());
    EXPECT_EQ(HistogramData::fromBuffer(pushed.constData(), HistogramData::Size)->bytes, patternedHistogram()->bytes);
    // One byte short is enough for zeros throughout: a buffer of the wrong size is not copied in
    // part.
    EXPECT_EQ(HistogramData::fromBuffer(pushed.constData(), HistogramData::Size - 1)->bytes, HistogramData().bytes);
}

TEST(PacketCatalogueTest, ItemModelEditReadsItsRowsAndCells)
{
    // Each value is a QVariant as QDataStream writes it: four bytes of type, a null flag, then the
    // value. Type 2 is an int and type 1 a bool, so the values take four bytes and one.
    const std::unique_ptr<ProcessorCommsPacket> read =
        packetFromPayload(148,
                          hexBytes("07 02 00000002 # reset to two rows\n"
                                   "00000000 # an empty row\n"
                                   "00000001 0008 00000002 00000000 00000002 00 00000005 # role 0: int 5\n"
                                   "00000100 00000001 00 01 # role 256: bool true\n"));
    ASSERT_TRUE(read);
    const auto &edit = static_cast<const SharedItemModelEditPacket &>(*read);
    EXPECT_EQ(edit.modelId, 7);
    EXPECT_EQ(edit.kind, SharedItemModelEditPacket::ModelReset);
    ASSERT_EQ(edit.rows.size(), 2u);
    // An empty row must keep its place; dropping it would move the cells of the second row to the
    // first.
    EXPECT_TRUE(edit.rows[0].empty());
    ASSERT_EQ(edit.rows[1].size(), 1u);
    // The pairs are role and value. 256 is written 00000100, which checks that a role takes four
    // bytes.
    const SharedItemModelEditPacket::Cell expected{{0, 5}, {256, true}};
    EXPECT_EQ(edit.rows[1][0], expected);
}

TEST(PacketCatalogueTest, AnEmptyPayloadGivesTheDefaultPacketWithoutReading)
{
    // With no bytes at all nothing is read, so the packet keeps the values of its constructor.
    // This differs from a short payload: the text stays null here, while the payload 03 alone
    // gives an empty text.
    const std::unique_ptr<ProcessorCommsPacket> packet = packetFromPayload(2, QByteArray());
    ASSERT_TRUE(packet);
    const auto &response = static_cast<const ConnectResponsePacket &>(*packet);
    EXPECT_EQ(response.result, 0);
    EXPECT_TRUE(response.text.isNull());

    // The defaults that are not zero.
    const auto saved = packetFromPayload(134, QByteArray());
    EXPECT_EQ(static_cast<const ProjectSavedPacket &>(*saved).result, 2);
    const auto imported = packetFromPayload(136, QByteArray());
    EXPECT_EQ(static_cast<const ProjectImportedPacket &>(*imported).result, 2);
    const auto thumbnail = packetFromPayload(137, QByteArray());
    // The outer parentheses are needed because the preprocessor does not treat braces as grouping
    // and would split the macro argument at the comma.
    EXPECT_EQ(static_cast<const VideoThumbnailPacket &>(*thumbnail).key, (VideoInputKey{0, 255}));
    const auto histogram = packetFromPayload(155, QByteArray());
    EXPECT_EQ(static_cast<const HistogramDataPacket &>(*histogram).key, (VideoInputKey{0, 255}));
}

TEST(PacketCatalogueTest, BytesLeftAfterTheFieldsAreIgnored)
{
    // 01 fills the single field and ffff follows it, as from a peer whose packet has more fields.
    // The surplus must neither refuse the packet nor change the field.
    const std::unique_ptr<ProcessorCommsPacket> packet = packetFromPayload(157, hexBytes("01 ffff"));
    ASSERT_TRUE(packet);
    EXPECT_TRUE(static_cast<const RemoteTakeControlResponsePacket &>(*packet).declined);
}

} // namespace
