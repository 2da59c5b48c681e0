// The output bit depth and the processor failover settings and state over a project: the allowed
// depths, the models with processor redundancy, each failover switch one undo step and none for an
// equal value, disabling failover with a partner present, and what the state reads with and
// without a partner.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/RegistryTables.h"

#include "zentavo_objects/FailoverNetworkState.h"
#include "zentavo_objects/FailoverProperties.h"
#include "zentavo_objects/PanelNetworkState.h"
#include "zentavo_objects/VideoProperties.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>

#include <optional>
#include <string>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

std::string networkJson(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted, so the compact text is the same on each run and can be
    // compared as a whole.
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

class NetworkRedundancyTest : public EndPointProjectTest
{
protected:
    NetworkRedundancyTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        // Both objects go in under their well-known ids, which is where the references used by the
        // handlers and the helpers below look for them.
        project->add(MISC_ARRAY_ID, std::make_unique<FailoverProperties>(), failoverPropertiesRef.objectId);
        project->add(MISC_STATE_ARRAY_ID, std::make_unique<FailoverNetworkState>(), failoverNetworkStateRef.objectId);
    }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        // This takes the whole way through the controller, including path lookup and the
        // registry's checks. Tests that call a handler directly skip those checks.
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }
    Response setValue(const QString &path, const QVariant &value)
    {
        // The empty key addresses the endpoint named by the path itself, not a child of it.
        return run(Operation::Set, path, {{QString(), value}});
    }

    // Both readers return copies of the committed object, so a result kept in a variable does not
    // follow later edits.
    static VideoProperties video() { return *committedAs<VideoProperties>(videoPropertiesRef); }
    static FailoverProperties failover() { return *committedAs<FailoverProperties>(failoverPropertiesRef); }
    static void partnerWith(quint32 absence, quint32 videoAbsence)
    {
        // The record is written straight to the project and adds no undo step. An absence of 0
        // means the partner is there; a higher value means it has been missing.
        edit<FailoverNetworkState>(failoverNetworkStateRef, [&](FailoverNetworkState &state) {
            state.setPartnerRole(FailoverRole::Backup);
            state.setPartnerSerial(QStringLiteral("S-2001"));
            state.setPartnerName(QStringLiteral("Stage left"));
            state.setPartnerAbsenceDuration(absence);
            state.setPartnerVideoAbsenceDuration(videoAbsence);
        });
    }

    // No services are passed, so this controller has no hook to request a failover; the last test
    // builds its own controller for that.
    RemoteIoController controller{{}, {}};
};

TEST_F(NetworkRedundancyTest, BitDepthTakesOnlyTheAllowedDepths)
{
    const QString path = QStringLiteral("output/network/bit-depth");
    const QStringList refusal{QStringLiteral("Passed value not in allowed values: [8, 10, 12]")};
    // Within the registry's range 8 to 12, yet refused.
    for (const int depth : {9, 11}) {
        const Response set = setValue(path, depth);
        EXPECT_EQ(set.code, Code::BadParameterValue) << depth;
        EXPECT_EQ(set.messages, refusal) << depth;
    }
    EXPECT_EQ(video().outputBitDepth, 12);
    EXPECT_EQ(stack.count(), 0);

    // The depth is 12 from the start, so setting 12 succeeds without an undo step, and the 8 below
    // makes the first one.
    EXPECT_EQ(setValue(path, 12).code, Code::Ok);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(setValue(path, 8).code, Code::Ok);
    EXPECT_EQ(video().outputBitDepth, 8);
    EXPECT_EQ(networkJson(run(Operation::Get, path).result), R"({"bit-depth":8})");
    EXPECT_EQ(stack.count(), 1);

    // From callers past the controller: nothing is cut to a depth.
    for (const QVariant &value :
         {QVariant(10.5), QVariant(266), QVariant(QStringLiteral("ten")), QVariant(), QVariant(-8)}) {
        const TransactionResult result = setNetworkBitDepth(QVariant(), 209, value);
        EXPECT_EQ(result.effectiveCode(), Code::BadParameterValue) << value.toString().toStdString();
        EXPECT_EQ(result.allMessages(), refusal);
    }
    // Text is accepted when it converts exactly to an allowed depth.
    EXPECT_EQ(setNetworkBitDepth(QVariant(), 209, QStringLiteral("10")).effectiveCode(), Code::Ok);
    EXPECT_EQ(video().outputBitDepth, 10);

    closeProject();
    EXPECT_EQ(getNetworkBitDepth(QVariant(), 209).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setNetworkBitDepth(QVariant(), 209, 8).effectiveCode(), Code::NoProjectLoaded);
}

