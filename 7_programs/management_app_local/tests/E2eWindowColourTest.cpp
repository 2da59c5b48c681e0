// The main window of the unit's program over the simulated unit, driven as an operator drives it:
// the output's global colour changed in its panel (the gamma and the intensity gain typed into
// their boxes), the change committed to the edit preset and taken by the unit's output colour
// table; a preset recorded from the Presets pane, the look changed and the preset applied again
// by a double click on its tile. Each change undone and redone through the Undo and Redo
// buttons, a grab of the window at each step.
#include "management_app_local/tests/E2eWindowSupport.h"

#include "appengine/editing/UndoStack.h"
#include "appengine/selection/PropertyId.h"
#include "appengine/state/StateMachine.h"
#include "command_helpers/PresetDirectory.h"
#include "hardware_simulation/Unit.h"
#include "hardware_simulation/blocks/SchedulerTable.h"
#include "pipeline_strip/PipelineTileWidget.h"
#include "pipeline_tiles/PipelineTile.h"
#include "property_widgets/ColourGainPropertiesWidget.h"
#include "property_widgets/ColourPropertiesWidget.h"
#include "property_widgets/GlobalColourPropertiesWidget.h"
#include "video_engine/PanelProcessor.h"
#include "widgets/presets/PresetDirectoryWidget.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/Preset.h"

#include "archive/Archive.h"
#include "vortan_widgets/StateAction.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace e2e_window;

// The colour the edit preset holds as committed: "gamma <gamma x 4096> intensity <0..65535>".
std::string colourState()
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    if (!preset || !preset->colourPreset) {
        return "no colour";
    }
    const ColourPreset &colour = *preset->colourPreset;
    return "gamma " + std::to_string(colour.parameters.colourSpace.gamma) + " intensity " +
        std::to_string(colour.gains.intensity);
}

// colourState's text for a gamma and an intensity gain in per cent, as the panel's boxes map them
// (the gamma times 4096, the gain's per cent of 65535, each rounded).
std::string look(double gamma, double intensityPercent)
{
    return "gamma " + std::to_string(qRound(gamma * 4096)) + " intensity " +
        std::to_string(qRound(intensityPercent / 100.0 * 65535));
}

// The colour as colourState gives it, then "active <number>" for the recorded preset applied last
// or "active none".
std::string appliedState()
{
    Archive::ConstObjectPtr holder;
    const auto *preset = dynamic_cast<const EditPreset *>(committedCurrentPreset(holder));
    std::string active = "none";
    Archive::ConstObjectPtr directoryHolder;
    const PresetDirectory *directory = committedPresetDirectory(directoryHolder);
    if (preset && directory) {
        for (const auto &[number, id] : directory->byNumber()) {
            if (id == preset->activePresetId) {
                active = std::to_string(qRound(number));
            }
        }
    }
    return colourState() + " active " + active;
}

// " shows <gamma> <intensity gain>": the values of the panel's two boxes, two decimals each.
std::string shownBy(const QDoubleSpinBox *gamma, const QDoubleSpinBox *intensity)
{
    return " shows " + QString::number(gamma->value(), 'f', 2).toStdString() + " " +
        QString::number(intensity->value(), 'f', 2).toStdString();
}

// The recorded presets as committed, "<number>: <kinds> <colour>" in ascending number, so that one
// failure shows them all.
std::string presetState()
{
    Archive::ConstObjectPtr holder;
    const PresetDirectory *directory = committedPresetDirectory(holder);
    if (!directory) {
        return "no directory";
    }
    std::string text;
    for (const auto &[number, id] : directory->byNumber()) {
        static_cast<void>(id);
        const Archive::ConstObjectPtr stored = committedPresetAt(number);
        const auto *preset = stored.as<Preset>();
        text += (text.empty() ? "" : "; ") + std::to_string(qRound(number)) + ": ";
        if (!preset) {
            text += "missing";
            continue;
        }
        text += std::to_string(quint32(preset->kinds));
        if (const ColourPreset *colour = preset->colourPreset.get()) {
            text += " gamma " + std::to_string(colour->parameters.colourSpace.gamma) + " intensity " +
                std::to_string(colour->gains.intensity);
        }
    }
    return text;
}

// The gamma code of the global entry of the output colour table last committed to the simulated
// FPGA's scheduler: the top 11 bits of the entry's colour word (bytes 1028 to 1031, big-endian);
// -1 before any commit.
int shownGammaCode()
{
    const auto table = unit().board().blockAt<Simulation::SchedulerTable>(0, Simulation::SchedulerTable::Offset);
    if (!table) {
        return -1;
    }
    const std::vector<Simulation::SchedulerTable::Table> commits = table->commits();
    if (commits.empty()) {
        return -1;
    }
    const Simulation::SchedulerTable::Table &words = commits.back();
    const auto byteAt = [&](size_t at) { return quint32(quint8(words[at / 4] >> (8 * (at % 4)))); };
    return int((byteAt(1028) << 24 | byteAt(1029) << 16) >> 21);
}

