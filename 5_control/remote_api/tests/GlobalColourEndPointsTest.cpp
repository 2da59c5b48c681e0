// The colour settings of the whole output over a project: what each endpoint reads and how it
// converts, the effective brightness, the checks of the setter, one command per changed endpoint
// and none for an equal value, the Calvio rule, and the Spectrel highlights outside the undo
// history. Requests go through the controller where the reply matters.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/TextCommand.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/endpoints/HandlerServices.h"

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/SpectrelState.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>
#include <optional>
#include <vector>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

std::string json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

std::string text(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).toStdString();
}

class GlobalColourTest : public EndPointProjectTest
{
protected:
    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, QStringLiteral("output/global-colour/") + path,
                                              body);
    }
    // The reply of a get of one endpoint, as JSON.
    std::string get(const QString &path) { return json(run(Operation::Get, path).result); }
    EndPointResult getOne(EndPointId id) { return getGlobalColourSettings(QVariant(), {id}).results.at(id); }
    EndPointResult setOne(EndPointId id, const QVariant &value)
    {
        return setGlobalColourSettings(QVariant(), {{id, value}}).results.at(id);
    }
    // The achievable luminance of each panel type in use, in place of the ones before.
    void setLuminances(const std::vector<quint16> &nits)
    {
        edit<OutputColorimetryState>(outputColorimetryStateRef, [&nits](OutputColorimetryState &state) {
            while (!state.luminances().empty())
                state.removeTemplate(state.luminances().begin()->first);
            quint32 index = 0;
            for (const quint16 each : nits)
                state.setLuminance(index++, each);
        });
    }

    RemoteIoController controller{{}, {}};
};

TEST_F(GlobalColourTest, EveryEndpointReadsTheDefaultsOfTheEditPreset)
{
    const Response whole = controller.handleOperation([] {
        OperationInput input;
        input.operation = Operation::Get;
        input.path = splitPath(QStringLiteral("output/global-colour"), QLatin1Char('/'));
        return input;
    }());
    EXPECT_EQ(whole.code, Code::Ok);
    EXPECT_EQ(json(whole.result),
              R"({"global-colour":{"brightness":4000,"brightness-limit":{"enabled":false,"value":10000},)"
              R"("calvio":{"enabled":true},"colour-temperature":65535,"extended-bit-depth":{"enabled":true},)"
              R"("gains":{"blue":"100","green":"100","intensity":"100","red":"100"},"gamma":"1",)"
              R"("overdrive":{"enabled":false},"spectrel":{"highlight-out-of-gamut-pixels-enabled":false,)"
              R"("highlight-overbright-pixels-enabled":false},"umbrel":{"enabled":true},)"
              R"("veridel":{"enabled":false,"spectral-balance":{"blue":0,"enabled":false,"green":0,"red":0},)"
              R"("spectral-boost":1,"spectral-preference":100}}})");
}

TEST_F(GlobalColourTest, EffectiveBrightness)
{
    const struct
    {
        const char *name;
        std::optional<quint16> luminance;
        bool overdrive;
        bool limitEnabled;
        quint16 limit;
        std::vector<quint16> panelTypes;
        int expected;
    } rows[] = {
        {"no override, no panel types", std::nullopt, false, false, 10000, {}, 4000},
        {"no override: the lowest", std::nullopt, false, true, 100, {5000, 3500}, 3500},
        {"held to the highest", 6000, false, false, 10000, {5000, 3500}, 5000},
        {"then to the limit", 6000, false, true, 3000, {5000, 3500}, 3000},
        {"overdrive lifts the highest", 6000, true, false, 10000, {5000, 3500}, 6000},
        {"overdrive, limit", 6000, true, true, 5500, {5000}, 5500},
        {"below both", 2000, false, true, 3000, {5000}, 2000},
    };
    for (const auto &row : rows) {
        editColour([&row](ColourPreset &colour) {
            colour.parameters.luminance = row.luminance;
            colour.parameters.overdrive = row.overdrive;
            colour.parameters.brightnessLimitEnabled = row.limitEnabled;
            colour.parameters.brightnessLimit = row.limit;
        });
        setLuminances(row.panelTypes);
        EXPECT_EQ(getOne(233).value, QJsonValue(row.expected)) << row.name;
    }
    // Without the colorimetry the panel types count as 4000 nits.
    remove(outputColorimetryStateRef);
    editColour([](ColourPreset &colour) {
        colour.parameters.luminance = 6000;
        colour.parameters.brightnessLimitEnabled = false;
    });
    EXPECT_EQ(getOne(233).value, QJsonValue(4000));
}

