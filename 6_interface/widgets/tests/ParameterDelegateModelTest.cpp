// The parameter delegate over the real parameter table of selected panels: a percentage dragged in
// its percent editor is written to the panels once per 250 ms, a test pattern chosen from its
// named ids is written, and the Fan Off check box that the question refuses shows the table's
// state again.
#include "widgets/delegates/ParameterDelegate.h"
#include "widgets/delegates/PercentEditor.h"

#include "models/ParameterModel.h"
#include "models/tests/PanelProjectTesting.h"

#include "appengine/dialogs/MessageBoxes.h"
#include "appengine/selection/ZentavoSelectionManager.h"
#include "mirel/PanelParameterHooks.h"
#include "os/threads/WaitClock.h"
#include "topology/PanelTopology.h"
#include "vortan_widgets/VortanSlider.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace parameter_delegate_model_test {

using ItemModels::ParameterModel;
using models_testing::parameter;
using T = Parameter::Type;
using U = Parameter::Unit;
using A = Parameter::Access;

// Takes the place of the real hooks and keeps the parameter and the bytes of each write in order.
// The set of panels and the last flag are ignored, so the tests say nothing about them.
class RecordingHooks : public PanelParameterHooks
{
public:
    void writePanelParameter(const std::set<quint64> &, const PID &pid, const QByteArray &value, bool) override
    {
        writes.emplace_back(pid, value);
    }
    std::vector<std::pair<PID, QByteArray>> writes;
};

// Answers every question with Cancel.
class CancellingBoxes : public MessageBoxes
{
public:
    QMessageBox::StandardButton show(Kind, QWidget *, const QString &, const QString &, QMessageBox::StandardButtons,
                                     QMessageBox::StandardButton) override
    {
        // The count shows that the question was really asked, which a missing write alone would
        // not prove.
        ++questions;
        return QMessageBox::Cancel;
    }
    int questions = 0;
};

// Joins the real parts into one chain: the project holds the template and the panel, the selection
// manager tells the model what is selected, and the view opens the delegate's editors on the
// model. An edit travels back through the model to the recording hooks, with the boxes answering
// any question on the way.
class ParameterDelegateModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The template gets exactly the three parameters the tests use, before the panel is
        // committed and selected. Their sizes of 1, 1 and 2 bytes match the values given to the
        // panel below.
        FixtureTemplate &tile = project.templates[models_testing::tileKey];
        tile.parameters.clear();
        tile.addParameter(parameter(7, 0, 1, T::UnsignedInt, U::Dimensionless, A::ReadWrite), false);
        tile.addParameter(parameter(14, 0, 1, T::Boolean, U::Dimensionless, A::ReadWrite), false);
        Parameter percent = parameter(20, 0, 2, T::UnsignedInt, U::CentiPercent, A::ReadWrite);
        // In hundredths of a percent 10000 is 100 %; the slider's maximum is later checked against
        // it.
        percent.maximum = 10000;
        tile.addParameter(percent, false);
        // These names turn the plain number of parameter 7 into a list of named ids: its value 01
        // shows as "Red".
        tile.testPatterns = {{1, QStringLiteral("Red")}, {2, QStringLiteral("Green")}};
        selection = ZentavoSelectionManager::createInstance(nullptr, &topology);
        // The model learns of the selection only through this connection, so it must exist before
        // selectPanels is called.
        QObject::connect(selection, &SelectionManager::selectionChanged,
                         [this](const IdChangeSet &deselected, const IdChangeSet &selected) {
                             model.onSelectionChange(deselected, selected);
                         });
        PanelParameterHooks::install(&hooks);
        MessageBoxes::install(&boxes);

        Panel panel = models_testing::PanelProject::panel(1);
        panel.parameters[PID(7, 0)] = {3, QByteArray::fromHex("01")};
        panel.parameters[PID(14, 0)] = {3, QByteArray::fromHex("00")};
        // The bytes are in big-endian order: 00fa is 250, or 2.5 %.
        panel.parameters[PID(20, 0)] = {3, QByteArray::fromHex("00fa")};
        project.commit({panel});
        Bitvector bits(2048);
        bits.set(1);
        selection->selectPanels(bits,
                                SelectionManager::SelectionFlags(SelectionManager::Select | SelectionManager::Clear));
        // Rows appear only once the selection has reached the model. A fatal failure here ends
        // SetUp, and the test body is then not run.
        ASSERT_GE(model.rowCount(), 3);
        view.setModel(&model);
        view.setItemDelegate(&delegate);
        view.resize(600, 300);
        view.setColumnWidth(1, 400);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    // The hooks and boxes are members installed by pointer, so they are taken out before the
    // fixture is destroyed.
    void TearDown() override
    {
        MessageBoxes::install(nullptr);
        PanelParameterHooks::install(nullptr);
        ZentavoSelectionManager::destroyInstance();
    }

    // Finds the row by the parameter's id, so the tests do not depend on the row order. The
    // persistent editor sits in column 1 as the index widget of its cell; the result is null when
    // no row has the id.
    QWidget *editorOf(quint16 id)
    {
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, 0).data(ParameterModel::ParameterIdRole).toInt() == id) {
                const QModelIndex index = model.index(row, 1);
                view.openPersistentEditor(index);
                return view.indexWidget(index);
            }
        }
        return nullptr;
    }
    // Moves the manual clock and then runs the pending events, so that a report that has become
    // due is delivered before the next check.
    void advance(int ms)
    {
        clock.advanceMs(ms);
        QCoreApplication::processEvents();
    }

    models_testing::PanelProject project;
    PanelTopology topology;
    ParameterModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    ZentavoSelectionManager *selection = nullptr;
    RecordingHooks hooks;
    CancellingBoxes boxes;
    // Declared before the delegate, which is built with it, so the clock also outlives the
    // delegate.
    ManualWaitClock clock;
    ParameterDelegate delegate{nullptr, clock};
    QTableView view;
};

