#pragma once
// A project for the endpoint handlers' tests: a project database that is open (it has its
// identifier) with the video properties, the edit preset (a default colour part), the Spectrel
// state and the output colorimetry; the application's executor over an undo stack of its own with
// a platform definition; and the program's endpoint path tree installed with the descriptors of
// the endpoints under test as the registry's tables give them.
//
// Main thread only.

#include "remote_api/controller/EndPointRegistry.h"
#include "remote_api/controller/Response.h"

#include "commands/ArchiveCommand.h"
#include "commands/CommandExecutor.h"
#include "platform_definitions/PlatformDefinition.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QUndoStack>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class RemoteIoController;

namespace endpoint_test {

// Runs one operation through the controller as a telnet client sends it: the path split at "/",
// the body as given.
RemoteApi::Response telnetOperation(RemoteIoController &controller, quint8 operation, const QString &path,
                                    const QVariantMap &body = {});

// The descriptors of the 22 endpoints under output/global-colour.
RemoteApi::EndPointDescriptorTable globalColourDescriptors();

// The definitions of the five models, by name ("Varro", "Orlen", "Casko", "Ferro", "Dunlo").
std::shared_ptr<const PlatformDefinition> platformOf(const std::string &model);

// Refuses the commands the test names; hands every other one to the undo stack's executor.
class RefusingExecutor : public CommandExecutor
{
public:
    RefusingExecutor(CommandExecutor &inner, std::function<bool(const ArchiveCommand &)> refuse)
        : m_inner(inner), m_refuse(std::move(refuse))
    { }
    bool executeCommand(std::unique_ptr<ArchiveCommand> &command) override
    {
        return command && !m_refuse(*command) && m_inner.executeCommand(command);
    }
    bool executeUndoCommand(std::unique_ptr<QUndoCommand> &command) override
    {
        const auto *archiveCommand = dynamic_cast<const ArchiveCommand *>(command.get());
        return command && !(archiveCommand && m_refuse(*archiveCommand)) && m_inner.executeUndoCommand(command);
    }
    std::shared_ptr<const PlatformDefinition> platformDefinition() const override
    {
        return m_inner.platformDefinition();
    }

private:
    CommandExecutor &m_inner;
    std::function<bool(const ArchiveCommand &)> m_refuse;
};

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
    // Puts the object at the id, in place of one there already.
    void put(Archive::ArrayId array, std::unique_ptr<Archive::ObjectBase> object, Archive::ObjectId id);

    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    std::unique_ptr<object_test::ProjectTestDatabase> project;
    RemoteApi::EndPointDescriptorTable descriptors = globalColourDescriptors();
    RemoteApi::PathTree tree;
};

} // namespace endpoint_test
