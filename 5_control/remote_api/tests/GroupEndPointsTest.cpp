// The settings of each group over a project: the group's own colour parameters, gains and spectral
// light values behind their override switches, the Umbrel-then-Calvio order of one request, the
// StarTracker switches, the name, no undo step for an equal value, and the numbers that name no
// group. Requests go through the controller where the reply matters.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/RegistryTables.h"

#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/GroupUsageTracker.h"
#include "zentavo_objects/OutputColorimetryState.h"
#include "zentavo_objects/VideoProperties.h"

#include <QJsonDocument>

#include <functional>
#include <optional>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

// Compact output has no whitespace and QJsonObject keeps its keys sorted, so a whole reply can be
// compared with one literal whose keys run in alphabetical order.
std::string groupJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

// Group 1 ("Stage Left", object 0) and group 2 (unnamed, object 1).
class GroupEndPointsTest : public EndPointProjectTest
{
protected:
    // The full descriptor table is assigned in the constructor, which gtest runs before SetUp, so
    // it is already in place when the base class sets itself up.
    GroupEndPointsTest() { descriptors = endPointDescriptors(); }

    // Requests count groups from 1 while the project stores them by object id from 0. The override
    // entries of the preset, such as groupParameters, are keyed by the object id too, so group 1
    // is entry 0 throughout these tests.
    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        // The tracker is stored under the object id that groupUsageTrackerRef names, so a lookup
        // through that reference finds it.
        project->add(USAGE_TRACKER_ARRAY_ID, std::make_unique<GroupUsageTracker>(), groupUsageTrackerRef.objectId);
        auto named = std::make_unique<Group>();
        named->name = QStringLiteral("Stage Left");
        project->add(GROUP_ARRAY_ID, std::move(named), 0);
        project->add(GROUP_ARRAY_ID, std::make_unique<Group>(), 1);
    }

    // The path is relative to groups/items/. "1/name" addresses a single setting, while plain "1"
    // addresses the whole group and the body keys are then paths below it, such as
    // "umbrel/enabled".
    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, QStringLiteral("groups/items/") + path, body);
    }
    // The empty key applies the value to the endpoint that the path itself names, not to one below
    // it.
    Response setOne(const QString &path, const QVariant &value)
    {
        return run(Operation::Set, path, {{QString(), value}});
    }
    // Keeps the result and drops the code, so a failed read shows up as text that differs from the
    // expected JSON.
    std::string get(const QString &path) { return groupJson(run(Operation::Get, path).result); }

    static const Archive::ObjectRef &firstGroup()
    {
        static const Archive::ObjectRef ref(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, 0);
        return ref;
    }
    // Takes the object id, not the group number: group(1) is the group that requests call 2. The
    // object is looked up anew on each call, so the caller sees the state after the latest command
    // or undo.
    static std::shared_ptr<const Group> group(quint32 id)
    {
        return Archive::getObject(GROUP_ARRAY_ID, id).shareAs<Group>();
    }
    // Index 0 is the object id of group 1, the group whose switches the StarTracker test changes.
    static bool starTrackerOverridden()
    {
        return Archive::getObject(videoPropertiesRef).shareAs<VideoProperties>()->hasHiddenMarkerOverride(0);
    }

    RemoteIoController controller{{}, {}};
};

