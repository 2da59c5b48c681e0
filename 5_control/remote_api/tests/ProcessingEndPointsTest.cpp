// Colour replace, the fourteen-way colour correction, the scaler and the seam and module switches
// over the API: values in tenths, one command per changed switch or value, the correction's values
// of one request gathered into at most an offsets and a colours command run after the rest, and a
// refused command reported on every endpoint whose value went into it.

#include "OverrideProject.h"

#include "remote_api/endpoints/EndPointHandlers.h"

#include "commands/ActiveAreaCommands.h"
#include "commands/ColourReplaceCommands.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/MirelModeData.h"

using namespace RemoteApi;
using endpoint_test::OverrideProjectTest;

namespace {

// Sends maps of endpoint ids and values to the processing handler and checks three things: the
// result of each endpoint, the stored settings and the commands on the stack. Some requests go by
// path through the inherited set and get, others straight to the handler. The order and number of
// commands matter as much as the values, because correction values are gathered while switches and
// colour replace values each make their own command. To see a partial failure, a test replaces the
// command executor with one that refuses a single command class.
constexpr EndPointId RedHue = 38;
constexpr EndPointId GreenHue = 26;
constexpr EndPointId BlueHue = 13;
// White and black values are stored as offsets, the hues above as colours. That split decides
// which of the two commands carries a value.
constexpr EndPointId WhiteRed = 48;
constexpr EndPointId BlackBlue = 9;
constexpr EndPointId CorrectionEnabled = 24;

class ProcessingEndPoints : public OverrideProjectTest
{
protected:
    // Goes to the handler without the controller. These settings belong to no collection, so the
    // item key is left invalid.
    static TransactionResult setMany(const EndPointValueMap &values)
    {
        return setProcessingSettings(QVariant(), values);
    }
    static EndPointResult setOne(EndPointId id, const QVariant &value) { return setMany({{id, value}}).results.at(id); }
    static EndPointResult getOne(EndPointId id) { return getProcessingSettings(QVariant(), {id}).results.at(id); }
    template<class Command> bool isCommand(int index) const
    {
        // The cast gives null for a command of another class, which makes the answer false.
        return dynamic_cast<const Command *>(stack.command(index)) != nullptr;
    }
    // Refuses every command of the class.
    template<class Command> void refuse()
    {
        // Wraps the fixture's own executor and not the refusing one set before, so a second call
        // replaces the first refusal and does not add to it. The assignment destroys the old
        // wrapper, so the new one has to be installed before another command runs.
        refusing = std::make_unique<endpoint_test::RefusingExecutor>(
            executor, [](const ArchiveCommand &command) { return dynamic_cast<const Command *>(&command) != nullptr; });
        CommandExecutor::setInstance(refusing.get());
    }

