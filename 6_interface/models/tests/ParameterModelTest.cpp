// The parameter table over panels selected in the application selection: which parameters are
// rows, the summarised value texts, the edit values, and edits written through the panel
// parameter hooks, with the Fan Off question answered as scripted.

#include "models/ParameterModel.h"

#include "models/tests/PanelProjectTesting.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "mirel/PanelParameterHooks.h"
#include "topology/PanelTopology.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using ItemModels::ParameterModel;
using models_testing::PanelProject;
using models_testing::parameter;
using T = Parameter::Type;
using U = Parameter::Unit;
using A = Parameter::Access;

// One call to the hook, copied by value so that a test can inspect it after setData() has
// returned. The member order matters, because writePanelParameter() fills it by position.
struct RecordedWrite
{
    std::set<quint64> nodes;
    PID pid;
    QByteArray value;
};

// Takes the place of the real parameter hooks, so an accepted edit ends in this list and no panel
// value changes. The tests rely on that: what a panel reports stays as committed even after a
// write.
class RecordingHooks : public PanelParameterHooks
{
public:
    void writePanelParameter(const std::set<quint64> &nodes, const PID &pid, const QByteArray &value,
                             bool checkValid) override
    {
        // Checked for every write, so an edit that reaches the hooks without asking for the
        // validity check fails the test that made it.
        EXPECT_TRUE(checkValid);
        writes.push_back({nodes, pid, value});
    }
    std::vector<RecordedWrite> writes;
};

// Answers every box as scripted; without a script, as Enter would: the default button.
class ScriptedBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &title, const QString &,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) override
    {
        titles.push_back(title.toStdString());
        defaults.push_back(defaultButton);
        // A default of Cancel only makes sense if the box offers both buttons, so this is checked
        // on each call, whatever the scripted answer.
        EXPECT_TRUE(buttons.testFlag(QMessageBox::Ok) && buttons.testFlag(QMessageBox::Cancel));
        return answer == QMessageBox::NoButton ? defaultButton : answer;
    }
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
    std::vector<std::string> titles;
    std::vector<QMessageBox::StandardButton> defaults;
};

class ParameterModelTest : public ::testing::Test
{
protected:
    // Swaps the template's parameters for a small set in which each entry stands for one case:
    // write-only, read-only, writable, boolean, scaled, text, and an id above 255. The order of
    // the calls matters, since the rows are expected in this order and not by id: 401 comes before
    // 30.
    ParameterModelTest()
    {
        FixtureTemplate &tile = project.templates[models_testing::tileKey];
        tile.parameters.clear();
        for (quint16 id : {1, 2, 3, 1050})
            tile.addParameter(parameter(id, 0, 1, T::UnsignedInt, U::Dimensionless), false);
        tile.addParameter(parameter(5, 0, 1, T::UnsignedInt, U::Dimensionless, A::WriteOnly), false);
        tile.addParameter(parameter(6, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadOnly, 0), false);
        tile.addParameter(parameter(7, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadWrite), false);
        tile.addParameter(parameter(14, 0, 1, T::Boolean, U::Dimensionless, A::ReadWrite), false);
        Parameter percent = parameter(20, 0, 2, T::UnsignedInt, U::CentiPercent, A::ReadWrite);
        // In hundredths of a percent, so 10000 is 100.00%. The edit value must carry this limit on
        // to the editor.
        percent.maximum = 10000;
        tile.addParameter(percent, false);
        tile.addParameter(parameter(401, 0, 2, T::SignedInt, U::DeciCelcius), false);
        tile.addParameter(parameter(30, 0, 4, T::String, U::Dimensionless), false);
        tile.addParameter(parameter(300, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadWrite), false);
        // Names for the values of parameter 7: a raw 2 reads "Green", while a raw 9 has no entry
        // and reads "Unknown".
        tile.testPatterns = {{1, QStringLiteral("Red")}, {2, QStringLiteral("Green")}};

        selection = ZentavoSelectionManager::createInstance(nullptr, &topology);
        // This connection is how the fixture passes a selection on to the model. The tests read
        // rows and texts straight after select(), with no event loop in between.
        QObject::connect(selection, &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model.onSelectionChange(deselected, selected);
                         });
        PanelParameterHooks::install(&hooks);
        MessageBoxes::install(&boxes);
    }
    ~ParameterModelTest() override
    {
        // Hooks and boxes are members of the fixture but installed globally, so both must be
        // uninstalled before the members are destroyed, or the next user would reach dead objects.
        MessageBoxes::install(nullptr);
        PanelParameterHooks::install(nullptr);
        ZentavoSelectionManager::destroyInstance();
    }

    // A panel reporting the values (raw bytes by parameter id).
    static Panel reporting(quint32 id, std::initializer_list<std::pair<quint16, QByteArray>> values)
    {
        // Ids left out of the list get no value here, which is how the tests build a panel that
        // has not reported a parameter.
        Panel made = PanelProject::panel(id);
        for (const auto &[pid, raw] : values)
            made.parameters[PID(pid, 0)] = {3, raw};
        return made;
    }
    void select(std::initializer_list<quint32> ids)
    {
        Bitvector bits(2048);
        for (quint32 id : ids)
            bits.set(id);
        selection->selectPanels(bits,
                                SelectionManager::SelectionFlags(SelectionManager::Select | SelectionManager::Clear));
    }
    // Looks a row up by parameter id, so the tests do not depend on row numbers. Gives -1 if the
    // parameter has no row.
    int rowOf(quint16 id) const
    {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row, 0).data(ParameterModel::ParameterIdRole).toInt() == id)
                return row;
        return -1;
    }
    std::string text(quint16 id) const { return model.index(rowOf(id), 1).data().toString().toStdString(); }
    bool setValue(quint16 id, const QVariant &value) { return model.setData(model.index(rowOf(id), 1), value); }

    PanelProject project;
    PanelTopology topology;
    ParameterModel model;
    // Declared after the model it watches, so it is built on a finished model and destroyed before
    // it.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    ZentavoSelectionManager *selection = nullptr;
    RecordingHooks hooks;
    ScriptedBoxes boxes;
};

