/*
 * Checks the item model over a live control profile: its rows, flags, edits and change signals. A
 * test builds a template from a short parameter list and writes it to the profile in a committed
 * edit; reload() then fills the model. From there the two followers turn later commits into
 * objectChanged and arrayChanged signals that drive the model's slots, so tests read signal counts
 * straight after an edit returns. Edits made through the model go the other way, as commands on
 * the harness's undo stack.
 */
#include "models/LiveControlProfileModel.h"

#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/Group.h"
#include "zentavo_objects/LiveControlCodes.h"
#include "zentavo_objects/LiveControlProfile.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"
#include "archive/ArrayTransponder.h"
#include "archive/ObjectTransponder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using command_test::commitEdit;
using LiveControlModels::LiveControlProfileModel;

using Code = LiveControlParameter;

// A parameter left at 255 for instance and target gets a row at the top level. With target 2 it is
// listed under a group row, with target 1 under a video input row.
struct Parameter
{
    Code code;
    quint8 width = 8;
    // With a width of 16, a value of 1 shows the higher of the two channels first: "5/4" instead
    // of "4/5".
    quint8 byteOrder = 0;
    quint8 instance = 255;
    quint8 target = 255;
};

LiveControlProfileTemplate templateOf(const QString &name, const std::vector<Parameter> &parameters)
{
    LiveControlProfileTemplate profileTemplate;
    profileTemplate.name = name;
    for (const Parameter &p : parameters) {
        LiveControlDef parameter;
        parameter.code = quint8(p.code);
        parameter.width = p.width;
        parameter.byteOrder = p.byteOrder;
        parameter.instance = p.instance;
        parameter.target = p.target;
        profileTemplate.addParameter(parameter);
    }
    profileTemplate.channelCount();
    return profileTemplate;
}

// The profile is fetched for editing inside the commit, and the cast result is dereferenced at
// once, so the profile must already be in the project; SetUp() adds it.
void editProfile(const std::function<void(LiveControlProfile &)> &change)
{
    commitEdit([&] { change(*Archive::editObject(liveControlProfileRef).as<LiveControlProfile>()); });
}

// The assertion returns from the lambda alone: a refused template marks the test as failed, but
// the commit and the calling test still go on.
void useTemplate(const LiveControlProfileTemplate &profileTemplate)
{
    editProfile([&](LiveControlProfile &profile) { ASSERT_TRUE(profile.setTemplate(profileTemplate)); });
}

// Every row as "<column 0>|<column 1>|<min>|<max>", children indented by two spaces.
std::vector<std::string> rows(const QAbstractItemModel &model)
{
    std::vector<std::string> shown;
    const auto line = [&](const QModelIndex &first, const std::string &indent) {
        std::string text = indent;
        for (int column = 0; column < 4; ++column) {
            // A cell without data prints as "-", which keeps it apart from a cell that holds an
            // empty text.
            const QVariant value = first.sibling(first.row(), column).data();
            text += (column ? "|" : "") + (value.isValid() ? value.toString().toStdString() : std::string("-"));
        }
        shown.push_back(text);
    };
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex top = model.index(row, 0);
        line(top, "");
        for (int child = 0; child < model.rowCount(top); ++child)
            line(model.index(child, 0, top), "  ");
    }
    return shown;
}

class LiveControlProfileModelTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        project().add(MISC_ARRAY_ID, std::make_unique<LiveControlProfile>(), liveControlProfileRef.objectId);
        profileFollower =
            std::make_unique<Archive::ObjectTransponder>(liveControlProfileRef.arrayId, liveControlProfileRef.objectId);
        groupFollower = std::make_unique<Archive::ArrayTransponder>(GROUP_ARRAY_ID);
        QObject::connect(profileFollower.get(), &Archive::ObjectTransponder::objectChanged, &model,
                         &LiveControlProfileModel::onProfileChanged);
        QObject::connect(groupFollower.get(), &Archive::ArrayTransponder::arrayChanged, &model,
                         &LiveControlProfileModel::onGroupsChanged);
    }
    // The followers hang on the project's database, so they go before it.
    void TearDown() override
    {
        profileFollower.reset();
        groupFollower.reset();
        CommandHarnessTest::TearDown();
    }

    LiveControlProfileModel model;
    // Checks the model's consistency when it signals changes. It keeps a pointer to the model, so
    // it is declared after it and destroyed before it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    std::unique_ptr<Archive::ObjectTransponder> profileFollower;
    std::unique_ptr<Archive::ArrayTransponder> groupFollower;
};

