// The presets over a project: the listing by number, names and status of each preset, the active
// preset's name and number, recalling a preset by number, renaming with undo, the numbers that
// name no preset, and a project without its preset directory or edit preset. Requests go through
// the controller where the reply matters.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/endpoints/EndPointHandlers.h"
#include "remote_api/registry/RegistryTables.h"

#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Preset.h"

#include <QJsonDocument>

#include <limits>

using namespace RemoteApi;
using endpoint_test::EndPointProjectTest;

namespace {

// Runs the preset handlers over a small project that is rebuilt for each test, partly through the
// controller and partly by direct calls that bypass its checks. A preset number leads through the
// directory to an object id, and the id to the stored preset, while the edit preset remembers the
// active one by object id. The tests therefore ask by number and check by id. Changes arrive as
// commands on the stack, whose count shows whether a request really changed something. Replies are
// compared as compact JSON text.
std::string presetJson(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
}

using PresetDirectory = ArchiveDirectory<Preset, PRESET_ARRAY_ID>;

// Presets 3 ("Walk In", object 1), 7 (unnamed, object 2) and 12.5 ("Half", object 3); object 4
// is a preset the directory does not number.
class PresetEndPointsTest : public EndPointProjectTest
{
protected:
    // Done in the constructor so that the table is filled before SetUp runs.
    PresetEndPointsTest() { descriptors = endPointDescriptors(); }

    void SetUp() override
    {
        EndPointProjectTest::SetUp();
        auto directory = std::make_unique<PresetDirectory>();
        const struct
        {
            double number;
            quint32 id;
            const char *name;
        } presets[] = {{3.0, 1, "Walk In"}, {7.0, 2, ""}, {12.5, 3, "Half"}};
        for (const auto &each : presets) {
            auto preset = std::make_unique<Preset>();
            preset->name = QLatin1String(each.name);
            project->add(PRESET_ARRAY_ID, std::move(preset), each.id);
            // Number and object id are kept different on purpose: 7 leads to object 2. A handler
            // that mistook one for the other would reach the wrong preset.
            directory->enter(each.number, each.id);
        }
        // Stored but not entered in the directory, so it can be made active although it has no
        // number.
        project->add(PRESET_ARRAY_ID, std::make_unique<Preset>(), 4);
        // The directory is handed over after its last entry, since the move leaves the local
        // pointer empty.
        project->add(MISC_ARRAY_ID, std::move(directory), presetDirectoryRef.objectId);
    }

    Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        return endpoint_test::telnetOperation(controller, operation, path, body);
    }
    Response setOne(const QString &path, const QVariant &value)
    {
        // The value goes under an empty key because the path already names the one endpoint to
        // set.
        return run(Operation::Set, path, {{QString(), value}});
    }
    std::string get(const QString &path) { return presetJson(run(Operation::Get, path).result); }

    static quint32 activeId() { return Archive::getObject(editPresetRef).shareAs<EditPreset>()->activePresetId; }
    static void setActive(quint32 id)
    {
        // Writes the edit preset directly and leaves the command stack alone, so the counts in the
        // tests cover just the requests made afterwards.
        edit<EditPreset>(editPresetRef, [id](EditPreset &preset) { preset.activePresetId = id; });
    }
    // The name as stored, which for an unnamed preset is empty and not the text a reply shows.
    static QString storedName(quint32 id) { return Archive::getObject(PRESET_ARRAY_ID, id).shareAs<Preset>()->name; }

    RemoteIoController controller{{}, {}};
};

TEST_F(PresetEndPointsTest, TheListingGivesTheNumbersAsNumbers)
{
    QList<QVariant> keys;
    EXPECT_EQ(listPresetKeys(keys).effectiveCode(), Code::Ok);
    EXPECT_EQ(keys, (QList<QVariant>{3.0, 7.0, 12.5}));
    // The type is checked separately, since QVariant compares numbers by value and an integer 3
    // would equal 3.0 above.
    for (const QVariant &key : keys)
        EXPECT_EQ(key.userType(), QMetaType::Double);
}

TEST_F(PresetEndPointsTest, NamesAndStatusOfEachPreset)
{
    setActive(2);
    EXPECT_EQ(get(QStringLiteral("presets/items/3/name")), R"({"name":"Walk In"})");
    // A preset without a name is shown as "Preset" and its number. The text is made up for the
    // reply, and the stored name stays empty.
    EXPECT_EQ(get(QStringLiteral("presets/items/7/name")), R"({"name":"Preset 7"})");
    EXPECT_EQ(get(QStringLiteral("presets/items/7/status")), R"({"status":"Active"})");
    EXPECT_EQ(get(QStringLiteral("presets/items/3/status")), R"({"status":"Inactive"})");
    EXPECT_EQ(storedName(2), QString()) << "reading does not name it";
}

