#pragma once
// A project for the tests of the frame store, override and processing endpoints: the endpoint
// tests' project (EndPointProject.h) with the objects of OverrideProjectObjects.h in place of
// its own, the snapshot requests on a clock that only the test moves, and the whole registry
// installed, so that requests run through the controller as a client sends them.
//
// Main thread only.

#include "EndPointProject.h"

#include "remote_api/RemoteIoController.h"

#include "zentavo_objects/VideoModeState.h"

#include <QJsonObject>
#include <QVariantMap>

#include <chrono>
#include <string>

namespace endpoint_test {

class OverrideProjectTest : public EndPointProjectTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One request through the controller, from a telnet client at 192.0.2.7.
    RemoteApi::Response run(quint8 operation, const QString &path, const QVariantMap &body = {});
    RemoteApi::Response get(const QString &path) { return run(RemoteApi::Operation::Get, path); }
    // A set of one endpoint.
    RemoteApi::Response set(const QString &path, const QVariant &value);
    // The reply's result as compact JSON.
    static std::string json(const QJsonObject &object);

    // Files a frame named name under the number; returns its object id.
    static Archive::ObjectId storeFrame(double number, const QString &name);
    static VideoModeState videoMode();

    RemoteIoController controller{{}, {}};
    // The snapshot requests' clock: moved only by a test.
    std::chrono::steady_clock::time_point now{};
};

} // namespace endpoint_test