TEST_F(GlobalColourTest, BrightnessSetAndReset)
{
    setLuminances({5000, 3500});
    Response set = run(Operation::Set, QStringLiteral("brightness"), {{QString(), 3000}});
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_EQ(json(set.result), R"({"brightness":3000})");
    EXPECT_EQ(colour().parameters.luminance, std::optional<quint16>(3000));
    EXPECT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0).toStdString(), "Set Luminance");

    EXPECT_EQ(setOne(233, 3000).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1) << "equal: no command";

    set = run(Operation::Set, QStringLiteral("brightness"), {{QString(), -1}});
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_EQ(json(set.result), R"({"brightness":3500})") << "the lowest of the panel types";
    EXPECT_FALSE(colour().parameters.luminance);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(setOne(233, -1).code, Code::Ok);
    EXPECT_EQ(stack.count(), 2) << "already reset";

    // What the registry lets through is checked again here.
    EXPECT_EQ(setOne(233, QStringLiteral("bright")).code, Code::BadParameterType);
    EXPECT_EQ(setOne(233, 65536).code, Code::BadParameterValue);
    EXPECT_EQ(setOne(233, 65535).code, Code::Ok);
    EXPECT_EQ(run(Operation::Set, QStringLiteral("brightness"), {{QString(), 10001}}).code, Code::BadParameterValue);
}

TEST_F(GlobalColourTest, ConversionsOfGainsAndGamma)
{
    const struct
    {
        const char *path;
        QVariant value;
        quint16 stored;
        const char *readBack;
    } rows[] = {
        {"gains/red", 50, 32767, R"({"red":"50"})"},
        {"gains/green", 33.333, 21855, R"({"green":"33.35"})"},
        {"gains/blue", 99.99, 65535, R"({"blue":"100"})"},
        {"gains/intensity", 0, 0, R"({"intensity":"0"})"},
        {"gains/red", QStringLiteral("12.34"), 8093, R"({"red":"12.35"})"},
        {"gamma", 2.2, 9011, R"({"gamma":"2.2"})"},
        {"gamma", QStringLiteral("0.2"), 819, R"({"gamma":"0.2"})"},
        {"gamma", 4, 16384, R"({"gamma":"4"})"},
    };
    for (const auto &row : rows) {
        const Response set = run(Operation::Set, QLatin1String(row.path), {{QString(), row.value}});
        EXPECT_EQ(set.code, Code::Ok) << row.path;
        EXPECT_EQ(json(set.result), row.readBack) << row.path << " " << row.value.toString().toStdString();
        const ColourPreset now = colour();
        const QString path = QLatin1String(row.path);
        const quint16 stored = path == QLatin1String("gamma") ? now.parameters.colourSpace.gamma
            : path.endsWith(QLatin1String("red"))             ? now.gains.red
            : path.endsWith(QLatin1String("green"))           ? now.gains.green
            : path.endsWith(QLatin1String("blue"))            ? now.gains.blue
                                                              : now.gains.intensity;
        EXPECT_EQ(stored, row.stored) << row.path;
    }
}

