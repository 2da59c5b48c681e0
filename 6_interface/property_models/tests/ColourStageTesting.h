#pragma once
// What the tests of the colour stage models share: the small project with a preset editor on a
// manual clock that re-reads the edited preset on every committed change of it (as the
// application does) on an edit preset, the commit of the editor's pending edits, and the undo stack as text.
// Main thread only.

#include "property_models/tests/PropertyModelTesting.h"

#include "appengine/tools/PresetEditor.h"
#include "commands/tests/CommandHarness.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include "archive/Archive.h"

#include "os/threads/WaitClock.h"

#include <QCoreApplication>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace property_model_test {

class ColourStageTest : public command_test::CommandHarnessTest
{
protected:
    void SetUp() override
    {
        CommandHarnessTest::SetUp();
        // The editor edits only an EditPreset: the small project's edit preset becomes one.
        command_test::commitEdit([] {
            const Archive::ConstObjectPtr old = Archive::getObject(editPresetRef);
            auto preset = std::make_unique<EditPreset>();
            static_cast<Preset &>(*preset) = *old.as<Preset>();
            Archive::replaceObject(PRESET_ARRAY_ID, editPresetRef.objectId, old.sequence(),
                                   Archive::ObjectPtr(std::move(preset)));
        });
        editor.onEditPresetChanged();
        presetFollower =
            std::make_unique<ObjectFollower>(editPresetRef, [this](const Archive::ObjectChangeSignal &change) {
                editor.onEditPresetChanged();
                for (const auto &handler : presetHandlers)
                    handler(change);
            });
    }
    void TearDown() override
    {
        presetFollower.reset();
        presetHandlers.clear();
        CommandHarnessTest::TearDown();
    }

    // Moves the clock past the editor's commit delay and runs the timer checks it posts.
    void commitPending()
    {
        for (int i = 0; i < 3; ++i) {
            clock.advanceMs(600);
            QCoreApplication::processEvents();
        }
    }
    // The undo entries, oldest first, joined by " | "; the entries above the index (undone) in
    // brackets.
    std::string undoTexts()
    {
        QUndoStack &stack = harness.stack();
        std::string texts;
        for (int i = 0; i < stack.count(); ++i) {
            const std::string text = stack.text(i).toStdString();
            texts += (i ? " | " : "") + (i < stack.index() ? text : "[" + text + "]");
        }
        return texts;
    }

    ManualWaitClock clock;
    PresetEditor editor{nullptr, 1000, clock};
    // Called after the editor with every committed change of the edited preset.
    std::vector<std::function<void(const Archive::ObjectChangeSignal &)>> presetHandlers;
    std::unique_ptr<ObjectFollower> presetFollower;
};

// A model made over the editor (Model(PresetEditor *, QObject *)) and reloaded, with the record of
// its signals.
template<class Model> class EditorStageTest : public ColourStageTest
{
protected:
    void SetUp() override
    {
        ColourStageTest::SetUp();
        model = std::make_unique<Model>(&editor, nullptr);
        model->reload();
        record = std::make_unique<SignalRecord>(*model);
    }
    void TearDown() override
    {
        record.reset();
        model.reset();
        ColourStageTest::TearDown();
    }
    // The properties first to last as "id=value".
    std::string values(int first, int last) const
    {
        std::string all;
        for (int id = first; id <= last; ++id)
            all += (all.empty() ? "" : " ") + std::to_string(id) + "=" + text(model->value(id));
        return all;
    }

    std::unique_ptr<Model> model;
    std::unique_ptr<SignalRecord> record;
};

} // namespace property_model_test
