// What every endpoint handler shares, over a project: the project check, the running model's
// features and what low latency takes away, the record builders, a change made through the
// executor or in one edit transaction, and the two-way tables' lookups.

#include "EndPointProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/endpoints/HandlerTables.h"

#include "commands/ArchiveCommand.h"
#include "commands/ColourParameterCommands.h"
#include "platform_definitions/FerroPlatformDefinition.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/VideoProperties.h"

#include <QJsonArray>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;
using endpoint_test::platformOf;
using endpoint_test::RefusingExecutor;

namespace {

class EndPointFrameTest : public EndPointProjectTest
{ };

TEST_F(EndPointFrameTest, AProjectIsLoadedWhileTheDatabaseHasItsIdentifier)
{
    EXPECT_TRUE(isProjectLoaded());
    closeProject();
    EXPECT_FALSE(isProjectLoaded());
    project.reset();
    EXPECT_FALSE(isProjectLoaded()) << "no current database";
}

// The feature bits the endpoints test, per model: S the model has the feature, L low latency
// takes it away too.
TEST_F(EndPointFrameTest, FeaturesAndLowLatencyPerModel)
{
    const struct
    {
        quint64 bit;
        // Varro, Orlen, Casko, Ferro, Dunlo.
        const char *marks[5];
    } rows[] = {
        {0x4, {"S", "SL", "SL", "", "SL"}},      {0x4000, {"S", "S", "SL", "", "SL"}},
        {0x20000, {"S", "S", "SL", "", ""}},     {0x40000, {"S", "S", "SL", "", ""}},
        {0x80000, {"S", "S", "", "", ""}},       {0x100000, {"S", "S", "SL", "", "SL"}},
        {0x200000, {"S", "S", "S", "S", ""}},    {0x800000, {"S", "", "", "", ""}},
        {0x4000000, {"S", "S", "SL", "", "SL"}}, {0x8000000, {"S", "S", "", "", ""}},
        {0x10000000, {"S", "S", "S", "S", "S"}}, {0x20000000, {"S", "S", "", "", ""}},
        {0x80000000, {"S", "S", "", "", ""}},    {0x100000000, {"S", "S", "", "", ""}},
        {0x200000000, {"S", "S", "", "", ""}},   {0x400000000, {"S", "S", "", "", ""}},
        {0x1000000000, {"S", "S", "", "", ""}},  {0x10000000000, {"S", "S", "", "", ""}},
    };
    const char *const models[] = {"Varro", "Orlen", "Casko", "Ferro", "Dunlo"};
    for (int model = 0; model < 5; ++model) {
        setPlatform(platformOf(models[model]));
        for (const auto &row : rows) {
            const std::string expected = row.marks[model];
            const bool supported = expected.find('S') != std::string::npos;
            const bool restricted = expected.find('L') != std::string::npos;
            const std::string where = std::string(models[model]) + " bit " + std::to_string(row.bit);
            edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) {
                video.lowLatencyEnabled = false;
                video.lowLatencyRequired = false;
            });
            EXPECT_EQ(hasPlatformFeature(row.bit), supported) << where;
            EXPECT_FALSE(isRestrictedByLowLatency(row.bit)) << where << ": low latency is off";
            edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) { video.lowLatencyEnabled = true; });
            EXPECT_EQ(isRestrictedByLowLatency(row.bit), restricted) << where << ", enabled";
            edit<VideoProperties>(videoPropertiesRef, [](VideoProperties &video) {
                video.lowLatencyEnabled = false;
                video.lowLatencyRequired = true;
            });
            EXPECT_EQ(isRestrictedByLowLatency(row.bit), restricted) << where << ", required";
        }
    }
    setPlatform(nullptr);
    EXPECT_FALSE(hasPlatformFeature(0x10000000));
    EXPECT_FALSE(isRestrictedByLowLatency(0x4));
    CommandExecutor::setInstance(nullptr);
    EXPECT_EQ(currentPlatform(), nullptr);
}

// Ferro without its Spectrel bit.
class NoSpectrelPlatform : public FerroPlatformDefinition
{
public:
    NoSpectrelPlatform() { features &= ~PlatformFeature::SpectrelSupport; }
};