TEST_F(GlobalColourTest, AValueOutsideSixteenBitsIsRefusedNotWrapped)
{
    const struct
    {
        EndPointId id;
        QVariant value;
        ResponseCode code;
    } rows[] = {
        {250, 100.02, Code::Ok},
        {250, 100.03, Code::BadParameterValue},
        {250, 200, Code::BadParameterValue},
        {250, -0.02, Code::Ok},
        {250, -1, Code::BadParameterValue},
        {250, 1e30, Code::BadParameterValue},
        {250, QStringLiteral("nan"), Code::BadParameterValue},
        {250, QStringLiteral("red"), Code::BadParameterType},
        {246, 16.0, Code::BadParameterValue},
        {246, -0.5, Code::BadParameterValue},
        {246, QStringLiteral("inf"), Code::BadParameterValue},
        {246, QStringLiteral("x"), Code::BadParameterType},
        {234, 70000, Code::BadParameterValue},
        {234, QStringLiteral("warm"), Code::BadParameterType},
    };
    for (const auto &row : rows) {
        editColour([](ColourPreset &colour) {
            colour.gains.red = 1234;
            colour.parameters.colourSpace.gamma = 4321;
            colour.parameters.colourSpace.temperature = 6500;
        });
        const EndPointResult result = setOne(row.id, row.value);
        EXPECT_EQ(result.code, row.code) << row.id << " " << row.value.toString().toStdString();
        if (row.code != Code::Ok) {
            EXPECT_EQ(colour().gains.red, 1234) << row.id << " " << row.value.toString().toStdString();
            EXPECT_EQ(colour().parameters.colourSpace.gamma, 4321);
            EXPECT_EQ(colour().parameters.colourSpace.temperature, 6500);
        } else {
            // 100.02 rounds to 100, -0.02 to 0.
            EXPECT_EQ(colour().gains.red, row.value.toDouble() > 0 ? 65535 : 0);
        }
    }
}

TEST_F(GlobalColourTest, AGroupSetRunsOneCommandPerChangedEndpointUndoneOneByOne)
{
    setLuminances({5000});
    const Response set = run(Operation::Set, QString(),
                             {{QStringLiteral("gamma"), 2.2},
                              {QStringLiteral("brightness"), 3000},
                              {QStringLiteral("overdrive/enabled"), false},
                              {QStringLiteral("veridel/spectral-boost"), 1.0}});
    EXPECT_EQ(set.code, Code::Ok);
    ASSERT_EQ(stack.count(), 2) << "overdrive and the boost are unchanged";
    // Ascending ids: brightness (233) before gamma (246).
    EXPECT_EQ(stack.text(0).toStdString(), "Set Luminance");
    EXPECT_EQ(stack.text(1).toStdString(), "Set Gamma");

    stack.undo();
    EXPECT_EQ(colour().parameters.colourSpace.gamma, 0x1000);
    EXPECT_EQ(colour().parameters.luminance, std::optional<quint16>(3000));
    EXPECT_EQ(get(QStringLiteral("gamma")), R"({"gamma":"1"})");
    stack.undo();
    EXPECT_FALSE(colour().parameters.luminance);
    EXPECT_EQ(get(QStringLiteral("brightness")), R"({"brightness":5000})");
}