TEST_F(ParameterDelegateModelTest, EditorsWriteThroughTheTableToThePanels)
{
    auto *percent = qobject_cast<CentiPercentEditor *>(editorOf(20));
    ASSERT_TRUE(percent);
    EXPECT_EQ(percent->value(), 250);
    EXPECT_EQ(percent->slider()->maximum(), 10000);
    // Two moves within one period give a single write with the later value: 400 is 0190 in two
    // bytes.
    percent->slider()->setValue(300);
    percent->slider()->setValue(400);
    EXPECT_TRUE(hooks.writes.empty()) << "nothing before the report";
    advance(250);
    ASSERT_EQ(hooks.writes.size(), 1u);
    EXPECT_EQ(hooks.writes[0].first, PID(20, 0));
    EXPECT_EQ(hooks.writes[0].second, QByteArray::fromHex("0190"));

    auto *patterns = qobject_cast<QComboBox *>(editorOf(7));
    ASSERT_TRUE(patterns);
    EXPECT_EQ(patterns->currentText(), QStringLiteral("Red"));
    // Setting the index from code does not emit activated, which QComboBox keeps for a choice by
    // the user, so the test emits it. Index 1 is "Green" with id 2, written at once as 02 without
    // moving the clock.
    patterns->setCurrentIndex(1);
    emit patterns->activated(1);
    ASSERT_EQ(hooks.writes.size(), 2u);
    EXPECT_EQ(hooks.writes[1].first, PID(7, 0));
    EXPECT_EQ(hooks.writes[1].second, QByteArray::fromHex("02"));
}

TEST_F(ParameterDelegateModelTest, ARefusedFanOffShowsTheTablesStateAgain)
{
    auto *fanOff = qobject_cast<QCheckBox *>(editorOf(14));
    ASSERT_TRUE(fanOff);
    EXPECT_EQ(fanOff->checkState(), Qt::Unchecked);
    // The changed state runs through the delegate and the model to the question, all within this
    // call. Putting the box back changes its state once more, and that must not ask again: the
    // count stays at 1.
    fanOff->setCheckState(Qt::Checked);
    EXPECT_EQ(boxes.questions, 1);
    EXPECT_TRUE(hooks.writes.empty());
    EXPECT_EQ(fanOff->checkState(), Qt::Unchecked);
}

} // namespace parameter_delegate_model_test
