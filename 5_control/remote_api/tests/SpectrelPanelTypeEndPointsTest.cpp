// The output colour-space target of each panel type over a project: a panel type addressed by its
// encoded name, what each endpoint reads (the effective primary under an achievable or
// input-following mode), the refusals, one undo step per change and none for an equal value.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"
#include "remote_api/registry/RegistryTables.h"

#include "commands/OutputColourSpaceCommands.h"
#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FixtureUsageTracker.h"
#include "zentavo_objects/SpectrelPreset.h"
#include "zentavo_objects/SpectrelState.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonValue>

#include <memory>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;
using endpoint_test::RefusingExecutor;

namespace {

constexpr Archive::ObjectId tileId = 4;
constexpr FixTemplateKey tileKey{7, 2, 300};

class SpectrelPanelTypeTest : public EndPointProjectTest
{
protected:
    SpectrelPanelTypeTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        edit<EditPreset>(editPresetRef, [](EditPreset &preset) {
            std::unique_ptr<SpectrelPreset> part = std::make_unique<SpectrelPreset>();
            preset.setSpectrelPreset(part);
        });
        auto tile = std::make_unique<FixtureTemplate>();
        tile->name = QStringLiteral("Tile/500");
        tile->key = tileKey;
        project->add(FIXTURE_TEMPLATE_ARRAY_ID, std::move(tile), tileId);
        // The output target commands write only the panel types the project's fixtures use.
        auto tracker = std::make_unique<FixtureUsageTracker>();
        tracker->templateIndices[tileKey] = 0;
        project->add(USAGE_TRACKER_ARRAY_ID, std::move(tracker), fixtureUsageTrackerRef.objectId);
    }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }

    static Spectrel::OutputTargets stored()
    {
        const std::shared_ptr<const EditPreset> preset = committedAs<EditPreset>(editPresetRef);
        const Spectrel::OutputTargets *target = preset->spectrelPreset->findOutput(tileKey);
        return target ? *target : Spectrel::defaultOutputTargets();
    }
    static void storeTarget(const Spectrel::OutputTargets &target)
    {
        edit<EditPreset>(editPresetRef, [&](EditPreset &preset) { preset.spectrelPreset->setOutput(tileKey, target); });
    }
    static EndPointResult getOne(EndPointId id)
    {
        const TransactionResult result = getPanelTypeSpectrelSettings(QVariant(quint32(tileId)), {id});
        return result.results.count(id) ? result.results.at(id) : EndPointResult();
    }
    static EndPointResult setOne(EndPointId id, const QVariant &value)
    {
        const TransactionResult result = setPanelTypeSpectrelSettings(QVariant(quint32(tileId)), {{id, value}});
        return result.results.count(id) ? result.results.at(id) : EndPointResult();
    }

    RemoteIoController controller{{}, {}};
};