TEST_F(GlobalColourTest, AnEqualValueAnswersThreeWithoutAnUndoStep)
{
    editColour([](ColourPreset &colour) {
        colour.parameters.luminance = 1200;
        colour.parameters.colourSpace.temperature = 6500;
        colour.parameters.colourSpace.gamma = 9011;
        colour.gains.green = 21855;
        colour.veridel.spectralBoost = 2.5;
        colour.veridel.redBalance = -12.5;
    });
    const EndPointValueMap equal{
        {80, true},   {112, QStringLiteral("true")},
        {205, false}, {206, 0},
        {233, 1200},  {234, 6500},
        {246, 2.2},   {248, 33.333},
        {250, 100},   {251, false},
        {260, true},  {316, false},
        {319, -12.5}, {320, 2.5},
        {321, 100},   {366, false},
    };
    const TransactionResult set = setGlobalColourSettings(QVariant(), equal);
    EXPECT_EQ(set.effectiveCode(), Code::Ok);
    for (const auto &[id, result] : set.results) {
        EXPECT_EQ(result.code, Code::Ok) << id;
    }
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(GlobalColourTest, EachSwitchAndNumberRunsItsCommand)
{
    const struct
    {
        EndPointId id;
        QVariant value;
        const char *undoText;
        std::function<bool(const ColourPreset &)> applied;
    } rows[] = {
        // Calvio first: Umbrel stays off once its row is done.
        {260, false, "Set Calvio Enabled", [](const ColourPreset &c) { return !c.parameters.calvioEnabled; }},
        {80, false, "Set Umbrel Enabled", [](const ColourPreset &c) { return !c.parameters.umbrelEnabled; }},
        {112, false, "Set Extended Bit Depth Enabled",
         [](const ColourPreset &c) { return !c.parameters.extendedBitDepthEnabled; }},
        {251, true, "Set Overdrive Enabled", [](const ColourPreset &c) { return c.parameters.overdrive; }},
        {234, 3200, "Set Colour Temperature",
         [](const ColourPreset &c) { return c.parameters.colourSpace.temperature == 3200; }},
        {247, 10, "Set Blue Gain", [](const ColourPreset &c) { return c.gains.blue == 6553; }},
        {248, 20, "Set Green Gain", [](const ColourPreset &c) { return c.gains.green == 13107; }},
        {249, 30, "Set Intensity Gain", [](const ColourPreset &c) { return c.gains.intensity == 19660; }},
        {366, true, nullptr, [](const ColourPreset &c) { return c.veridel.enabled; }},
        {316, true, nullptr, [](const ColourPreset &c) { return c.veridel.spectralBalanceEnabled; }},
        {317, -50.5, nullptr, [](const ColourPreset &c) { return c.veridel.blueBalance == -50.5; }},
        {318, 25, nullptr, [](const ColourPreset &c) { return c.veridel.greenBalance == 25.0; }},
        {319, 75.25, nullptr, [](const ColourPreset &c) { return c.veridel.redBalance == 75.25; }},
        {320, 4.5, nullptr, [](const ColourPreset &c) { return c.veridel.spectralBoost == 4.5; }},
        {321, 0, nullptr, [](const ColourPreset &c) { return c.veridel.spectralPreference == 0.0; }},
    };
    for (const auto &row : rows) {
        const int before = stack.count();
        EXPECT_EQ(setOne(row.id, row.value).code, Code::Ok) << row.id;
        EXPECT_TRUE(row.applied(colour())) << row.id;
        ASSERT_EQ(stack.count(), before + 1) << row.id;
        if (row.undoText) {
            EXPECT_EQ(stack.text(before).toStdString(), row.undoText);
        }
        stack.undo();
        EXPECT_FALSE(row.applied(colour())) << row.id << " undone";
        stack.redo();
    }
    // The read-only brightness limit belongs to no setter.
    EXPECT_EQ(setOne(5, 100).code, Code::InternalError);
    EXPECT_EQ(setOne(6, true).message, QStringLiteral("Missing endpoint handler for Brightness Limit Enabled"));
    EXPECT_EQ(run(Operation::Set, QStringLiteral("brightness-limit/value"), {{QString(), 100}}).code,
              Code::BadOperation);
    EXPECT_EQ(getOne(3).code, Code::InternalError) << "an id of another group";
}

TEST_F(GlobalColourTest, CalvioFollowsUmbrel)
{
    editColour([](ColourPreset &colour) {
        colour.parameters.umbrelEnabled = false;
        colour.parameters.calvioEnabled = true;
    });
    EXPECT_EQ(getOne(260).value, QJsonValue(false)) << "off while Umbrel is off";

    TransactionResult set = setGlobalColourSettings(QVariant(), {{80, false}, {260, false}});
    EXPECT_EQ(set.results.at(260).code, Code::BadOperation);
    EXPECT_EQ(set.results.at(260).message, QStringLiteral("Calvio cannot be set while Umbrel is disabled"));
    EXPECT_TRUE(colour().parameters.calvioEnabled);

    // Umbrel (80) is switched on first in the same request, so Calvio may follow.
    editColour([](ColourPreset &colour) { colour.parameters.calvioEnabled = false; });
    set = setGlobalColourSettings(QVariant(), {{80, true}, {260, true}});
    EXPECT_EQ(set.effectiveCode(), Code::Ok);
    EXPECT_TRUE(colour().parameters.umbrelEnabled);
    EXPECT_TRUE(colour().parameters.calvioEnabled);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(getOne(260).value, QJsonValue(true));
}

TEST_F(GlobalColourTest, HighlightsAreWrittenWithoutAnUndoStep)
{
    Response set = run(Operation::Set, QStringLiteral("spectrel"),
                       {{QStringLiteral("highlight-out-of-gamut-pixels-enabled"), true},
                        {QStringLiteral("highlight-overbright-pixels-enabled"), QStringLiteral("true")}});
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_EQ(
        json(set.result),
        R"({"spectrel":{"highlight-out-of-gamut-pixels-enabled":true,"highlight-overbright-pixels-enabled":true}})");
    const std::shared_ptr<const SpectrelState> state = committedAs<SpectrelState>(spectrelStateRef);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->highlightOutOfGamut);
    EXPECT_TRUE(state->highlightOverbright);
    EXPECT_EQ(stack.count(), 0);

    EXPECT_EQ(setOne(206, false).code, Code::Ok);
    EXPECT_FALSE(committedAs<SpectrelState>(spectrelStateRef)->highlightOverbright);
    EXPECT_TRUE(committedAs<SpectrelState>(spectrelStateRef)->highlightOutOfGamut);
    EXPECT_EQ(stack.count(), 0);

    // A transaction already open on this thread: the edit fails and changes nothing.
    {
        Archive::EditTransaction open;
        EXPECT_EQ(setOne(205, false).code, Code::OperationFailed);
    }
    EXPECT_TRUE(committedAs<SpectrelState>(spectrelStateRef)->highlightOutOfGamut);
}