TEST_F(EndPointFrameTest, AModelWithoutTheFeatureAnswersOneForItsEndpointsOnly)
{
    const EndPointIdSet ids{205, 206, 246};
    const char *const models[] = {"Varro", "Orlen", "Casko", "Ferro", "Dunlo", "none"};
    for (const char *model : models) {
        if (std::string(model) == "none")
            setPlatform(std::make_shared<NoSpectrelPlatform>());
        else
            setPlatform(platformOf(model));
        const bool has = std::string(model) != "none";
        const TransactionResult got = getGlobalColourSettings(QVariant(), ids);
        for (const EndPointId id : {EndPointId(205), EndPointId(206)}) {
            EXPECT_EQ(got.results.at(id).code, has ? Code::Ok : Code::NotSupported) << model << " " << id;
            EXPECT_EQ(got.results.at(id).message,
                      has ? QString() : QStringLiteral("Spectrel not supported on this platform"))
                << model;
        }
        EXPECT_EQ(got.results.at(246).code, Code::Ok) << model;
        if (has)
            continue;
        const TransactionResult set = setGlobalColourSettings(QVariant(), {{205, true}, {206, true}, {246, 2.5}});
        EXPECT_EQ(set.results.at(205).code, Code::NotSupported);
        EXPECT_EQ(set.results.at(206).code, Code::NotSupported);
        EXPECT_EQ(set.results.at(246).code, Code::Ok) << "the other endpoints are still set";
        EXPECT_EQ(colour().parameters.colourSpace.gamma, 10240);
        EXPECT_FALSE(committedAs<SpectrelState>(spectrelStateRef)->highlightOutOfGamut);
        EXPECT_FALSE(committedAs<SpectrelState>(spectrelStateRef)->highlightOverbright);
    }
}

TEST_F(EndPointFrameTest, NoProjectAnswersSixBeforeAnythingIsRead)
{
    closeProject();
    const TransactionResult got = getGlobalColourSettings(QVariant(), {233, 246});
    EXPECT_EQ(got.effectiveCode(), Code::NoProjectLoaded);
    EXPECT_TRUE(got.messages.isEmpty());
    EXPECT_TRUE(got.results.empty());
    const TransactionResult set = setGlobalColourSettings(QVariant(), {{246, 2.5}});
    EXPECT_EQ(set.effectiveCode(), Code::NoProjectLoaded);
    EXPECT_TRUE(set.allMessages().isEmpty());
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(colour().parameters.colourSpace.gamma, 0x1000);
}

TEST_F(EndPointFrameTest, RecordBuilders)
{
    const EndPointResult value = valueResult(QVariant(2.5));
    EXPECT_EQ(value.code, Code::Ok);
    EXPECT_TRUE(value.message.isEmpty());
    EXPECT_EQ(value.value, QJsonValue(2.5));
    EXPECT_EQ(valueResult(QVariant(true)).value, QJsonValue(true));
    EXPECT_EQ(valueResult(QVariant(QStringLiteral("x"))).value, QJsonValue(QStringLiteral("x")));

    const EndPointResult status = statusResult(Code::BadOperation, QStringLiteral("why"));
    EXPECT_EQ(status.code, Code::BadOperation);
    EXPECT_EQ(status.message, QStringLiteral("why"));
    EXPECT_TRUE(status.value.isNull());
    EXPECT_TRUE(statusResult(Code::Ok).message.isEmpty());

    EXPECT_EQ(pushedResult(true).code, Code::Ok);
    EXPECT_EQ(pushedResult(false).code, Code::OperationFailed);
    EXPECT_TRUE(pushedResult(false).message.isEmpty());
}

TEST_F(EndPointFrameTest, ARefusedCommandAnswersTwelveAndTheOthersAreStillApplied)
{
    RefusingExecutor refusing(executor, [](const ArchiveCommand &command) {
        return dynamic_cast<const SetColourSpaceGammaCommand *>(&command) != nullptr;
    });
    CommandExecutor::setInstance(&refusing);
    // Umbrel (80) comes before gamma (246), the red gain (250) after it.
    const TransactionResult set = setGlobalColourSettings(QVariant(), {{246, 2.5}, {80, false}, {250, 50}});
    EXPECT_EQ(set.effectiveCode(), Code::OperationFailed);
    EXPECT_EQ(set.results.at(80).code, Code::Ok);
    EXPECT_EQ(set.results.at(246).code, Code::OperationFailed);
    EXPECT_TRUE(set.results.at(246).message.isEmpty());
    EXPECT_EQ(set.results.at(250).code, Code::Ok);
    const ColourPreset now = colour();
    EXPECT_FALSE(now.parameters.umbrelEnabled);
    EXPECT_EQ(now.parameters.colourSpace.gamma, 0x1000);
    EXPECT_EQ(now.gains.red, 32767);
    EXPECT_EQ(stack.count(), 2);
}