// The code the unit's output shows for the edit preset's committed gamma.
int committedGammaCode()
{
    Archive::ConstObjectPtr holder;
    const Preset *preset = committedCurrentPreset(holder);
    if (!preset || !preset->colourPreset) {
        return -1;
    }
    return PanelProcessor::gammaCode(preset->colourPreset->parameters.colourSpace.gamma / 4096.0);
}

// Waits for the committed state, then for the output colour table to show its gamma.
void expectLookCommitted(const std::function<std::string()> &state, const std::string &wanted, const char *step)
{
    EXPECT_TRUE(pumpUntil([&] { return state() == wanted; })) << step << ": " << state() << ", wanted " << wanted;
    EXPECT_TRUE(pumpUntil([] { return shownGammaCode() == committedGammaCode(); }))
        << step << ": the output shows gamma code " << shownGammaCode() << ", the project " << committedGammaCode();
}

// Undo, then redo, each through its button, each followed by the state it must bring back.
void undoAndRedoColour(const std::function<std::string()> &state, const std::string &before, const std::string &after)
{
    clickAction(UndoStack::undoAction);
    expectLookCommitted(state, before, "undo");
    clickAction(UndoStack::redoAction);
    expectLookCommitted(state, after, "redo");
}

// Types the text into the spin box as the operator does: a click into it, everything selected,
// the text and Return.
void typeIntoSpinBox(QAbstractSpinBox *box, const QString &text)
{
    ASSERT_TRUE(box && box->isVisible() && box->isEnabled());
    // The unit's window is the active one, so that the click gives the box the focus, as on the
    // unit's screen (the offscreen platform activates no window by itself).
    QApplication::setActiveWindow(box->window());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 4, box->height() / 2));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The visible tile widget of the pipeline strip that shows the tile of that property id.
PipelineTileWidget *pipelineTileOf(PropertyId id)
{
    for (auto *widget : window().findChildren<PipelineTileWidget *>()) {
        if (widget->isVisible() && widget->tile() && widget->tile()->propertyId() == id) {
            return widget;
        }
    }
    return nullptr;
}

// A click on the Global Colour tile of the pipeline strip, as the operator opens the panel; the
// panel once it shows.
void openGlobalColour(GlobalColourPropertiesWidget **shown)
{
    PipelineTileWidget *tile = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (tile = pipelineTileOf(PropertyIds::GlobalColour)) != nullptr; }))
        << "no tile of the global colour shows";
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
    ASSERT_TRUE(pumpUntil([&] {
        for (auto *candidate : window().findChildren<GlobalColourPropertiesWidget *>()) {
            if (candidate->isVisible()) {
                *shown = candidate;
                return true;
            }
        }
        return false;
    })) << "the Global Colour panel does not show";
}

// The centre of the tile of the preset number in the Presets pane.
QPoint presetTileCentre(PresetDirectoryWidget *presets, double number)
{
    return presets->cellOfNumber(number) + QPoint(qRound(presets->cellWidth() / 2), qRound(presets->cellHeight() / 2));
}

// From the start page as an operator: a new project with two fixtures of the wall placed from the
// library; the Global Colour panel opened from its tile of the pipeline strip; the gamma typed into
// its box, then the intensity gain into its own, each committed to the edit preset (the gamma also
// reaching the output colour table), undone and redone. Then a preset recorded on the first tile of
// the Presets pane, undone and redone; the gamma changed again; the preset applied by a double
// click on its tile, bringing the recorded look back, undone and redone.
class E2eWindowColour : public ::testing::Test
{
protected:
    // A case that stopped half-way leaves the start page to the next one.
    void TearDown() override
    {
        if (MainWindow::instance() && app().currentProject()) {
            closeProject();
        }
    }
};