TEST_F(SpectrelPanelTypeTest, AnEncodedNameReachesItsPanelType)
{
    EXPECT_EQ(panelTypeKeyFromText(QStringLiteral("tile%2f500")), QVariant(quint32(tileId)));
    EXPECT_EQ(panelTypeKeyToText(QVariant(quint32(tileId))), QStringLiteral("tile%2f500"));
    QList<QVariant> keys;
    EXPECT_EQ(listPanelTypeKeys(keys).effectiveCode(), Code::Ok);
    EXPECT_EQ(keys, QList<QVariant>{QVariant(quint32(tileId))});

    const QString path = QStringLiteral("output/spectrel/Tile%2F500/mode");
    EXPECT_EQ(run(Operation::Get, path).code, Code::Ok);
    EXPECT_EQ(run(Operation::Set, path, {{QString(), QStringLiteral("custom")}}).code, Code::Ok);
    EXPECT_EQ(stored().gamut, Spectrel::RgbTargets::Custom);
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(SpectrelPanelTypeTest, WithoutAPanelTypeOrAProjectNothingIsRead)
{
    const TransactionResult notFound(Code::ObjectNotFound, QStringLiteral("Device not found"));
    for (const QVariant &key : {QVariant(), QVariant(quint32(99)), QVariant(QStringLiteral("tile"))}) {
        for (const TransactionResult &result :
             {getPanelTypeSpectrelSettings(key, {242}), setPanelTypeSpectrelSettings(key, {{242, "custom"}})}) {
            EXPECT_EQ(result.effectiveCode(), Code::ObjectNotFound) << key.toString().toStdString();
            EXPECT_EQ(result.allMessages(), notFound.messages);
            EXPECT_TRUE(result.results.empty());
        }
    }
    closeProject();
    EXPECT_EQ(getPanelTypeSpectrelSettings(QVariant(quint32(tileId)), {242}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setPanelTypeSpectrelSettings(QVariant(quint32(tileId)), {{241, 5}}).effectiveCode(),
              Code::NoProjectLoaded);
    QList<QVariant> keys;
    EXPECT_EQ(listPanelTypeKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(SpectrelPanelTypeTest, EachEndPointReadsTheTargetOrItsEffectivePrimary)
{
    // No entry of its own: the default target, every primary following the input's default.
    const Spectrel::InputTargets &input = Spectrel::defaultInputTargets();
    EXPECT_EQ(getOne(242).value, QJsonValue(QStringLiteral("match-input")));
    EXPECT_EQ(getOne(243).value, QJsonValue(QStringLiteral("???")));
    EXPECT_EQ(getOne(241).value, QJsonValue(0));
    EXPECT_EQ(getOne(244).value, QJsonValue(formatWithPrecision(244, input.red.x())));

    Spectrel::OutputTargets target;
    target.gamut = Spectrel::RgbTargets::DciP3;
    target.redMode = Spectrel::RgbTargets::Achievable;
    target.red = QPointF(0.64, 0.33);
    target.greenMode = Spectrel::RgbTargets::Custom;
    target.green = QPointF(0.3, 0.6);
    target.blueMode = Spectrel::RgbTargets::MatchInput;
    target.lumaOnlyFraction = 40;
    storeTarget(target);
    Chromaticities achievable;
    achievable.setRed(QPointF(0.69, 0.3));
    edit<SpectrelState>(spectrelStateRef, [&](SpectrelState &state) { state.achievableGamut = achievable; });

    const struct
    {
        EndPointId id;
        QJsonValue value;
    } rows[] = {
        {242, QStringLiteral("???")}, // a named standard gamut has no name here
        {243, QStringLiteral("achievable")},
        {244, QStringLiteral("0.69")}, // the achievable point, not the stored 0.64
        {245, QStringLiteral("0.3")},
        {238, QStringLiteral("custom")},
        {239, QStringLiteral("0.3")},
        {240, QStringLiteral("0.6")},
        {236, formatWithPrecision(236, input.blue.x())},
        {237, formatWithPrecision(237, input.blue.y())},
        {241, 40},
    };
    for (const auto &row : rows) {
        const EndPointResult result = getOne(row.id);
        EXPECT_EQ(result.code, Code::Ok) << row.id;
        EXPECT_EQ(result.value, row.value) << row.id;
    }
}

TEST_F(SpectrelPanelTypeTest, SettersRefuseWhatIsNoTargetAndSkipEqualValues)
{
    Spectrel::OutputTargets target;
    target.setGamut(Spectrel::RgbTargets::Custom);
    target.redMode = Spectrel::RgbTargets::Achievable;
    target.red = QPointF(0.64, 0.33);
    target.lumaOnlyFraction = 40;
    storeTarget(target);
    const QString unrecognised = QStringLiteral("Unrecognised colour space");
    const struct
    {
        EndPointId id;
        QVariant value;
        ResponseCode code;
        QString message;
        int undoSteps;
    } rows[] = {
        {242, QStringLiteral("rec-709"), Code::BadParameterValue, unrecognised, 0},
        {243, QStringLiteral("match-input"), Code::BadParameterValue, unrecognised, 0},
        {237, 0.0, Code::BadParameterValue, unrecognised, 0}, // within the range, yet no point
        {236, QStringLiteral("left"), Code::BadParameterValue, unrecognised, 0},
        {241, QStringLiteral("much"), Code::BadParameterType, QString(), 0},
        {241, 101, Code::BadParameterValue, QString(), 0},
        {241, 12.5, Code::BadParameterValue, QString(), 0},
        // Equal to the stored value: no command.
        {242, QStringLiteral("custom"), Code::Ok, QString(), 0},
        {243, QStringLiteral("achievable"), Code::Ok, QString(), 0},
        {244, 0.64, Code::Ok, QString(), 0},
        {241, 40, Code::Ok, QString(), 0},
        // The stored custom x differs from the achievable one the getter shows: a change.
        {244, 0.708, Code::Ok, QString(), 1},
    };
    for (const auto &row : rows) {
        const int before = stack.count();
        const EndPointResult result = setOne(row.id, row.value);
        EXPECT_EQ(result.code, row.code) << row.id << " " << row.value.toString().toStdString();
        EXPECT_EQ(result.message, row.message) << row.id;
        EXPECT_EQ(stack.count() - before, row.undoSteps) << row.id;
    }
    EXPECT_DOUBLE_EQ(stored().red.x(), 0.708);
}

TEST_F(SpectrelPanelTypeTest, EachChangeIsOneUndoStepOfItsPanelType)
{
    const TransactionResult result = setPanelTypeSpectrelSettings(
        QVariant(quint32(tileId)), {{241, 30}, {238, QStringLiteral("custom")}, {239, 0.25}, {240, 0.65}});
    EXPECT_EQ(result.effectiveCode(), Code::Ok);
    EXPECT_EQ(stack.count(), 4);
    const Spectrel::OutputTargets target = stored();
    EXPECT_EQ(target.lumaOnlyFraction, 30);
    EXPECT_EQ(target.gamut, Spectrel::RgbTargets::Custom); // a primary mode makes the gamut custom
    EXPECT_EQ(target.greenMode, Spectrel::RgbTargets::Custom);
    EXPECT_EQ(target.green, QPointF(0.25, 0.65));
    EXPECT_EQ(setOne(242, QStringLiteral("match-input")).code, Code::Ok);
    EXPECT_EQ(stored().gamut, Spectrel::RgbTargets::MatchInput);
    EXPECT_EQ(getOne(242).value, QJsonValue(QStringLiteral("match-input")));
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(stored(), Spectrel::defaultOutputTargets());
}

TEST_F(SpectrelPanelTypeTest, ARefusedCommandFailsOnlyItsEndPoint)
{
    RefusingExecutor refusing(executor, [](const ArchiveCommand &command) {
        return dynamic_cast<const SetSpectrelLumaOnlyFractionCommand *>(&command) != nullptr;
    });
    CommandExecutor::setInstance(&refusing);
    const TransactionResult result =
        setPanelTypeSpectrelSettings(QVariant(quint32(tileId)), {{241, 30}, {242, QStringLiteral("custom")}});
    CommandExecutor::setInstance(&executor);
    EXPECT_EQ(result.effectiveCode(), Code::OperationFailed);
    EXPECT_EQ(result.results.at(241).code, Code::OperationFailed);
    EXPECT_EQ(result.results.at(242).code, Code::Ok);
    EXPECT_EQ(stored().gamut, Spectrel::RgbTargets::Custom);
    EXPECT_EQ(stored().lumaOnlyFraction, 0);
}

} // namespace
