#pragma once
// A project for the tests of the frame store, override and processing endpoints: the frame store
// (directory and both arrays) and a helper that files a frame under a number, the video mode
// state, the project and test-pattern settings, the seam and module switches, the snapshot state
// and an edit preset fed by HDMI 1 (which has a signal) with a default colour part and active
// area; the application's executor over an undo stack of its own with the Varro definition; and
// the whole registry installed, so requests run through the controller as a client sends them.
//
// Main thread only.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/EndPointRegistry.h"

#include "commands/CommandExecutor.h"
#include "zentavo_objects/ColourPreset.h"
#include "zentavo_objects/VideoModeState.h"
#include "zentavo_objects/tests/ProjectTestDatabase.h"

#include <QJsonObject>
#include <QUndoStack>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace endpoint_test {

class OverrideProjectTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    void setPlatform(std::shared_ptr<const PlatformDefinition> platform);
    void closeProject();

    // One request through the controller, from a telnet client.
    RemoteApi::Response run(quint8 operation, const QString &path, const QVariantMap &body = {});
    RemoteApi::Response get(const QString &path) { return run(RemoteApi::Operation::Get, path); }
    // A set of one endpoint.
    RemoteApi::Response set(const QString &path, const QVariant &value);
    // The reply's result as compact JSON.
    static std::string json(const QJsonObject &object);

    // Files a frame named name under the number; returns its object id.
    static Archive::ObjectId storeFrame(double number, const QString &name);
    static VideoModeState videoMode();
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

    QUndoStack stack;
    UndoStackCommandExecutor executor{&stack};
    std::unique_ptr<object_test::ProjectTestDatabase> project;
    RemoteApi::PathTree tree;
    RemoteIoController controller{{}, {}};
    // The snapshot requests' clock: moved only by a test.
    std::chrono::steady_clock::time_point now{};
};

} // namespace endpoint_test
