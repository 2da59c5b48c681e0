#pragma once
// A project for the endpoint handlers' tests: a project database that is open (it has its
// identifier) with the video properties, the edit preset (a default colour part), the Spectrel
// state and the output colorimetry; the application's executor over an undo stack of its own with
// a platform definition; and the program's endpoint path tree installed with the descriptors of
// the endpoints under test as the registry's tables give them.
//
// Main thread only.

#include "remote_api/controller/EndPointRegistry.h"

#include "commands/CommandExecutor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace endpoint_test {

// The descriptors of the 22 endpoints under output/global-colour.
RemoteApi::EndPointDescriptorTable globalColourDescriptors();

// The definitions of the five models, by name ("Varro", "Orlen", "Casko", "Ferro", "Dunlo").
std::shared_ptr<const PlatformDefinition> platformOf(const std::string &model);

class EndPointProjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Replaces the running model's definition (null: none).
    void setPlatform(std::shared_ptr<const PlatformDefinition> platform);
    // Closes the project: the database stays, its identifier goes.
    void closeProject();

    // The committed edit preset's colour part.
    static ColourPreset colour();
    // Commits a change of the committed object at the reference, outside the undo history.
    template<class T> static void edit(const Archive::ObjectRef &ref, const std::function<void(T &)> &change)
    {
        Archive::EditTransaction transaction;
        Archive::ObjectPtr holder = Archive::editObject(ref);
        T *object = holder.as<T>();
        ASSERT_NE(object, nullptr);
        change(*object);
        transaction.commit();
    }
    static void editColour(const std::function<void(ColourPreset &)> &change);
    // Removes the object at the reference.
    static void remove(const Archive::ObjectRef &ref);

    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    std::unique_ptr<object_test::ProjectTestDatabase> project;
    RemoteApi::EndPointDescriptorTable descriptors = globalColourDescriptors();
    RemoteApi::PathTree tree;
};

} // namespace endpoint_test