TEST_F(PresetEndPointsTest, TheActivePreset)
{
    // With no preset active the reply is still complete, with an empty name and the number 0.
    EXPECT_EQ(get(QStringLiteral("presets/active")), R"({"active":{"name":"","number":"0"}})");
    setActive(1);
    EXPECT_EQ(get(QStringLiteral("presets/active")), R"({"active":{"name":"Walk In","number":"3"}})");
    setActive(2);
    EXPECT_EQ(get(QStringLiteral("presets/active")), R"({"active":{"name":"Preset 7","number":"7"}})");
    setActive(3);
    // Preset 12.5 is reported as 12.
    EXPECT_EQ(get(QStringLiteral("presets/active/number")), R"({"number":"12"})") << "the whole part";
    setActive(4);
    // Object 4 is active but unknown to the directory. Its number reads "-", and the made-up name
    // gets "inf" in the number's place.
    EXPECT_EQ(get(QStringLiteral("presets/active")), R"({"active":{"name":"Preset inf","number":"-"}})")
        << "a preset without a number";
}

TEST_F(PresetEndPointsTest, RecallByNumber)
{
    setActive(1);
    // Number 7 goes through the directory to object 2, and that id is what the edit preset stores.
    Response set = setOne(QStringLiteral("presets/active/number"), 7);
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_EQ(presetJson(set.result), R"({"number":"7"})");
    EXPECT_EQ(activeId(), 2u);
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0).toStdString(), "Apply Preset");

    // The text "7" is converted before the comparison, so it counts as the same preset.
    EXPECT_EQ(setOne(QStringLiteral("presets/active/number"), QStringLiteral("7")).code, Code::Ok);
    EXPECT_EQ(stack.count(), 1) << "already active: no command";

    // Preset 5 is within 1 to 128 but not in the directory, so it is not found, while 0 and 129
    // miss the range by one on either side. 2.5 lies inside the range and is refused for its type.
    // Rows with a null message make no claim about the text.
    const struct
    {
        QVariant value;
        ResponseCode code;
        const char *message;
    } refused[] = {
        {5, Code::ObjectNotFound, nullptr},
        {129, Code::BadParameterValue, "Value for endpoint 'Active Preset Number' not within allowed range: [1:128]"},
        {0, Code::BadParameterValue, "Value for endpoint 'Active Preset Number' not within allowed range: [1:128]"},
        // A text that is not a number suits the type and is refused by the range.
        {QStringLiteral("abc"), Code::BadParameterValue,
         "Value for endpoint 'Active Preset Number' not within allowed range: [1:128]"},
        {2.5, Code::BadParameterType, nullptr},
    };
    for (const auto &row : refused) {
        const Response reply = setOne(QStringLiteral("presets/active/number"), row.value);
        EXPECT_EQ(reply.code, row.code) << row.value.toString().toStdString();
        if (row.message) {
            EXPECT_EQ(reply.messages, QStringList{QLatin1String(row.message)});
        }
        // A refusal has to leave preset 7, object 2, active.
        EXPECT_EQ(activeId(), 2u);
    }
    EXPECT_EQ(stack.count(), 1);
}