// Channels are numbered from 1 through the whole template: Hue takes 1, a 16-bit Contrast 2 and 3,
// a 16-bit Gamma 4 and 5. Neighbouring parameters of the same instance share one parent row, but a
// change of instance opens a new one even if that instance came before, so instances 0, 1, 0 give
// three parents.
TEST_F(LiveControlProfileModelTest, ChannelTextsAndInstanceRows)
{
    struct Case
    {
        const char *name;
        std::vector<Parameter> parameters;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"widths and byte orders",
         {{Code::Hue}, {Code::Contrast, 16, 0}, {Code::Gamma, 16, 1}},
         {"1|Hue|-32768|32767", "2/3|Contrast|-32768|32767", "5/4|Gamma|-32768|32767"}},
        {"one group instance",
         {{Code::RedGain, 8, 0, 0, 2}, {Code::GreenGain, 8, 0, 0, 2}, {Code::BlueGain, 8, 0, 0, 2}},
         {"No assigned group|-|-|-", "  1|Red Gain|-32768|32767", "  2|Green Gain|-32768|32767",
          "  3|Blue Gain|-32768|32767"}},
        {"instances 0, 1, 0",
         {{Code::XOffset, 8, 0, 0, 1}, {Code::YOffset, 8, 0, 1, 1}, {Code::Freeze, 8, 0, 0, 1}},
         {"No assigned video input|-|-|-", "  1|X Offset|-32768|32767", "No assigned video input|-|-|-",
          "  2|Y Offset|-32768|32767", "No assigned video input|-|-|-", "  3|Freeze|-|-"}},
        {"switches have no range",
         {{Code::TestPattern}, {Code::PresetActivate}, {Code::Freeze}, {Code::Blackout}},
         {"1|Test Pattern|-|-", "2|Preset Activate|-|-", "3|Freeze|-|-", "4|Blackout|-|-"}},
        {"empty template", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one model and one profile, so a reload also has to discard the rows of
        // the case before; the empty template comes last and must leave none.
        useTemplate(templateOf(QString::fromLatin1(c.name), c.parameters));
        model.reload();
        EXPECT_EQ(rows(model), c.rows);
    }
}

// Hue and Blackout are top-level rows 0 and 1; Red Gain sits below the instance row 2. A limit
// cell can be edited if its parameter has a range, and column 0 of an instance row until live
// control is switched on.
TEST_F(LiveControlProfileModelTest, FlagsFollowRangesAndLiveControl)
{
    useTemplate(templateOf(QStringLiteral("t"), {{Code::Hue}, {Code::Blackout}, {Code::RedGain, 8, 0, 0, 2}}));
    model.reload();
    const Qt::ItemFlags plain = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const Qt::ItemFlags editable = plain | Qt::ItemIsEditable;
    const QModelIndex instance = model.index(2, 0);
    EXPECT_EQ(model.flags(model.index(0, 2)), editable);
    EXPECT_EQ(model.flags(model.index(0, 3)), editable);
    EXPECT_EQ(model.flags(model.index(0, 0)), plain);
    EXPECT_EQ(model.flags(model.index(1, 2)), plain) << "Blackout has no range";
    EXPECT_EQ(model.flags(instance), editable);
    EXPECT_EQ(model.flags(model.index(2, 1)), plain);
    EXPECT_EQ(model.flags(QModelIndex()), Qt::NoItemFlags);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    editProfile([](LiveControlProfile &profile) {
        profile.protocol = 1;
        profile.enabled = true;
    });
    EXPECT_EQ(changed.count(), 1) << "the instance row's editability changed";
    EXPECT_EQ(model.flags(instance), plain);
    EXPECT_EQ(model.flags(model.index(0, 2)), editable) << "limits stay editable while live control is on";
}

// Parameter indexes run through the template and the instance row itself has none, hence -1.
// Children hang on column 0, so a cell in column 1 reports no rows below it.
TEST_F(LiveControlProfileModelTest, IdsAndParentsAreDecodedOnlyFromValidIndexes)
{
    useTemplate(templateOf(QStringLiteral("t"), {{Code::RedGain, 8, 0, 0, 2}, {Code::GreenGain, 8, 0, 0, 2}}));
    model.reload();
    const QModelIndex instance = model.index(0, 0);
    EXPECT_EQ(model.rowCount(instance), 2);
    EXPECT_EQ(model.rowCount(model.index(0, 1)), 0) << "a parent in column 1 has no children";
    EXPECT_EQ(model.parameterIndex(QModelIndex()), -1);
    EXPECT_EQ(model.parameterIndex(instance), -1);
    EXPECT_EQ(model.parameterIndex(model.index(1, 2, instance)), 1);
    EXPECT_FALSE(model.data(QModelIndex()).isValid());
    EXPECT_FALSE(model.setData(QModelIndex(), 5));
    EXPECT_EQ(model.indexOfParameter(1, 3), model.index(1, 3, instance));
    EXPECT_FALSE(model.indexOfParameter(2, 0).isValid());
    EXPECT_FALSE(model.indexOfParameter(0, 4).isValid());
    EXPECT_EQ(model.parent(model.index(1, 0, instance)), instance);
    EXPECT_FALSE(model.parent(instance).isValid());
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString().toStdString(), "Minimum");
    EXPECT_FALSE(model.headerData(2, Qt::Vertical).isValid());
}