TEST_F(EndPointFrameTest, AStateEditIsOneTransactionWithoutAnUndoStep)
{
    EXPECT_EQ(stateEditResult([] {
                  Archive::ObjectPtr holder = Archive::editObject(spectrelStateRef);
                  holder.as<SpectrelState>()->highlightOverbright = true;
                  return true;
              }).code,
              Code::Ok);
    EXPECT_TRUE(committedAs<SpectrelState>(spectrelStateRef)->highlightOverbright);
    EXPECT_EQ(stack.count(), 0);

    // An edit that declines, and one that meets a database failure, change nothing.
    EXPECT_EQ(stateEditResult([] {
                  Archive::ObjectPtr holder = Archive::editObject(spectrelStateRef);
                  holder.as<SpectrelState>()->highlightOverbright = false;
                  return false;
              }).code,
              Code::OperationFailed);
    EXPECT_EQ(stateEditResult([] {
                  Archive::ObjectPtr holder = Archive::editObject(spectrelStateRef);
                  holder.as<SpectrelState>()->highlightOverbright = false;
                  Archive::editObject(MISC_STATE_ARRAY_ID + 100, 0);
                  return true;
              }).code,
              Code::OperationFailed);
    EXPECT_TRUE(committedAs<SpectrelState>(spectrelStateRef)->highlightOverbright);
}

TEST_F(EndPointFrameTest, EachRemoteChangeIsAnUndoStepOfItsOwn)
{
    // Two sets of the same value in a row: with one key the stack would fold them.
    ASSERT_EQ(setGlobalColourSettings(QVariant(), {{246, 2.5}}).effectiveCode(), Code::Ok);
    ASSERT_EQ(setGlobalColourSettings(QVariant(), {{246, 3.0}}).effectiveCode(), Code::Ok);
    EXPECT_EQ(stack.count(), 2);
    stack.undo();
    EXPECT_EQ(colour().parameters.colourSpace.gamma, 10240);
    EXPECT_NE(remoteMergeKey(), remoteMergeKey());
    // What the key guards against.
    const quint32 key = remoteMergeKey();
    std::unique_ptr<ArchiveCommand> first = std::make_unique<SetColourSpaceGammaCommand>(quint16(9000), key);
    std::unique_ptr<ArchiveCommand> second = std::make_unique<SetColourSpaceGammaCommand>(quint16(9100), key);
    ASSERT_TRUE(executeCommand(first));
    ASSERT_TRUE(executeCommand(second));
    EXPECT_EQ(stack.count(), 2) << "the 2.5 step and one folded step";
}

TEST(HandlerTablesLookups, AnswerNoneOutsideTheTables)
{
    EXPECT_EQ(failoverModeOfEndPoint(252), std::optional<quint8>(0));
    EXPECT_EQ(failoverModeOfEndPoint(253), std::optional<quint8>(1));
    EXPECT_EQ(failoverModeOfEndPoint(7), std::optional<quint8>(2));
    EXPECT_EQ(failoverModeOfEndPoint(254), std::optional<quint8>(3));
    EXPECT_EQ(endPointOfFailoverMode(2), std::optional<EndPointId>(7));
    EXPECT_EQ(hiddenMarkersAliasOf(217), std::optional<EndPointId>(328));
    EXPECT_EQ(starTrackerAliasOf(328), std::optional<EndPointId>(217));
    EXPECT_EQ(hiddenMarkersAliasOf(211), std::optional<EndPointId>(200));
    EXPECT_EQ(starTrackerAliasOf(338), std::optional<EndPointId>(229));
    for (const EndPointId outside :
         {EndPointId(0), EndPointId(8), EndPointId(251), EndPointId(255), EndPointId(322), EndPointId(NoEndPoint)}) {
        EXPECT_FALSE(failoverModeOfEndPoint(outside)) << outside;
        EXPECT_FALSE(hiddenMarkersAliasOf(outside)) << outside;
        EXPECT_FALSE(starTrackerAliasOf(outside)) << outside;
    }
    EXPECT_FALSE(endPointOfFailoverMode(4));
    EXPECT_FALSE(endPointOfFailoverMode(255));
    // A star-tracker id is not a hidden-markers id, and the other way round.
    EXPECT_FALSE(starTrackerAliasOf(217));
    EXPECT_FALSE(hiddenMarkersAliasOf(328));
}

} // namespace