// Each row runs the same cycle: the value is refused, its override is switched on, the value is
// accepted, the equal value is sent again, and both steps are undone. The undo count therefore
// goes 0, 1, 2, 2 before the stack is cleared for the next row.
TEST_F(GroupEndPointsTest, AValueBehindAnOverrideIsRefusedUntilTheOverrideIsOn)
{
    const QString colourMissing = QStringLiteral("Global colour override not enabled for this group");
    const QString gainsMissing = QStringLiteral("Global gains override not enabled for this group");
    const QString veridelMissing = QStringLiteral("Global veridel override not enabled for this group");
    const struct
    {
        const char *path;
        QVariant value;
        // The switch that has to be on first. Colour parameters, gains and veridel values have
        // separate switches, and each has its own refusal text.
        const char *overridePath;
        // A reference to one of the strings above, which therefore have to be declared before the
        // table and outlive it.
        const QString &refusal;
        // The reply is keyed by the last path segment. Gamma and gains come back as formatted
        // strings, while brightness, colour temperature and the veridel numbers stay JSON numbers.
        const char *readBack;
        // An empty text means that the row leaves the undo text unchecked.
        const char *undoText;
        // Checks the stored form, which can differ from the value sent. Gamma 2.2 is kept as 2.2 *
        // 4096 = 9011, cut to an integer. Gain 33.333 goes to the nearest 0.05 step, 33.35, and is
        // stored as 0.3335 * 65535 = 21855, which is why it reads back as "33.35".
        std::function<bool(const ColourPreset &)> stored;
    } rows[] = {
        {"brightness", 3000, "global-colour-override", colourMissing, R"({"brightness":3000})", "Set Luminance",
         [](const ColourPreset &c) { return c.groupParameters.at(0).luminance == std::optional<quint16>(3000); }},
        {"colour-temperature", 5600, "global-colour-override", colourMissing, R"({"colour-temperature":5600})",
         "Set Colour Temperature",
         [](const ColourPreset &c) { return c.groupParameters.at(0).colourSpace.temperature == 5600; }},
        {"gamma", 2.2, "global-colour-override", colourMissing, R"({"gamma":"2.2"})", "Set Gamma",
         [](const ColourPreset &c) { return c.groupParameters.at(0).colourSpace.gamma == 9011; }},
        {"umbrel/enabled", false, "global-colour-override", colourMissing, R"({"enabled":false})", "Set Umbrel Enabled",
         [](const ColourPreset &c) { return !c.groupParameters.at(0).umbrelEnabled; }},
        {"overdrive/enabled", true, "global-colour-override", colourMissing, R"({"enabled":true})",
         "Set Overdrive Enabled", [](const ColourPreset &c) { return c.groupParameters.at(0).overdrive; }},
        {"gains/red", 50, "global-gains-override", gainsMissing, R"({"red":"50"})", "Set Red Gain",
         [](const ColourPreset &c) { return c.groupGains.at(0).red == 32767; }},
        {"gains/intensity", 33.333, "global-gains-override", gainsMissing, R"({"intensity":"33.35"})",
         "Set Intensity Gain", [](const ColourPreset &c) { return c.groupGains.at(0).intensity == 21855; }},
        {"veridel/enabled", true, "global-veridel-override", veridelMissing, R"({"enabled":true})", "",
         [](const ColourPreset &c) { return c.groupVeridel.at(0).enabled; }},
        {"veridel/spectral-boost", 2.5, "global-veridel-override", veridelMissing, R"({"spectral-boost":2.5})", "",
         [](const ColourPreset &c) { return c.groupVeridel.at(0).spectralBoost == 2.5; }},
        {"veridel/spectral-balance/red", -20.5, "global-veridel-override", veridelMissing, R"({"red":-20.5})", "",
         [](const ColourPreset &c) { return c.groupVeridel.at(0).redBalance == -20.5; }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        // A copy, not a reference, because the preset is compared with it after the refusal and
        // again after the undo.
        const ColourPreset before = colour();
        const QString path = QStringLiteral("1/") + QLatin1String(row.path);
        Response set = setOne(path, row.value);
        EXPECT_EQ(set.code, Code::BadOperation);
        EXPECT_TRUE(set.messages.contains(row.refusal)) << set.messages.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(stack.count(), 0);
        EXPECT_EQ(colour(), before);

        // Switching the override on is a command of its own. Assertions stop the test here, since
        // without this step the checks below would fail for an unrelated reason.
        ASSERT_EQ(setOne(QStringLiteral("1/") + QLatin1String(row.overridePath), true).code, Code::Ok);
        ASSERT_EQ(stack.count(), 1);
        set = setOne(path, row.value);
        EXPECT_EQ(set.code, Code::Ok);
        EXPECT_EQ(groupJson(set.result), row.readBack);
        // Has to hold before text(1) is read, because that index exists once there are two steps.
        ASSERT_EQ(stack.count(), 2);
        if (*row.undoText) {
            EXPECT_EQ(stack.text(1).toStdString(), row.undoText);
        }
        EXPECT_TRUE(row.stored(colour()));
        EXPECT_EQ(colour().parameters, before.parameters) << "the defaults stay";
        EXPECT_EQ(colour().gains, before.gains);

        EXPECT_EQ(setOne(path, row.value).code, Code::Ok);
        EXPECT_EQ(stack.count(), 2) << "an equal value adds no step";

        stack.undo();
        stack.undo();
        EXPECT_EQ(colour(), before) << "undone";
        // The next row expects a count of 0 before its first command, so the undone commands must
        // not linger as redo steps.
        stack.clear();
    }
}

// Group 2 has no override entries, so a change to the preset-wide values has to appear in its
// reply. The three edited values show up as 6500, "50" (level 32767 of 65535) and 3.
TEST_F(GroupEndPointsTest, WithoutOverridesTheGroupReadsTheDefaults)
{
    editColour([](ColourPreset &colour) {
        colour.parameters.colourSpace.temperature = 6500;
        colour.gains.red = 32767;
        colour.veridel.spectralBoost = 3.0;
    });
    // A read of the whole group nests the settings under the group number. The group is stored
    // without a name, so "Group 2" is built from its number.
    EXPECT_EQ(get(QStringLiteral("2")),
              R"({"2":{"brightness":4000,"brightness-limit":{"enabled":false,"value":10000},"calvio":{"enabled":true},)"
              R"("colour-temperature":6500,"extended-bit-depth":{"enabled":true},"gains":{"blue":"100",)"
              R"("green":"100","intensity":"100","red":"50"},"gamma":"1","global-colour-override":false,)"
              R"("global-gains-override":false,"global-startracker-override":false,"global-veridel-override":false,)"
              R"("name":"Group 2","overdrive":{"enabled":false},"startracker":{"enabled":false},)"
              R"("umbrel":{"enabled":true},"veridel":{"enabled":false,"spectral-balance":{"blue":0,"enabled":false,)"
              R"("green":0,"red":0},"spectral-boost":3,"spectral-preference":100}}})");
}

// Follows one reading through its three sources: the panel values, the group's own luminance and
// the group's own limit.
TEST_F(GroupEndPointsTest, BrightnessOfAnOverrideFollowsThePanelTypesAndTheLimit)
{
    // Two different panel values make it visible which one a reading takes.
    edit<OutputColorimetryState>(outputColorimetryStateRef, [](OutputColorimetryState &state) {
        state.setLuminance(0, 5000);
        state.setLuminance(1, 3500);
    });
    EXPECT_EQ(get(QStringLiteral("1/brightness")), R"({"brightness":3500})") << "no override: the lowest";
    ColourParameters parameters;
    // Above both panel values on purpose: 6000 reads back as 5000, the higher of the two, and
    // neither as the stored 6000 nor as the 3500 read without an override.
    parameters.luminance = 6000;
    editColour([&parameters](ColourPreset &colour) { colour.groupParameters[0] = parameters; });
    EXPECT_EQ(get(QStringLiteral("1/brightness")), R"({"brightness":5000})");
    editColour([](ColourPreset &colour) {
        colour.groupParameters[0].brightnessLimitEnabled = true;
        // The enabled limit lies below the 5000 read before, so it decides the reading: 3000.
        colour.groupParameters[0].brightnessLimit = 3000;
    });
    EXPECT_EQ(get(QStringLiteral("1/brightness")), R"({"brightness":3000})");
    EXPECT_EQ(get(QStringLiteral("2/brightness")), R"({"brightness":3500})") << "the other group keeps the defaults";
}

// Calvio can be switched on while Umbrel is on, so a request that carries both depends on the
// order in which they are applied.
TEST_F(GroupEndPointsTest, UmbrelIsSetBeforeCalvioInOneRequest)
{
    ColourParameters parameters;
    parameters.umbrelEnabled = false;
    parameters.calvioEnabled = false;
    // Both switches start off in the group's own entry. This edit sets up the preset without
    // adding an undo step, as the count of 0 further down requires.
    editColour([&parameters](ColourPreset &colour) { colour.groupParameters[0] = parameters; });
    EXPECT_EQ(get(QStringLiteral("1/calvio/enabled")), R"({"enabled":false})");

    // Umbrel already is off, so that half changes nothing, and Calvio is refused. Neither half
    // leaves an undo step.
    Response set = run(Operation::Set, QStringLiteral("1"),
                       {{QStringLiteral("umbrel/enabled"), false}, {QStringLiteral("calvio/enabled"), true}});
    EXPECT_EQ(set.code, Code::BadOperation);
    EXPECT_TRUE(set.messages.contains(QStringLiteral("Calvio cannot be set while Umbrel is disabled")));
    EXPECT_EQ(stack.count(), 0);

    // A QVariantMap iterates by key, which puts "calvio/enabled" first. The request can succeed
    // only if the handler applies Umbrel first whatever the order of the body.
    set = run(Operation::Set, QStringLiteral("1"),
              {{QStringLiteral("umbrel/enabled"), true}, {QStringLiteral("calvio/enabled"), true}});
    EXPECT_EQ(set.code, Code::Ok);
    // A set on the whole group answers in the same nested form as a read, under the group number.
    const QJsonObject readBack = set.result.value(QStringLiteral("1")).toObject();
    EXPECT_EQ(groupJson(readBack.value(QStringLiteral("calvio")).toObject()), R"({"enabled":true})");
    EXPECT_EQ(groupJson(readBack.value(QStringLiteral("umbrel")).toObject()), R"({"enabled":true})");
    EXPECT_EQ(stack.count(), 2);
    EXPECT_TRUE(colour().groupParameters.at(0).calvioEnabled);
}

// Calls the handler directly with endpoint ids: 142 is the gains override and 151 the red gain.
TEST_F(GroupEndPointsTest, AnOverrideSwitchedOnInTheRequestIsNotSeenBeforeCalvio)
{
    // The gain compares with the preset the request found, which had no gains override.
    TransactionResult set = setGroup(1u, {{142, true}, {151, 50}});
    EXPECT_EQ(set.results.at(142).code, Code::Ok);
    EXPECT_EQ(set.results.at(151).code, Code::BadOperation);
    // Takes back the override that was accepted, so that the second request again starts from a
    // preset without one.
    stack.undo();
    stack.clear();

    // Calvio (147) reads the preset again, and the gains after it (148 to 151) read that one.
    editColour([](ColourPreset &colour) { colour.groupParameters[0] = ColourParameters(); });
    // The group's own colour entry, added just above, is what lets 147 be accepted. With 147
    // between them, 151 sees the override that 142 stored and writes 50 percent as level 32767.
    set = setGroup(1u, {{142, true}, {147, false}, {151, 50}});
    EXPECT_EQ(set.effectiveCode(), Code::Ok);
    EXPECT_EQ(colour().groupGains.at(0).red, 32767);
    EXPECT_FALSE(colour().groupParameters.at(0).calvioEnabled);
}

// These switches are kept in the video properties rather than in the colour preset, and a value
// without its override answers OperationFailed where the colour values answer BadOperation.
TEST_F(GroupEndPointsTest, StarTrackerSwitches)
{
    Response set = setOne(QStringLiteral("1/startracker/enabled"), true);
    EXPECT_EQ(set.code, Code::OperationFailed);
    EXPECT_TRUE(set.messages.contains(QStringLiteral("StarTracker override not enabled for this group")));

    // Unlike a gain, this value does see an override that the same request switches on, so both
    // are accepted and leave one undo step each.
    set = run(Operation::Set, QStringLiteral("1"),
              {{QStringLiteral("global-startracker-override"), true}, {QStringLiteral("startracker/enabled"), true}});
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_TRUE(starTrackerOverridden());
    EXPECT_EQ(get(QStringLiteral("1/startracker/enabled")), R"({"enabled":true})");
    EXPECT_EQ(get(QStringLiteral("2/startracker/enabled")), R"({"enabled":false})");
    EXPECT_EQ(stack.count(), 2);

    EXPECT_EQ(setOne(QStringLiteral("1/global-startracker-override"), true).code, Code::Ok);
    EXPECT_EQ(stack.count(), 2) << "already on";
    EXPECT_EQ(setOne(QStringLiteral("1/global-startracker-override"), false).code, Code::Ok);
    EXPECT_FALSE(starTrackerOverridden());
}

// The name shown can differ from the name stored. Whether a set is a change is decided against the
// stored one.
TEST_F(GroupEndPointsTest, NameIsSetAgainstTheStoredName)
{
    EXPECT_EQ(get(QStringLiteral("1/name")), R"({"name":"Stage Left"})");
    EXPECT_EQ(get(QStringLiteral("2/name")), R"({"name":"Group 2"})");

    EXPECT_EQ(setOne(QStringLiteral("1/name"), QStringLiteral("Stage Left")).code, Code::Ok);
    EXPECT_EQ(stack.count(), 0);
    // "Group 2" is only shown: the stored name is empty, so this is a rename.
    EXPECT_EQ(setOne(QStringLiteral("2/name"), QStringLiteral("Group 2")).code, Code::Ok);
    EXPECT_EQ(group(1)->name, QStringLiteral("Group 2"));
    // An empty name is accepted and stored as it is, after which the group is again shown by its
    // number.
    EXPECT_EQ(setOne(QStringLiteral("2/name"), QStringLiteral("")).code, Code::Ok);
    EXPECT_TRUE(group(1)->name.isEmpty());
    ASSERT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.text(0).toStdString(), "Rename Group");
    // Undoes the second rename alone, so the name from the first one returns.
    stack.undo();
    EXPECT_EQ(group(1)->name, QStringLiteral("Group 2"));
}