TEST_F(GlobalColourTest, AMissingPresetOrSpectrelStateAnswersSix)
{
    remove(spectrelStateRef);
    const TransactionResult got = getGlobalColourSettings(QVariant(), {205, 206, 246});
    EXPECT_EQ(got.results.at(205).code, Code::NoProjectLoaded);
    EXPECT_EQ(got.results.at(206).code, Code::NoProjectLoaded);
    EXPECT_EQ(got.results.at(246).code, Code::Ok);
    EXPECT_EQ(setOne(205, true).code, Code::NoProjectLoaded);

    remove(editPresetRef);
    EXPECT_EQ(getGlobalColourSettings(QVariant(), {246}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_TRUE(getGlobalColourSettings(QVariant(), {246}).results.empty());
    EXPECT_EQ(setGlobalColourSettings(QVariant(), {{246, 2.5}}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(stack.count(), 0);
}

// A command line as a telnet client types it: every value arrives as text.
TEST_F(GlobalColourTest, ATextCommandLineSetsAndReadsBack)
{
    const auto line = [this](const char *text) {
        OperationInput input;
        EXPECT_TRUE(parseTextCommand(QString::fromLatin1(text), input)) << text;
        input.source = ServerKind::Telnet;
        const Response response = controller.handleOperation(input);
        return response.toText(input.operation == Operation::Get || input.operation == Operation::Set).toStdString();
    };
    // The reply reads the whole group back.
    const std::string set = line("set output/global-colour gamma = 2.2, gains/red=33.333, umbrel/enabled=false");
    for (const char *expected : {"global-colour/\n", "\n    calvio/\n        enabled=false\n", "\n        red=33.35\n",
                                 "\n    gamma=2.2\n", "\n    umbrel/\n        enabled=false\n"}) {
        EXPECT_NE(set.find(expected), std::string::npos) << expected << " in " << set;
    }
    EXPECT_EQ(stack.count(), 3);
    EXPECT_EQ(line("set output/global-colour/calvio/enabled=true"),
              "Bad operation\nCalvio cannot be set while Umbrel is disabled");
    EXPECT_EQ(line("get output/global-colour/gains/red"), "red=33.35\n");
    EXPECT_EQ(line("set output/global-colour/gamma=9"),
              "Bad input parameter value\nValue for endpoint 'Output Gamma' not within allowed range: [0.2:4]");
    EXPECT_EQ(stack.count(), 3);
}

TEST_F(GlobalColourTest, ABooleanThatIsNoBooleanIsRefused)
{
    EXPECT_EQ(setOne(80, QVariant()).code, Code::BadParameterType);
    EXPECT_EQ(setOne(205, QVariantList{1}).code, Code::BadParameterType);
    EXPECT_EQ(setOne(320, QStringLiteral("strong")).code, Code::BadParameterType);
    EXPECT_EQ(stack.count(), 0);
    EXPECT_EQ(text(getOne(80).value), "[true]");
}

} // namespace