    // Owns the wrapper while it is installed, since setInstance is given a bare pointer.
    std::unique_ptr<endpoint_test::RefusingExecutor> refusing;
};

TEST_F(ProcessingEndPoints, TwoListsMakeTwoCommandsOffsetsFirst)
{
    // The hue is named first, yet the offsets command comes first on the stack: the handler fixes
    // the order, not the request. 12.5 is stored as 125 and -3.0 as -30.
    const TransactionResult result = setMany({{RedHue, 12.5}, {WhiteRed, -3.0}});
    EXPECT_EQ(result.effectiveCode(), Code::Ok);
    EXPECT_EQ(result.results.at(RedHue).code, Code::Ok);
    EXPECT_EQ(result.results.at(WhiteRed).code, Code::Ok);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_TRUE(isCommand<SetColourCorrectionRgbCommand>(0));
    EXPECT_TRUE(isCommand<SetColourCorrectionSpectrumCommand>(1));
    EXPECT_EQ(colour().correction.colours[0].hue, 125);
    EXPECT_EQ(colour().correction.rgbOffsets[0].red, -30);

    // Three colours of one request are one command; equal values none.
    EXPECT_EQ(setMany({{GreenHue, 10.0}, {BlueHue, -20.0}, {RedHue, 12.5}}).effectiveCode(), Code::Ok);
    // Two new hues and one unchanged make a single command, so the count goes from 2 to 3.
    EXPECT_EQ(stack.count(), 3);
    EXPECT_EQ(colour().correction.colours[4].hue, 100);
    EXPECT_EQ(colour().correction.colours[8].hue, -200);
    EXPECT_EQ(setOne(GreenHue, 10.0).code, Code::Ok);
    EXPECT_EQ(stack.count(), 3);
}

TEST_F(ProcessingEndPoints, ValuesAreTenthsTruncatedTowardZero)
{
    EXPECT_EQ(set(QStringLiteral("processing/colour-correct/red/hue"), 12.39).code, Code::Ok);
    // 12.39 is 123.9 tenths and is cut to 123, which reads back as 12.3.
    EXPECT_EQ(colour().correction.colours[0].hue, 123);
    EXPECT_EQ(json(get(QStringLiteral("processing/colour-correct/red/hue")).result), R"({"hue":"12.3"})");
    EXPECT_EQ(setOne(RedHue, -12.39).code, Code::Ok);
    // The negative side shows that the value is cut toward zero: rounding down would give -124.
    EXPECT_EQ(colour().correction.colours[0].hue, -123);
    EXPECT_EQ(setOne(BlackBlue, QStringLiteral("dark")).code, Code::BadParameterType);
    // Tenths beyond 16 bits would wrap; the registry's range keeps such values out of the
    // controller, and the handler refuses them too.
    EXPECT_EQ(setOne(BlackBlue, 1.0e6).code, Code::BadParameterValue);
    // A million is ten million tenths, far beyond the 32767 a signed 16-bit value can hold. The
    // colour replace tolerance has the same limit check.
    EXPECT_EQ(setOne(56, 1.0e6).code, Code::BadParameterValue);
}

TEST_F(ProcessingEndPoints, ARefusedListCommandIsReportedOnItsOwnEndPoints)
{
    refuse<SetColourCorrectionRgbCommand>();
    // White red and black blue travel in the same offsets command, so its refusal fails both. The
    // hue is in the other command and succeeds.
    const TransactionResult rgbRefused = setMany({{RedHue, 12.5}, {WhiteRed, -3.0}, {BlackBlue, 4.0}});
    // One failed endpoint is enough to make the code of the whole request a failure, although part
    // of it was carried out.
    EXPECT_EQ(rgbRefused.effectiveCode(), Code::OperationFailed);
    EXPECT_EQ(rgbRefused.results.at(WhiteRed).code, Code::OperationFailed);
    EXPECT_EQ(rgbRefused.results.at(BlackBlue).code, Code::OperationFailed);
    EXPECT_EQ(rgbRefused.results.at(RedHue).code, Code::Ok) << "the accepted colours command keeps its 3";
    ASSERT_EQ(stack.count(), 1);
    EXPECT_TRUE(isCommand<SetColourCorrectionSpectrumCommand>(0));
    EXPECT_EQ(colour().correction.rgbOffsets[0].red, 0);

    // Offsets are accepted again from here, as this refusal takes the place of the earlier one.
    refuse<SetColourCorrectionSpectrumCommand>();
    const TransactionResult coloursRefused = setMany({{BlueHue, 5.0}, {WhiteRed, -3.0}});
    EXPECT_EQ(coloursRefused.results.at(BlueHue).code, Code::OperationFailed);
    EXPECT_EQ(coloursRefused.results.at(WhiteRed).code, Code::Ok);
    EXPECT_EQ(coloursRefused.effectiveCode(), Code::OperationFailed);
}

TEST_F(ProcessingEndPoints, TheEnabledSwitchRunsBeforeTheLists)
{
    // The switch makes a command of its own ahead of the gathered values, so it is not merged into
    // the colours command.
    EXPECT_EQ(setMany({{CorrectionEnabled, true}, {RedHue, 1.0}}).effectiveCode(), Code::Ok);
    ASSERT_EQ(stack.count(), 2);
    EXPECT_TRUE(isCommand<SetColourCorrectionEnabledCommand>(0));
    EXPECT_TRUE(isCommand<SetColourCorrectionSpectrumCommand>(1));
    EXPECT_EQ(getOne(CorrectionEnabled).value, QJsonValue(true));
}

TEST_F(ProcessingEndPoints, ColourReplaceBuildsOnEachChangeOfTheRequest)
{
    EXPECT_EQ(set(QStringLiteral("processing/colour-replace/colour-from/green"), 200).code, Code::Ok);
    // Setting one channel keeps the other two.
    EXPECT_EQ(colour().replace.source, QColor(0, 200, 0));
    EXPECT_EQ(stack.count(), 1);

    // Each value makes its own command here. The second has to start from the colour the first one
    // left, or the red 10 would be lost again.
    EXPECT_EQ(setMany({{58, 10}, {59, 20}}).effectiveCode(), Code::Ok);
    ASSERT_EQ(stack.count(), 3);
    EXPECT_EQ(colour().replace.source, QColor(10, 20, 0));
    // A colour channel ends at 255.
    EXPECT_EQ(setOne(64, 256).code, Code::BadParameterValue);

    EXPECT_EQ(setOne(56, 25.5).code, Code::Ok);
    EXPECT_EQ(colour().replace.colourTolerance, 255);
    EXPECT_EQ(getOne(56).value, QJsonValue(QStringLiteral("25.5")));

    const int steps = stack.count();
    // This is the method already in use, so the request succeeds without a command.
    EXPECT_EQ(setOne(61, QStringLiteral("set-to-colour")).code, Code::Ok);
    EXPECT_EQ(stack.count(), steps);
    // Method names are compared with their case, and an unknown one is refused with a message.
    const EndPointResult upper = setOne(61, QStringLiteral("SET-TO-COLOUR"));
    EXPECT_EQ(upper.code, Code::BadParameterValue);
    EXPECT_EQ(upper.message, QStringLiteral("Unrecognised colour replace method"));
    EXPECT_EQ(setOne(61, QStringLiteral("transform-to-colour")).code, Code::Ok);
    EXPECT_EQ(getOne(61).value, QJsonValue(QStringLiteral("transform-to-colour")));

    EXPECT_EQ(setOne(57, true).code, Code::Ok);
    EXPECT_EQ(getOne(57).value, QJsonValue(true));
}

TEST_F(ProcessingEndPoints, FeaturesAreCheckedPerEndPoint)
{
    setPlatform(endpoint_test::platformOf("Dunlo"));
    // One request mixes features the platform has with features it lacks. The scaler still
    // answers, so a feature missing for one endpoint does not fail the others.
    const TransactionResult got = getProcessingSettings(QVariant(), {57, 263, 24});
    EXPECT_EQ(got.results.at(57).message, QStringLiteral("Colour replace not supported on this platform"));
    EXPECT_EQ(got.results.at(24).message, QStringLiteral("Colour correct not supported on this platform"));
    EXPECT_EQ(got.results.at(263).code, Code::Ok);
    EXPECT_EQ(setOne(RedHue, 3.0).code, Code::NotSupported);
    EXPECT_EQ(stack.count(), 0);

    setPlatform(endpoint_test::platformOf("Ferro"));
    EXPECT_EQ(getOne(263).message, QStringLiteral("Video scaler not supported on this platform"));
}

TEST_F(ProcessingEndPoints, TheScalerAndTheSeamAndModuleSwitches)
{
    // Pairs each switch with a reader of its stored flag, since the scaler's is kept in the edit
    // preset and the other two in the mode data.
    const struct
    {
        EndPointId id;
        std::function<bool()> stored;
    } rows[] = {
        {263,
         [] {
             // The holder keeps the object alive while the flag is read through it.
             const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
             return holder.as<EditPreset>()->activeAreaPreset->flag;
         }},
        {231, [] { return Archive::getObject(mirelModeDataRef).as<MirelModeData>()->moduleCmsEnabled; }},
        {232, [] { return Archive::getObject(mirelModeDataRef).as<MirelModeData>()->seamCorrectionEnabled; }},
    };
    for (const auto &row : rows) {
        // Starts from whatever is stored, so the test does not depend on the default of a switch.
        const bool before = row.stored();
        EXPECT_EQ(getOne(row.id).value, QJsonValue(before)) << row.id;
        EXPECT_EQ(setOne(row.id, before).code, Code::Ok) << row.id;
        // Taken after the unchanged value was written, so the step counted below belongs to the
        // real change.
        const int steps = stack.count();
        EXPECT_EQ(setOne(row.id, !before).code, Code::Ok) << row.id;
        EXPECT_EQ(row.stored(), !before) << row.id;
        EXPECT_EQ(stack.count(), steps + 1) << row.id;
    }
    // Without a project neither reading nor writing can work, and both report that for the request
    // as a whole.
    closeProject();
    EXPECT_EQ(getProcessingSettings(QVariant(), {263}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setMany({{263, true}}).effectiveCode(), Code::NoProjectLoaded);
}

} // namespace