// This setting is accepted without the colour override, in contrast to the values in the table
// test. The write then goes to the preset-wide parameters, which group 2 reads as well.
TEST_F(GroupEndPointsTest, ExtendedBitDepthNeedsNoOverride)
{
    EXPECT_EQ(setOne(QStringLiteral("1/extended-bit-depth/enabled"), false).code, Code::Ok);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0).toStdString(), "Set Extended Bit Depth Enabled");
    EXPECT_FALSE(colour().parameters.extendedBitDepthEnabled) << "a group without an override edits the defaults";
}

TEST_F(GroupEndPointsTest, NumbersThatNameNoGroup)
{
    // Object 5 would be group 6. It is added and removed again, so that "6" names a deleted group
    // while "7" names one that was not there at all.
    project->add(GROUP_ARRAY_ID, std::make_unique<Group>(), 5);
    remove(Archive::ObjectRef(Archive::CURRENT_DATABASE, GROUP_ARRAY_ID, 5));
    // "0" has no object id below it, "x" is no number, 4294967295 is the largest 32-bit value and
    // 99999999999 does not fit into 32 bits. They have to give the same answer as a plain unknown
    // number, without wrapping round to an existing group.
    for (const char *number : {"0", "x", "7", "6", "4294967295", "99999999999"}) {
        SCOPED_TRACE(number);
        for (const quint8 operation : {Operation::Get, Operation::Set}) {
            const Response reply = operation == Operation::Get
                ? run(operation, QLatin1String(number) + QStringLiteral("/name"))
                : setOne(QLatin1String(number) + QStringLiteral("/name"), QStringLiteral("new"));
            EXPECT_EQ(reply.code, Code::ObjectNotFound);
            EXPECT_EQ(reply.messages, QStringList{QStringLiteral("Group not found")});
        }
    }
    // A null key, passed straight to the handler, is treated like an unknown number.
    EXPECT_EQ(getGroup(QVariant(), {145}).effectiveCode(), Code::ObjectNotFound);
    EXPECT_EQ(stack.count(), 0);

    QList<QVariant> keys;
    EXPECT_EQ(listGroupKeys(keys).effectiveCode(), Code::Ok);
    // The keys are the numbers used in requests, starting at 1, and the deleted object 5 is left
    // out.
    EXPECT_EQ(keys, (QList<QVariant>{1u, 2u}));
}

