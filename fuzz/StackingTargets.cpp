// Targets of the stacking datagrams: the receiving checks and the tree operations on any bytes,
// and whole datagrams (up to four, split at 0xFF bytes) to a member over a fake segment, which
// must apply nothing outside its stacked groups.

#include "FuzzTarget.h"

#include "FakeStackingLink.h"
#include "ProjectTestDatabase.h"
#include "StackingRegistry.h"

#include "servers/StackingPackets.h"
#include "servers/StackingServer.h"

#include "os/threads/WaitClock.h"
#include "platform_definitions/PlatformDefinition.h"
#include "remote_api/RemoteIoController.h"
#include "zentavo_objects/StackingCommunicationState.h"
#include "zentavo_objects/StackingMemberState.h"
#include "zentavo_objects/StackingProperties.h"

#include <QJsonDocument>

namespace fuzz {
namespace {

// Stacking id 7 is the one runDatagram gives its member and its leader, and processor type 3 is
// the receiver number packetInputs puts before each seed. Change them together, or the seeds no
// longer match their receivers.
Stacking::Identity seedLeader()
{
    Stacking::Identity leader;
    leader.processorType = 3;
    leader.serial = QStringLiteral("S-L");
    leader.processorName = QStringLiteral("Wall A");
    leader.stackingName = QStringLiteral("Main");
    leader.stackingId = 7;
    leader.softwareVersion = QStringLiteral("2.4 RC3");
    return leader;
}

// Values of the groups the seeds declare stand beside a freeze, a processor name and a reboot
// action, none of which is in runDatagram's allowed list, so a plain seed already tests what a
// member must leave alone.
QJsonObject seedValues()
{
    return QJsonDocument::fromJson(R"({"override":{"blackout":{"enabled":true,"fade-time":1.5},)"
                                   R"("freeze":{"enabled":true}},"output":{"global-colour":{"brightness":0.25},)"
                                   R"("spectrel":{"type-1":{"mode":2,"red":{"x":0.6}}}},)"
                                   R"("system":{"processor-name":"x","actions":{"reboot":true}}})")
        .object();
}

// Bare datagrams, shared by both targets: packetInputs adds the receiver byte that runPacket
// expects, datagramSeeds passes them on unchanged.
std::vector<NamedInput> packetSeeds()
{
    const StackGroupSet groups{StackGroup::Blackout, StackGroup::GlobalColour};
    std::vector<NamedInput> seeds{
        {QStringLiteral("data"), Stacking::dataPacket(seedLeader(), groups, seedValues())},
        {QStringLiteral("error"),
         Stacking::errorPacket(seedLeader(), StackingMalformedPackets | StackingMultipleLeaders)},
        {QStringLiteral("empty"), QByteArray("{}")},
        {QStringLiteral("protocol-2"), QByteArray(R"({"protocolVersion":2,"header":{},"packetTypeKey":0})")},
    };
    const std::vector<QByteArray> parts = Stacking::dataPackets(seedLeader(), groups, seedValues(), 300);
    // Each part is a seed by itself, so the fuzzer also starts from datagrams that carry only a
    // share of the values.
    for (std::size_t i = 0; i < parts.size(); ++i)
        seeds.push_back({QStringLiteral("part-%1").arg(i), parts[i]});
    return seeds;
}

// ---- stacking-packet: the checks for a receiver of any type, then the tree operations.

void runPacket(const uint8_t *data, size_t size)
{
    // Byte 0 picks the receiver, so an empty input has nothing to read there.
    if (size < 1)
        return;
    const QByteArray datagram = bytesOf(data + 1, size - 1);
    // The remainder keeps the receiver type within 0 to 7 for any byte: 3 stays 3, and 255 becomes
    // 7.
    const Stacking::CheckedPacket checked = Stacking::checkStackingPacket(datagram, data[0] % 8);
    // A refused packet must report type -1, so that no caller can act on the type of a packet that
    // failed. The tree operations below run only on accepted packets.
    if (checked.error) {
        if (checked.type != -1)
            fail("a failed packet with a type");
        return;
    }
    if (checked.type != Stacking::DataPacketType && checked.type != Stacking::ErrorPacketType)
        fail("an accepted packet of another type");
    // The result is dropped; the call is here to run the group reader on any header that passed
    // the checks.
    Stacking::declaredGroups(checked.header);
    // Missing values, or values that are no object, become an empty object here, so packets
    // without a tree go through the same two checks with empty trees.
    const QJsonObject values = checked.root.value(QStringLiteral("values")).toObject();
    if (!Stacking::jsonValuesDelta(values, values).isEmpty())
        fail("a tree differs from itself");
    // Merging into an empty object must copy every level. A key lost or changed on the way makes
    // the two trees unequal.
    QJsonObject merged;
    Stacking::jsonValuesMerge(merged, values);
    if (merged != values)
        fail("a tree merged into nothing is not itself");
}

std::vector<NamedInput> packetInputs()
{
    std::vector<NamedInput> inputs;
    for (NamedInput seed : packetSeeds()) {
        // The loop variable is a copy, so the byte goes before this seed's datagram only. With 3
        // in front, runPacket checks as receiver type 3 % 8 = 3.
        seed.bytes.prepend(char(3));
        inputs.push_back(seed);
    }
    return inputs;
}

// These inputs do not pass through packetInputs, so each one writes the receiver byte 3 itself.
std::vector<NamedInput> packetRegressions()
{
    // A repeated key whose first value is an object (the JSON reader leaks it).
    return {{QStringLiteral("repeated-object-key"),
             QByteArray("\x03") + R"({"protocolVersion":1,"header":{"a":{"b":1},"a":2},"packetTypeKey":0})"},
            {QStringLiteral("deep-nesting"),
             QByteArray("\x03") + R"({"protocolVersion":1,"header":{},"packetTypeKey":0,"values":)" +
                 thousandDeepJson() + "}"}};
}

// ---- stacking-datagram: datagrams to a member of groups 0, 1 and 6, then to a leader.

// A Varro-typed unit with one DVI input and no optional features (the program compiles the
// platform base in, so the models' library stays out).
class FuzzPlatform : public PlatformDefinition
{
public:
    PlatformType platformType() const override { return PlatformType::Varro; }
    quint32 outputCount() const override { return 1; }
    // Only the kind is compared, so a DVI key with any second number is supported, while
    // videoInputs lists just the one with 0.
    bool isVideoInputSupported(const VideoInputKey &key) const override { return key.kind == VideoInputKey::Dvi; }
    std::vector<VideoInputKey> videoInputs() const override { return {defaultVideoInput()}; }
    VideoInputKey defaultVideoInput() const override { return VideoInputKey{VideoInputKey::Dvi, 0}; }
    double minimumFrameRate() const override { return 23.0; }
    double maximumFrameRate() const override { return 60.0; }
    quint32 testPatternPixelRate() const override { return 0; }
    std::vector<VideoInputKey> genlockSources() const override { return {}; }
    VideoInputKey defaultGenlockSource() const override { return VideoInputKey(); }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    CanvasCapacity defaultCanvasCapacity() const override { return CanvasCapacity(); }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return false; }
    quint32 maximumFrameDelay() const override { return 0; }
    quint32 maximumStoredFrames() const override { return 0; }
};

// A unit with its project objects, clock and link, ready for applyStacking. The server factory
// captures this and hands out the address of the clock, so a Member must stay where it was built.
struct Member
{
    Member()
    {
        // Each object is added under the id that its reference carries, so that code following the
        // reference finds it in this project.
        project.add(MISC_ARRAY_ID, std::make_unique<StackingProperties>(), stackingPropertiesRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingMemberState>(), stackingMemberStateRef.objectId);
        project.add(MISC_STATE_ARRAY_ID, std::make_unique<StackingCommunicationState>(),
                    stackingCommunicationStateRef.objectId);
        RemoteIoController::Services services;
        services.serialNumber = [] { return QStringLiteral("S-M"); };
        controller = std::make_unique<RemoteIoController>(std::set<int>{}, services);
        // The factory is only stored here. It reads the clock and the link when it is called, by
        // which time the whole Member exists.
        controller->setServerFactory(RemoteIoController::StackingServer, [this](RemoteIoController &remote) {
            StackingServer::Options options;
            options.clock = &clock;
            options.platform = [] { return std::make_shared<FuzzPlatform>(); };
            options.transport = link.factory();
            return std::make_unique<StackingServer>(remote, std::move(options));
        });
    }

