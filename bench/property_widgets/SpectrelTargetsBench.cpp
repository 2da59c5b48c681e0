// The colour targets editor over a fake colour-space model: the model writes made by one typed
// white temperature (goal: exactly one, when the inline editor closes), and one accepted target
// edit, typed into the red x coordinate, written, announced back by the model and repainted,
// against one 16 ms frame.

#include "property_widgets/SpectrelTargetsWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/ColourTargetsPropertyModel.h"
#include "vortan_widgets/DragValWidget.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using panel_testing::FakePropertyModel;
using Targets = ColourTargetsPropertyModel;
using Rgb = Spectrel::RgbTargets;
using White = Spectrel::WhiteTargets;

// The editor shown on the output kinds with custom targets and the temperature page.
struct TargetsRig
{
    FakePropertyModel model;
    std::unique_ptr<SpectrelTargetsWidget> editor = std::make_unique<SpectrelTargetsWidget>();
    bool exposed = false;

    TargetsRig()
    {
        editor->setTargetChoices({Rgb::MatchInput, Rgb::Achievable, Rgb::Custom},
                                 {White::MatchInput, White::D65, White::ColourTemperature, White::Custom});
        model.values[Targets::TargetsType] = QVariant::fromValue(Rgb::Custom);
        model.values[Targets::WhiteTargetType] = QVariant::fromValue(White::ColourTemperature);
        model.values[Targets::WhiteTemperature] = 5000u;
        model.values[Targets::RedTargetX] = 0.64;
        editor->setModel(&model);
        editor->resize(400, 300);
        editor->show();
        exposed = QTest::qWaitForWindowExposed(editor.get());
        QCoreApplication::processEvents();
        model.clearRecords();
    }

    // Opens the inline editor of the edit, types the text and presses Return.
    static void type(DragValWidget *edit, const QString &text)
    {
        edit->setEditing(true);
        auto *line = edit->findChild<QLineEdit *>(QStringLiteral("dragValEditor"));
        if (!line)
            return;
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
    }
};

// Types the two values in turn, one per iteration, into the edit of the rig chosen by pick, and
// reports the model writes per typed value.
template<class Pick> void typedCommands(benchmark::State &state, Pick pick, const QString &first, const QString &second)
{
    TargetsRig rig;
    if (!rig.exposed) {
        state.SkipWithError("the editor was not exposed");
        return;
    }
    DragValWidget *edit = pick(*rig.editor);
    size_t typed = 0;
    for (auto _ : state) {
        TargetsRig::type(edit, typed % 2 ? second : first);
        ++typed;
    }
    if (typed == 0 || rig.model.sets.empty()) {
        state.SkipWithError("no typed value reached the model");
        return;
    }
    state.counters["commandsPerValue"] = double(rig.model.sets.size()) / double(typed);
}

void temperatureTypedCommands(benchmark::State &state)
{
    typedCommands(
        state, [](SpectrelTargetsWidget &editor) { return editor.whiteTemperatureEdit; }, QStringLiteral("6500"),
        QStringLiteral("5000"));
}
BENCHMARK(temperatureTypedCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: a typed coordinate, which goes once when the editor closes as well.
void coordinateTypedCommands(benchmark::State &state)
{
    typedCommands(
        state, [](SpectrelTargetsWidget &editor) { return editor.redXEdit; }, QStringLiteral("0.6800"),
        QStringLiteral("0.6400"));
}
BENCHMARK(coordinateTypedCommands)->Unit(benchmark::kMillisecond)->UseRealTime();

void targetEditAccepted(benchmark::State &state)
{
    TargetsRig rig;
    if (!rig.exposed) {
        state.SkipWithError("the editor was not exposed");
        return;
    }
    const QString values[] = {QStringLiteral("0.6800"), QStringLiteral("0.6400")};
    size_t typed = 0;
    for (auto _ : state) {
        rig.model.clearRecords();
        TargetsRig::type(rig.editor->redXEdit, values[typed % 2]);
        // The model takes the written value and announces it, as an accepting model does.
        for (const FakePropertyModel::Edit &edit : rig.model.sets)
            rig.model.announce(edit.property, edit.value);
        rig.editor->repaint();
        ++typed;
    }
    if (rig.model.sets.empty())
        state.SkipWithError("the typed coordinate did not reach the model");
}
BENCHMARK(targetEditAccepted)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