// An edit that is taken pushes exactly one command, and a refused one leaves the undo stack as it
// was.
TEST_F(LiveControlProfileModelTest, EditsRunCommandsAndRowsFollow)
{
    useTemplate(templateOf(QStringLiteral("t"), {{Code::Hue}, {Code::RedGain, 8, 0, 0, 2}}));
    model.reload();
    const QModelIndex instance = model.index(1, 0);
    struct Case
    {
        QModelIndex index;
        QVariant value;
        bool taken;
        const char *undoText;
    };
    // The order matters, as the cases build on each other. 40000 lies above the upper limit of
    // 32767, "low" is no number, and column 1 cannot be edited. The last case assigns the group
    // that the case before has already set, so nothing would change and no command may appear.
    const Case cases[] = {
        {model.index(0, 2), -100, true, "Set Control Minimum"},
        {model.index(0, 3), 200, true, "Set Control Maximum"},
        {model.index(0, 2), 40000, false, nullptr},
        {model.index(0, 2), QStringLiteral("low"), false, nullptr},
        {model.index(0, 1), 3, false, nullptr},
        {instance, uint(smallProject().groupA), true, "Set Control Group"},
        {instance, uint(smallProject().groupA), false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        const int before = harness.stack().count();
        EXPECT_EQ(model.setData(c.index, c.value), c.taken);
        EXPECT_EQ(harness.stack().count(), before + (c.taken ? 1 : 0));
        if (c.undoText) {
            EXPECT_EQ(harness.stack().undoText().toStdString(), c.undoText);
        }
    }
    EXPECT_EQ(model.index(0, 2).data().toInt(), -100);
    EXPECT_EQ(model.index(0, 3).data().toInt(), 200);
    // The edit role gives the group's id and the display role its name. The index was taken before
    // the edits, so assigning a group must keep the row in place.
    EXPECT_EQ(instance.data(Qt::EditRole).toUInt(), smallProject().groupA);
    EXPECT_EQ(instance.data().toString(), groupDisplayName(smallProject().groupA));
    EXPECT_FALSE(model.setData(model.index(0, 2), 1, Qt::DisplayRole));
}

// Changed values must arrive as dataChanged on the cells concerned, while a template with other
// parameters must reset the model. Hue and the two instances give three top-level rows.
TEST_F(LiveControlProfileModelTest, ChangesUpdateInPlaceOrReset)
{
    useTemplate(templateOf(QStringLiteral("t"), {{Code::Hue}, {Code::RedGain, 8, 0, 0, 2}, {Code::Gamma, 8, 0, 1, 2}}));
    model.reload();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    // A minimum signals only its cell.
    editProfile([](LiveControlProfile &profile) { profile.setMinimum(0, 5); });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex(), model.index(0, 2));
    EXPECT_EQ(changed.front().at(1).toModelIndex(), model.index(0, 2));
    changed.clear();

    // A group's rename touches the rows assigned to it only.
    editProfile([&](LiveControlProfile &profile) {
        // Index 2 is Gamma, whose instance row is model row 2; index 1 is Red Gain below row 1.
        // Two different groups are needed to show that renaming one leaves the other's row alone.
        profile.setChannelGroups({2}, smallProject().groupB);
        profile.setChannelGroups({1}, smallProject().groupA);
    });
    // Drops the signals of the assignments, so that the next count belongs to the rename.
    changed.clear();
    commitEdit([&] { Archive::editObject(GROUP_ARRAY_ID, smallProject().groupB).as<Group>()->name = "Wing"; });
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex(), model.index(2, 0));
    EXPECT_EQ(model.index(2, 0).data().toString().toStdString(), "Wing");
    EXPECT_EQ(resets.count(), 0);

    // A re-imported template of the same name and count but other parameters rebuilds.
    useTemplate(templateOf(QStringLiteral("t"), {{Code::Contrast, 16}, {Code::RedGain, 8, 0, 0, 2}, {Code::Gamma}}));
    // Contrast now takes channels 1 and 2, which moves Red Gain to 3, and Gamma has lost its
    // instance and stands at the top level. Comparing name and count alone would miss this.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(rows(model),
              (std::vector<std::string>{"1/2|Contrast|-32768|32767", "No assigned group|-|-|-",
                                        "  3|Red Gain|-32768|32767", "4|Gamma|-32768|32767"}));

    // Another template resets; closing empties the table.
    useTemplate(templateOf(QStringLiteral("other"), {{Code::Hue}}));
    EXPECT_EQ(resets.count(), 2);
    EXPECT_EQ(model.rowCount(), 1);
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.index(0, 0), QModelIndex());
}

} // namespace