    object_test::ProjectTestDatabase project;
    ManualWaitClock clock;
    stacking_test::FakeStackingLink link;
    // Declared last and so destroyed first: what the controller owns goes before the clock, the
    // link and the project it may still use.
    std::unique_ptr<RemoteIoController> controller;
};

// Runs one input twice, first against a member and then against a leader. Only the member pass
// compares the recorded sets with a list.
void runDatagram(const uint8_t *data, size_t size)
{
    // Built once and kept for the whole process, so each run has to end with removeStacking to
    // leave no server to the next input.
    static Member member;
    stacking_test::installStackingRegistry(2);
    StackingProperties properties;
    properties.mode = StackingMode::Member;
    properties.stackingId = 7;
    member.controller->applyStacking(properties);

    // The byte 0xFF occurs nowhere in UTF-8, so the split cannot cut a well-formed JSON datagram.
    // Two separators in a row give an empty datagram between them, which is injected too.
    const QList<QByteArray> datagrams = bytesOf(data, size).split('\xff');
    // Datagrams after the fourth are ignored, which bounds the work of one input.
    for (int i = 0; i < datagrams.size() && i < 4; ++i)
        member.link.inject(datagrams[i]);
    // Delivery comes after all the injections, so the receiver has the datagrams of one input
    // waiting together, as when two leaders send at once.
    member.link.deliver();

    // Only the stacked endpoints that may travel: blackout, brightness, gamma, spectrel (not the
    // fade time, which this model lacks, the write-only freeze, the name or the reboot action).
    const QStringList allowed{
        QString::number(stacking_test::endpointId(QStringLiteral("override/blackout/enabled"))),
        QString::number(stacking_test::endpointId(QStringLiteral("override/blackout/fade-time"))),
        QString::number(stacking_test::endpointId(QStringLiteral("output/global-colour/brightness"))),
        QString::number(stacking_test::endpointId(QStringLiteral("output/global-colour/gamma"))),
        QString::number(stacking_test::endpointId(QStringLiteral("output/spectrel/{panel-type}/mode"))),
        QString::number(stacking_test::endpointId(QStringLiteral("output/spectrel/{panel-type}/red/x")))};
    for (const QString &set : stacking_test::stackingHandlers().sets) {
        // A recorded set is cut at the equals sign and then at the bracket, which leaves the
        // endpoint id: "12[type-1]=2" gives "12[type-1]" and then "12".
        const QString id = set.section(QLatin1Char('='), 0, 0).section(QLatin1Char('['), 0, 0);
        if (!allowed.contains(id))
            fail("a value outside the stacked groups was applied");
    }
    // The member's server goes before the leader's is applied, so the two roles do not overlap on
    // the one link.
    member.controller->removeStacking();

    // The same datagrams to a leader, which reads members' flags and hears other leaders.
    properties.mode = StackingMode::Leader;
    member.controller->applyStacking(properties);
    for (int i = 0; i < datagrams.size() && i < 4; ++i)
        member.link.inject(datagrams[i]);
    member.link.deliver();
    member.controller->removeStacking();
}

std::vector<NamedInput> datagramSeeds()
{
    std::vector<NamedInput> seeds = packetSeeds();
    const StackGroupSet groups{StackGroup::Blackout, StackGroup::GlobalColour};
    Stacking::Identity second = seedLeader();
    // Only the serial differs, so the two leaders claim the same stacking id with the same groups
    // and values.
    second.serial = QStringLiteral("S-2");
    seeds.push_back({QStringLiteral("two-leaders"),
                     Stacking::dataPacket(seedLeader(), groups, seedValues()) + '\xff' +
                         Stacking::dataPacket(second, groups, seedValues())});
    return seeds;
}

// A leader's values nested a thousand deep, which the member's tree operations recursed through.
std::vector<NamedInput> datagramRegressions()
{
    // No receiver byte here: the whole input is the datagram. Its stacking id 7 matches the
    // unit's, so the mismatch of an id does not keep the nested values from being reached.
    return {{QStringLiteral("deep-nesting"),
             R"({"protocolVersion":1,"header":{"processorType":3,"stackingId":7},"packetTypeKey":0,)"
             R"("values":{"override":)" +
                 thousandDeepJson() + "}}"}};
}

} // namespace

// The two targets lay out their inputs differently, so an input of one is not a like test for the
// other: the first byte is a receiver type in stacking-packet and datagram text in
// stacking-datagram.
std::vector<Target> stackingTargets()
{
    return {
        {"stacking-packet", runPacket, packetInputs, packetRegressions},
        {"stacking-datagram", runDatagram, datagramSeeds, datagramRegressions},
    };
}

} // namespace fuzz