TEST_F(E2eWindowColour, AnOperatorChangesTheGlobalColourAndRecallsAPreset)
{
    launched();
    ASSERT_FALSE(HasFatalFailure());
    createProject(QStringLiteral("Colour %1").arg(getpid()));
    grabStep(QStringLiteral("new-project"));

    // Two fixtures of the wall's first type placed from the library panel.
    chooseFromLibrary(FixTemplateKey(0x02, 0x01, 0x0CA1));
    ASSERT_FALSE(HasFatalFailure());
    canvasClick(QPointF(200, 200));
    canvasClick(QPointF(400, 200));
    ASSERT_TRUE(pumpUntil([] { return fixtureIds().size() == 2; })) << fixtureIds().size();
    leaveTask();
    grabStep(QStringLiteral("placed"));

    // The Global Colour panel from its tile of the pipeline strip.
    const std::string initial = colourState();
    // A new project shows the look a colour reset gives: gamma 2.35, every gain at full scale.
    EXPECT_EQ(initial, "gamma 9625 intensity 65535");
    GlobalColourPropertiesWidget *panel = nullptr;
    openGlobalColour(&panel);
    ASSERT_FALSE(HasFatalFailure());
    grabStep(QStringLiteral("global-colour"));

    // The gamma typed into its box: the edit preset and the output take 2.8. The boxes show the
    // model's values all along, after the undo as after the redo.
    auto *gamma = panel->colourSection()->findChild<QDoubleSpinBox *>(QStringLiteral("gammaSpinBox"));
    auto *intensity = panel->gainSection()->findChild<QDoubleSpinBox *>(QStringLiteral("intensityGainSpinBox"));
    ASSERT_TRUE(gamma && intensity);
    const auto onScreen = [&] { return colourState() + shownBy(gamma, intensity); };
    EXPECT_EQ(onScreen(), initial + " shows 2.35 100.00");
    EXPECT_TRUE(pumpUntil([] { return shownGammaCode() == committedGammaCode(); }))
        << "before: the output shows gamma code " << shownGammaCode() << ", the project " << committedGammaCode();
    typeIntoSpinBox(gamma, QStringLiteral("2.8"));
    const std::string withGamma = look(2.8, 100);
    expectLookCommitted(onScreen, withGamma + " shows 2.80 100.00", "gamma typed");
    grabStep(QStringLiteral("gamma"));
    undoAndRedoColour(onScreen, initial + " shows 2.35 100.00", withGamma + " shows 2.80 100.00");

    // The intensity gain typed into its box: half of full scale.
    typeIntoSpinBox(intensity, QStringLiteral("50"));
    const std::string withGain = look(2.8, 50);
    expectLookCommitted(onScreen, withGain + " shows 2.80 50.00", "gain typed");
    grabStep(QStringLiteral("gain"));
    undoAndRedoColour(onScreen, withGamma + " shows 2.80 100.00", withGain + " shows 2.80 50.00");

    // A preset recorded on the first tile of the Presets pane, with the look on show.
    QTabBar *lower = child<QTabBar>(QStringLiteral("bottomTabBar"));
    ASSERT_TRUE(lower && lower->isVisible());
    QTest::mouseClick(lower, Qt::LeftButton, {}, lower->tabRect(0).center());
    auto *presets = window().findChild<PresetDirectoryWidget *>();
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return presets->isVisible(); }));
    ASSERT_EQ(presetState(), "");
    clickAction(StateMachine::recordPresetAction);
    ASSERT_TRUE(pumpUntil([&] { return presets->isRecording(); })) << "recording did not start";
    grabStep(QStringLiteral("recording"));
    QTest::mouseMove(presets, presetTileCentre(presets, 1));
    QTest::mouseClick(presets, Qt::LeftButton, {}, presetTileCentre(presets, 1));
    ASSERT_TRUE(pumpUntil([] { return !presetState().empty(); })) << "nothing was recorded";
    const std::string recorded = presetState();
    EXPECT_NE(recorded.find("1: "), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" " + withGain), std::string::npos) << "the preset holds the look on show: " << recorded;
    leaveTask();
    ASSERT_TRUE(pumpUntil([&] { return !presets->isRecording(); })) << "recording did not end";
    grabStep(QStringLiteral("recorded"));
    EXPECT_EQ(presets->tileCount(), 1u);
    // The pane follows the undo and the redo of the recording.
    clickAction(UndoStack::undoAction);
    EXPECT_TRUE(pumpUntil([&] { return presetState().empty() && presets->tileCount() == 0; }))
        << "undo: " << presetState() << ", " << presets->tileCount() << " tiles";
    grabStep(QStringLiteral("recording-undone"));
    clickAction(UndoStack::redoAction);
    EXPECT_TRUE(pumpUntil([&] { return presetState() == recorded && presets->tileCount() == 1; }))
        << "redo: " << presetState() << ", " << presets->tileCount() << " tiles";
    EXPECT_EQ(colourState(), withGain) << "recording changes no look";

    // The look changed: the gamma typed again. The recorded preset is selected and its panel took
    // the column's place: the Global Colour panel is opened again from its tile.
    openGlobalColour(&panel);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(panel->colourSection()->findChild<QDoubleSpinBox *>(QStringLiteral("gammaSpinBox")), gamma);
    typeIntoSpinBox(gamma, QStringLiteral("1.8"));
    const std::string changed = look(1.8, 50);
    expectLookCommitted(onScreen, changed + " shows 1.80 50.00", "gamma changed");
    grabStep(QStringLiteral("changed"));

    // The preset applied by a double click on its tile: the recorded look returns, and the preset
    // is named the active one.
    EXPECT_EQ(appliedState(), changed + " active none");
    QTest::mouseDClick(presets, Qt::LeftButton, {}, presetTileCentre(presets, 1));
    expectLookCommitted(onScreen, withGain + " shows 2.80 50.00", "preset applied");
    EXPECT_EQ(appliedState(), withGain + " active 1");
    grabStep(QStringLiteral("applied"));
    // The undo brings the changed look back (the preset stays named the active one: an apply
    // assigns that name, on undo as on redo).
    undoAndRedoColour(onScreen, changed + " shows 1.80 50.00", withGain + " shows 2.80 50.00");
    EXPECT_EQ(appliedState(), withGain + " active 1");
    EXPECT_EQ(presetState(), recorded) << "applying changes no recorded preset";
    grabStep(QStringLiteral("redone"));
}

} // namespace