TEST_F(NetworkRedundancyTest, CableLoopsOfEachModel)
{
    const QString feature = QStringLiteral("Network loop redundancy not supported on this platform");
    for (const char *model : {"Varro", "Orlen", "Casko", "Ferro", "Dunlo"}) {
        setPlatform(endpoint_test::platformOf(model));
        const std::shared_ptr<const PlatformDefinition> platform = currentPlatform();
        ASSERT_TRUE(platform);
        // The expectation comes from the platform's own feature flag instead of a table of models,
        // so the test follows a change in the platform definitions.
        const bool has = hasPlatformFeature(PlatformFeature::CableRedundancy);
        QList<QVariant> keys;
        const TransactionResult listed = listCableLoopKeys(keys);
        const TransactionResult got = getCableRedundancyLoop(1u, {261});
        if (!has) {
            EXPECT_EQ(listed.effectiveCode(), Code::NotSupported) << model;
            EXPECT_EQ(listed.allMessages(), QStringList{feature}) << model;
            EXPECT_EQ(got.allMessages(), QStringList{feature}) << model;
            // A refused listing must leave the caller's list empty.
            EXPECT_TRUE(keys.isEmpty()) << model;
            continue;
        }
        QList<QVariant> expected;
        // Loops are numbered from 1 up to and including the platform's count, so 0 and count + 1
        // are the nearest invalid keys on either side.
        for (quint32 loop = 1; loop <= platform->redundantLoopCount(); ++loop)
            expected << QVariant(loop);
        EXPECT_EQ(keys, expected) << model;
        const QStringList outOfRange{QStringLiteral("Loop number out of range for this platform")};
        // A key that is not a number gets the same code and message as one outside the range.
        for (const QVariant &loop : {QVariant(0u), QVariant(platform->redundantLoopCount() + 1), QVariant("x")}) {
            const TransactionResult refused = getCableRedundancyLoop(loop, {261});
            EXPECT_EQ(refused.effectiveCode(), Code::BadParameterValue) << model;
            EXPECT_EQ(refused.allMessages(), outOfRange) << model;
        }
    }
    closeProject();
    QList<QVariant> keys;
    EXPECT_EQ(listCableLoopKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(getCableRedundancyLoop(1u, {261}).effectiveCode(), Code::NoProjectLoaded);
}

TEST_F(NetworkRedundancyTest, CableLoopTextNamesEachOutputAndItsConnections)
{
    setPlatform(endpoint_test::platformOf("Ferro"));
    ASSERT_TRUE(hasPlatformFeature(PlatformFeature::CableRedundancy));
    // No network state written yet: no loop found, nothing to report.
    EXPECT_EQ(getCableRedundancyLoop(1u, {261}).results.at(261).value, QJsonValue(QString()));
    // The first number of each pair is the output, counted from 0 here and from 1 in the text: {0,
    // 0} to {1, 0} reads "1->2". Outputs 1 and 2 are connected both ways and make up loop 1. In
    // loop 2, output 3 is known but has no connection, and output 4 reaches both 1 and 2.
    ChannelLoopState loops;
    loops.addConnection({0, 0}, {1, 0});
    loops.addConnection({1, 0}, {0, 0});
    loops.addInterface({2, 0});
    loops.addConnection({3, 0}, {0, 0});
    loops.addConnection({3, 0}, {1, 0});
    auto network = std::make_unique<PanelNetworkState>();
    network->setChannelLoops(loops);
    put(MISC_STATE_ARRAY_ID, std::move(network), panelNetworkStateRef.objectId);
    const TransactionResult first = getCableRedundancyLoop(1u, {261});
    EXPECT_EQ(first.effectiveCode(), Code::Ok);
    // Each output of the loop gets its own entry, so one closed loop appears twice, once in each
    // direction.
    EXPECT_EQ(first.results.at(261).value, QJsonValue(QStringLiteral("loop-found: 1->2, loop-found: 2->1")));
    // An output with several connections is reported as an error that lists all its targets,
    // separated by the same comma and space as the entries themselves.
    EXPECT_EQ(getCableRedundancyLoop(2u, {261}).results.at(261).value,
              QJsonValue(QStringLiteral("no-loop-found: 3->No connection, one-to-many-error: 4->1, 2")));
    // An id of another group is not answered here.
    EXPECT_EQ(getCableRedundancyLoop(1u, {113}).results.at(113).code, Code::InternalError);
}

TEST_F(NetworkRedundancyTest, ProcessorRedundancyOfEachModel)
{
    const struct
    {
        const char *model;
        bool failover;
    } rows[] = {{"Varro", true}, {"Orlen", false}, {"Casko", false}, {"Ferro", false}, {"Dunlo", false}};
    const QStringList missing{QStringLiteral("Processor redundancy not supported on this platform")};
    for (const auto &row : rows) {
        setPlatform(endpoint_test::platformOf(row.model));
        const ResponseCode code = row.failover ? Code::Ok : Code::NotSupported;
        // Setting 113 to false matches the stored value. The setter therefore succeeds on Varro
        // without an undo step, and the final count of 0 holds for all models.
        for (const TransactionResult &result :
             {getFailoverSettings(QVariant(), {113}), setFailoverSettings(QVariant(), {{113, false}}),
              getFailoverRuntimeState(QVariant(), {114})}) {
            EXPECT_EQ(result.effectiveCode(), code) << row.model;
            EXPECT_EQ(result.allMessages(), row.failover ? QStringList() : missing) << row.model;
        }
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(NetworkRedundancyTest, SettingsReadAndChange)
{
    EXPECT_EQ(networkJson(run(Operation::Get, QStringLiteral("output/network/failover/settings")).result),
              R"({"settings":{"enabled":false,"modes":{"on-button-press":true,"on-partner-fail":true,)"
              R"("on-partner-video-fail":false,"prefer-primary":false},"role":"primary"}})");
    // The rows build on each other. The second "enabled" finds the value already stored, and
    // on-button-press is true from the start, so both expect 0 steps.
    const struct
    {
        const char *path;
        bool value;
        int steps;
    } rows[] = {
        {"enabled", true, 1},
        {"enabled", true, 0},
        {"modes/on-partner-fail", false, 1},
        {"modes/on-partner-video-fail", true, 1},
        {"modes/on-button-press", true, 0},
        {"modes/prefer-primary", true, 1},
    };
    for (const auto &row : rows) {
        // The stack is emptied per row so that each count stands for one switch alone.
        stack.clear();
        const QString path = QStringLiteral("output/network/failover/settings/") + QLatin1String(row.path);
        EXPECT_EQ(setValue(path, row.value).code, Code::Ok) << row.path;
        EXPECT_EQ(stack.count(), row.steps) << row.path;
    }
    const FailoverProperties stored = failover();
    EXPECT_TRUE(stored.enabled);
    // Of the four modes only on-partner-fail was set to false, so mode 0 must be that one; this
    // ties the paths to the stored mode numbers.
    EXPECT_FALSE(stored.mode(FailoverMode(0)));
    EXPECT_TRUE(stored.mode(FailoverMode(1)));
    EXPECT_TRUE(stored.mode(FailoverMode(2)));
    EXPECT_TRUE(stored.mode(FailoverMode(3)));

    // The role is read-only; a stored role the interface has no name for reads "???".
    edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &p) { p.role = FailoverRole(1); });
    EXPECT_EQ(getFailoverSettings(QVariant(), {120}).results.at(120).value, QJsonValue(QStringLiteral("backup")));
    edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &p) { p.role = FailoverRole(7); });
    EXPECT_EQ(getFailoverSettings(QVariant(), {120}).results.at(120).value, QJsonValue(QStringLiteral("???")));
    // The setter has no branch for the role, so it answers InternalError under that id instead of
    // treating it as a bad value.
    EXPECT_EQ(setFailoverSettings(QVariant(), {{120, QStringLiteral("primary")}}).results.at(120).code,
              Code::InternalError);
    // An invalid QVariant converts to false, and failover is on at this point, so a plain
    // conversion would have switched it off. It must be refused as a wrong type.
    EXPECT_EQ(setFailoverSettings(QVariant(), {{113, QVariant()}}).results.at(113).code, Code::BadParameterType);
}