TEST_F(GroupEndPointsTest, ARefusedCommandAnswersTwelveAndTheOthersAreStillTried)
{
    // Wraps the normal executor and refuses commands with the rename text, so 145 fails while 139
    // is carried out.
    endpoint_test::RefusingExecutor refusing(
        executor, [](const ArchiveCommand &command) { return command.text() == QStringLiteral("Rename Group"); });
    CommandExecutor::setInstance(&refusing);
    const TransactionResult set = setGroup(2u, {{139, false}, {145, QStringLiteral("Back")}});
    // The normal executor is put back before the checks, because the refusing one is a local
    // object that must not stay installed after this test.
    CommandExecutor::setInstance(&executor);
    EXPECT_EQ(set.results.at(145).code, Code::OperationFailed);
    EXPECT_EQ(set.results.at(139).code, Code::Ok);
    // One failed setting decides the code of the whole transaction, although the other one
    // succeeded.
    EXPECT_EQ(set.effectiveCode(), Code::OperationFailed);
    EXPECT_EQ(stack.count(), 1);
}

// Takes the project apart step by step, so the order matters: first the video properties, then the
// edit preset, and finally the project itself.
TEST_F(GroupEndPointsTest, WithoutAProjectOrItsObjectsTheAnswerIsSix)
{
    remove(videoPropertiesRef);
    // Without the video properties the refusal is attached to the single setting, so the test
    // looks at its own result.
    EXPECT_EQ(getGroup(1u, {143}).results.at(143).code, Code::NoProjectLoaded);
    EXPECT_EQ(setGroup(1u, {{161, true}}).results.at(161).code, Code::NoProjectLoaded);
    remove(editPresetRef);
    EXPECT_EQ(getGroup(1u, {145}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setGroup(1u, {{145, QStringLiteral("x")}}).effectiveCode(), Code::NoProjectLoaded);
    closeProject();
    EXPECT_EQ(getGroup(1u, {145}).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(setGroup(1u, {{145, QStringLiteral("x")}}).effectiveCode(), Code::NoProjectLoaded);
    QList<QVariant> keys;
    EXPECT_EQ(listGroupKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    EXPECT_EQ(stack.count(), 0);
}

} // namespace