TEST_F(PresetEndPointsTest, ASetterCalledDirectlyChecksTheNumberItself)
{
    // Without the controller in front, a text that is no number is a type error and not a range
    // error. NaN and 4294967295 also count as no number, whereas -1 and 130 are numbers out of
    // range. 12 is not found: the directory has 12.5, and the lookup does not round.
    const struct
    {
        QVariant value;
        ResponseCode code;
    } rows[] = {
        {QVariant(), Code::BadParameterType},
        {QStringLiteral("x"), Code::BadParameterType},
        {4294967295u, Code::BadParameterType},
        {std::numeric_limits<double>::quiet_NaN(), Code::BadParameterType},
        {-1, Code::BadParameterValue},
        {130, Code::BadParameterValue},
        {12, Code::ObjectNotFound},
        {5, Code::ObjectNotFound},
    };
    for (const auto &row : rows) {
        const TransactionResult set = setActivePreset(QVariant(), {{1, row.value}});
        EXPECT_EQ(set.results.at(1).code, row.code) << row.value.toString().toStdString();
    }
    // Endpoint 0 is the active preset's name, which this setter does not handle, so it answers
    // with an internal error.
    EXPECT_EQ(setActivePreset(QVariant(), {{0, QStringLiteral("Walk In")}}).results.at(0).code, Code::InternalError);
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(PresetEndPointsTest, RenameAndUndo)
{
    Response set = setOne(QStringLiteral("presets/items/3/name"), QStringLiteral("Main Show"));
    EXPECT_EQ(set.code, Code::Ok);
    EXPECT_EQ(presetJson(set.result), R"({"name":"Main Show"})");
    EXPECT_EQ(storedName(1), QStringLiteral("Main Show"));
    ASSERT_EQ(stack.count(), 1);
    EXPECT_EQ(stack.text(0).toStdString(), "Rename Preset");

    EXPECT_EQ(setOne(QStringLiteral("presets/items/3/name"), QStringLiteral("Main Show")).code, Code::Ok);
    // The new name is compared with the stored one, which is empty, and not with the "Preset 7"
    // that a reply shows. Nothing changes, so no command is made.
    EXPECT_EQ(setOne(QStringLiteral("presets/items/7/name"), QStringLiteral("")).code, Code::Ok) << "empty stays empty";
    EXPECT_EQ(stack.count(), 1);

    stack.undo();
    // Object 1 is preset 3, and undoing the single command brings its first name back.
    EXPECT_EQ(storedName(1), QStringLiteral("Walk In"));
    EXPECT_EQ(run(Operation::Set, QStringLiteral("presets/items/3/status"), {{QString(), true}}).code,
              Code::BadOperation)
        << "read-only";
}

TEST_F(PresetEndPointsTest, ItemNumbersThatNameNoPreset)
{
    // The number is now part of the path and reaches the handler as the item's key. The codes
    // match those of a recall by a direct call: no number, out of range, or in range but not in
    // the directory.
    const struct
    {
        const char *number;
        ResponseCode code;
    } rows[] = {
        {"abc", Code::BadParameterType}, {"130", Code::BadParameterValue}, {"0", Code::BadParameterValue},
        {"5", Code::ObjectNotFound},     {"12", Code::ObjectNotFound},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.number);
        const QString path = QStringLiteral("presets/items/") + QLatin1String(row.number) + QStringLiteral("/name");
        // Reading and renaming have to refuse a bad number alike. Both requests run before the
        // first reply is checked.
        for (const Response &reply : {run(Operation::Get, path), setOne(path, QStringLiteral("new"))}) {
            EXPECT_EQ(reply.code, row.code);
            EXPECT_TRUE(reply.messages.isEmpty());
        }
    }
    // A direct call with an invalid key stands for an item without a number.
    EXPECT_EQ(getPreset(QVariant(), {255}).effectiveCode(), Code::BadParameterType) << "no number";
    EXPECT_EQ(stack.count(), 0);
}

TEST_F(PresetEndPointsTest, WithoutTheDirectoryOrTheEditPresetTheAnswerIsSix)
{
    // Shared by the three situations below, so that a handler cannot answer differently depending
    // on what is absent. No command may be left behind either.
    const auto everyHandlerAnswersSix = [this] {
        EXPECT_EQ(getPreset(3u, {255, 256}).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_EQ(setPreset(3u, {{255, QStringLiteral("x")}}).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_EQ(getActivePreset(QVariant(), {0, 1}).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_EQ(setActivePreset(QVariant(), {{1, 3}}).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_EQ(stack.count(), 0);
    };
    QList<QVariant> keys;
    {
        SCOPED_TRACE("no directory");
        remove(presetDirectoryRef);
        everyHandlerAnswersSix();
        EXPECT_EQ(listPresetKeys(keys).effectiveCode(), Code::NoProjectLoaded);
    }
    {
        SCOPED_TRACE("no edit preset");
        // Puts a directory back first, so that the edit preset is the one thing absent in this
        // block.
        auto directory = std::make_unique<PresetDirectory>();
        directory->enter(3.0, 1);
        project->add(MISC_ARRAY_ID, std::move(directory), presetDirectoryRef.objectId);
        remove(editPresetRef);
        // Even reading and renaming an item are refused here, though the directory and the preset
        // itself are present.
        everyHandlerAnswersSix();
        EXPECT_EQ(listPresetKeys(keys).effectiveCode(), Code::Ok) << "the listing needs the directory only";
    }
    {
        SCOPED_TRACE("no project");
        closeProject();
        everyHandlerAnswersSix();
        // The listing in the block before filled the list. It is emptied so that the last check
        // proves a failed listing adds nothing.
        keys.clear();
        EXPECT_EQ(listPresetKeys(keys).effectiveCode(), Code::NoProjectLoaded);
        EXPECT_TRUE(keys.isEmpty());
    }
}

} // namespace