TEST_F(NetworkRedundancyTest, DisablingWithAPartnerPresentNeedsNoConfirmation)
{
    // This edit and the partner record bypass the undo stack, so the one step counted at the end
    // comes from the set operation.
    edit<FailoverProperties>(failoverPropertiesRef, [](FailoverProperties &p) { p.enabled = true; });
    partnerWith(0, 0);
    EXPECT_EQ(setValue(QStringLiteral("output/network/failover/settings/enabled"), false).code, Code::Ok);
    EXPECT_FALSE(failover().enabled);
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(NetworkRedundancyTest, StateWithAndWithoutAPartner)
{
    const QString path = QStringLiteral("output/network/failover/state");
    // The active flag reads false while it is unknown.
    EXPECT_EQ(networkJson(run(Operation::Get, path).result),
              R"({"state":{"is-active":false,"is-partner-present":false,"partner-absence-duration":0,)"
              R"("partner-name":"","partner-serial":"","partner-video-absence-duration":0}})");
    edit<FailoverNetworkState>(failoverNetworkStateRef, [](FailoverNetworkState &state) { state.active = true; });
    // Missing video for 4 does not make the partner absent; only the first duration decides that.
    partnerWith(0, 4);
    EXPECT_EQ(networkJson(run(Operation::Get, path).result),
              R"({"state":{"is-active":true,"is-partner-present":true,"partner-absence-duration":0,)"
              R"("partner-name":"Stage left","partner-serial":"S-2001","partner-video-absence-duration":4}})");
    // A partner record that has been missing for a while is no present partner.
    partnerWith(12, 4);
    EXPECT_EQ(getFailoverRuntimeState(QVariant(), {115}).results.at(115).value, QJsonValue(false));
    // The duration stays readable although the partner no longer counts as present.
    EXPECT_EQ(getFailoverRuntimeState(QVariant(), {116}).results.at(116).value, QJsonValue(12));
}

TEST_F(NetworkRedundancyTest, MissingObjectsAnswerNoProject)
{
    // The project itself stays open here. A missing failover object alone is enough for the same
    // answer as no project at all.
    remove(failoverPropertiesRef);
    remove(failoverNetworkStateRef);
    EXPECT_EQ(getFailoverSettings(QVariant(), {113}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setFailoverSettings(QVariant(), {{113, true}}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(getFailoverRuntimeState(QVariant(), {114}).effectiveCode(), Code::NoProjectLoaded);
    closeProject();
    EXPECT_EQ(getFailoverSettings(QVariant(), {113}).effectiveCode(), Code::NoProjectLoaded);
}

TEST_F(NetworkRedundancyTest, FailoverRequestNeedsFailoverOnAndAPresentPartner)
{
    // The hook captures both variables by reference, so each row can reset the counter and choose
    // the hook's answer without building a new controller.
    int requests = 0;
    bool handedOn = true;
    RemoteIoController::Services services;
    services.requestFailover = [&] {
        ++requests;
        return handedOn;
    };
    RemoteIoController withHook{{}, services};
    const auto request = [&withHook] {
        OperationInput input;
        input.operation = Operation::Set;
        input.path = splitPath(QStringLiteral("output/network/failover/actions/request-failover"), QLatin1Char('/'));
        // The request is a set operation with an empty text; the value carries no information.
        input.body = {{QString(), QStringLiteral("")}};
        input.source = ServerKind::Telnet;
        return withHook.handleOperation(input);
    };
    // Each refused row fails for one reason only: "failover off" has a present partner and a
    // willing hook. An empty partnerAbsence means no record at all, while 5 is a record of a
    // partner that is missing. The last column shows that the hook is reached only after both
    // conditions hold.
    const struct
    {
        const char *name;
        bool enabled;
        std::optional<quint32> partnerAbsence;
        bool handedOn;
        ResponseCode code;
        const char *message;
        int requests;
    } rows[] = {
        {"failover off", false, 0u, true, Code::BadOperation, "Invalid request, failover is not enabled", 0},
        {"no partner", true, std::nullopt, true, Code::BadOperation, "Invalid request, no partner present", 0},
        {"partner missing a while", true, 5u, true, Code::BadOperation, "Invalid request, no partner present", 0},
        {"not handed on", true, 0u, false, Code::OperationFailed, "Failover unsuccessful", 1},
        {"requested", true, 0u, true, Code::Ok, nullptr, 1},
    };
    for (const auto &row : rows) {
        requests = 0;
        handedOn = row.handedOn;
        edit<FailoverProperties>(failoverPropertiesRef, [&row](FailoverProperties &p) { p.enabled = row.enabled; });
        // The record of the previous row is removed first, otherwise the "no partner" row would
        // still find one.
        edit<FailoverNetworkState>(failoverNetworkStateRef, [](FailoverNetworkState &state) { state.partner.reset(); });
        if (row.partnerAbsence)
            partnerWith(*row.partnerAbsence, 0);
        const Response reply = request();
        EXPECT_EQ(reply.code, row.code) << row.name;
        // A null message marks the successful row, where no text is checked.
        if (row.message) {
            EXPECT_TRUE(reply.messages.contains(QString::fromLatin1(row.message))) << row.name;
        }
        EXPECT_EQ(requests, row.requests) << row.name;
    }
    // Reading the endpoint gives this fixed text and requests nothing; the counter is still 1 at
    // the end of the test.
    EXPECT_EQ(getFailoverRequest(QVariant(), 262).results.at(262).value,
              QJsonValue(QStringLiteral("Failover requested")));

    // Without the hook, and on a model without processor redundancy.
    EXPECT_EQ(setFailoverRequest(QVariant(), 262, QString()).effectiveCode(), Code::OperationFailed);
    setPlatform(endpoint_test::platformOf("Casko"));
    const QStringList missing{QStringLiteral("Processor redundancy not supported on this platform")};
    EXPECT_EQ(setFailoverRequest(QVariant(), 262, QString()).allMessages(), missing);
    EXPECT_EQ(getFailoverRequest(QVariant(), 262).allMessages(), missing);
    EXPECT_EQ(requests, 1);
}

} // namespace