// The panel reports parameter 7 alone, yet six rows appear: the rows come from the template, not
// from the reported values. Ids 1, 2, 3 and 1050, the write-only 5, and 6, declared with a final
// 0, get no row.
TEST_F(ParameterModelTest, RowsAreTheVisibleReadableParameters)
{
    project.commit({reporting(1, {{7, QByteArray::fromHex("02")}})});
    select({1});
    std::string ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids += (row ? "," : "") + model.index(row, 0).data(ParameterModel::ParameterIdRole).toString().toStdString();
    EXPECT_EQ(ids, "7,14,20,401,30,300");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Value"));
    EXPECT_EQ(text(7), "Green");
    // Without a configured selection only the test pattern is editable.
    EXPECT_TRUE(model.flags(model.index(rowOf(7), 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(rowOf(20), 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(rowOf(7), 0)).testFlag(Qt::ItemIsEditable));

    // The same selection again does not reset; a language change does; no template empties it.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.refresh();
    EXPECT_EQ(resets.count(), 0);
    model.retranslate();
    EXPECT_EQ(resets.count(), 1);
    selection->clearSelection(ZentavoSelectionManager::Panels);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ParameterModelTest, ValueTextsSummariseThePanels)
{
    // Raw values are big-endian: 00fa is 250, 0195 is 405 and 01a4 is 420. Panels 1 and 2 agree on
    // 20 and 30 but differ on 401 and 7, which gives both a common value and a range.
    project.commit({reporting(1,
                              {{20, QByteArray::fromHex("00fa")},
                               {401, QByteArray::fromHex("0195")},
                               {30, QByteArray("A\0\0\0", 4)},
                               {7, QByteArray::fromHex("09")}}),
                    reporting(2,
                              {{20, QByteArray::fromHex("00fa")},
                               {401, QByteArray::fromHex("01a4")},
                               {30, QByteArray("A\0\0\0", 4)},
                               {7, QByteArray::fromHex("01")}}),
                    reporting(3, {{20, QByteArray::fromHex("00fa")}, {30, QByteArray("B\0\0\0", 4)}})});
    select({1, 2});
    // Equal values collapse into one text, 250 hundredths giving 2.50%. The edit value below keeps
    // the unscaled 250.
    EXPECT_EQ(text(20), "2.50%");
    const auto percent = model.index(rowOf(20), 1).data(Qt::EditRole).value<CentiPercentEditValue>();
    EXPECT_EQ(percent.value, 250);
    EXPECT_EQ(percent.maximum, 10000);
    // Differing numbers become a range from lowest to highest, then a space and the unit. For a
    // parameter without a unit the space remains, hence the trailing blank in the text of
    // parameter 7.
    EXPECT_EQ(model.index(rowOf(401), 1).data().toString(), QStringLiteral("[40.5, 42.0] \u00b0C"));
    // Named ids are numbers: the range shows the names of its ends.
    EXPECT_EQ(text(7), "[Red, Unknown] ");
    // The panels hold 9 and 1, so there is no single id to preselect, and -1 says so.
    EXPECT_EQ(model.index(rowOf(7), 1).data(Qt::EditRole).value<NamedIdEditValue>().value, -1);

    // Three texts and no fourth: no ellipsis.
    select({1, 2, 3});
    // Texts are listed per panel, duplicates included, and the zero bytes that pad them to four
    // are dropped.
    EXPECT_EQ(text(30), "A, A, B");
    Panel fourth = reporting(4, {{30, QByteArray("C\0\0\0", 4)}});
    project.commit({fourth});
    select({1, 2, 3, 4});
    EXPECT_EQ(text(30), "A, A, B, ...");
    // No panel has reported 14, so the box is neither checked nor unchecked and the text is empty.
    EXPECT_EQ(model.index(rowOf(14), 1).data(Qt::EditRole).value<Qt::CheckState>(), Qt::PartiallyChecked);
    EXPECT_EQ(text(14), "");

    // A value reported later updates the text.
    Panel changed = reporting(1, {{20, QByteArray::fromHex("0064")}});
    QSignalSpy dataChanged(&model, &QAbstractItemModel::dataChanged);
    // The fixture connects selection changes only, so the change returned by commit() is handed
    // over here. Panel 1 now has 0064, which is 100 or 1.00, against 2.50 on the others.
    model.onPanelArrayChange(project.commit({changed}));
    EXPECT_GE(dataChanged.count(), 1);
    EXPECT_EQ(text(20), "[1.00, 2.50] %");
}

TEST_F(ParameterModelTest, EditsAreWrittenToTheSelectedNodes)
{
    project.commit({reporting(1, {{20, QByteArray::fromHex("00fa")}}), reporting(2, {})});
    select({1, 2});
    ASSERT_EQ(model.targetNodes().size(), 2u);
    // Panel 2 has reported nothing for 20 but is still a target. The new value 251 must arrive as
    // 00fb, filling the two bytes the parameter is declared with. setData() is called directly,
    // without asking flags().
    EXPECT_TRUE(setValue(20, 250u + 1));
    ASSERT_EQ(hooks.writes.size(), 1u);
    EXPECT_EQ(hooks.writes[0].pid, PID(20, 0));
    EXPECT_EQ(hooks.writes[0].value, QByteArray::fromHex("00fb"));
    EXPECT_EQ(hooks.writes[0].nodes, model.targetNodes());
    // The id of the write is one byte: index 256 and up is refused, nothing written.
    EXPECT_FALSE(setValue(300, 1u));
    // Column 0 and any role but the edit role are refused too; the unchanged count below shows
    // that no refusal reached the hooks.
    EXPECT_FALSE(model.setData(model.index(rowOf(20), 0), 1u));
    EXPECT_FALSE(model.setData(model.index(rowOf(20), 1), 1u, Qt::DisplayRole));
    EXPECT_EQ(hooks.writes.size(), 1u);
}

TEST_F(ParameterModelTest, FanOffAsksWithCancelAsDefault)
{
    // The raw 00 shows as unchecked, meaning the fans run. Checking the box is the edit that asks
    // first.
    project.commit({reporting(1, {{14, QByteArray::fromHex("00")}})});
    select({1});
    // Enter on the box: the default, Cancel, leaves the fans on.
    EXPECT_FALSE(setValue(14, QVariant::fromValue(Qt::Checked)));
    ASSERT_EQ(boxes.defaults.size(), 1u);
    EXPECT_EQ(boxes.defaults[0], QMessageBox::Cancel);
    EXPECT_EQ(boxes.titles[0], "Disable Fans");
    EXPECT_TRUE(hooks.writes.empty());
    boxes.answer = QMessageBox::Ok;
    EXPECT_TRUE(setValue(14, QVariant::fromValue(Qt::Checked)));
    ASSERT_EQ(hooks.writes.size(), 1u);
    EXPECT_EQ(hooks.writes[0].pid, ParameterModel::FanOffPid);
    // Unchecking is the shown value: accepted without a write or a question.
    EXPECT_TRUE(setValue(14, QVariant::fromValue(Qt::Unchecked)));
    // The recorded write changed no panel, so the value is still 00 and unchecking matches it. The
    // two boxes counted are the cancelled and the confirmed one.
    EXPECT_EQ(boxes.defaults.size(), 2u);
    EXPECT_EQ(hooks.writes.size(), 1u);
}

TEST_F(ParameterModelTest, EditValuesAreRegisteredByName)
{
    // Must run before the lookups, since a type name that was not registered gives UnknownType.
    registerParameterEditValues();
    for (const char *name : {"NamedIdEditValue", "CentiPercentEditValue", "DeciPercentEditValue",
                             "CalvioProfileEditValue", "Qt::CheckState"})
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    EXPECT_EQ(QVariant::fromValue(Qt::PartiallyChecked).toInt(), 1);
    // Edit values must behave as independent copies: changing the names in one must not reach the
    // value it was copied from.
    NamedIdEditValue named;
    named.names[3] = QStringLiteral("x");
    NamedIdEditValue copy = named;
    copy.names[3] = QStringLiteral("y");
    EXPECT_EQ(named.names[3], QStringLiteral("x"));
}

} // namespace
