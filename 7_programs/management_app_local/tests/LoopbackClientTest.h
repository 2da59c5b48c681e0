#pragma once
// A test fixture whose processor comms serve loopback TCP in place of the unit's management
// interface, with a wait for the next packet of a type that a test client receives.

#include "management_app_local/tests/LocalTestSupport.h"

#include "processor_comms/tests/CommsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

class LoopbackClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        // The launch's comms serve the unit's management interface; these serve loopback, to
        // scripted clients that do not answer heartbeats.
        ProcessorComms::destroyInstance();
        comms = new ProcessorComms(&app(), comms_test::silentClientSettings());
        QObject::connect(comms, &ProcessorComms::peerChanged, &app(), &LocalManagementApp::onClientChanged);
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
    }
    void TearDown() override { ProcessorComms::destroyInstance(); }

    // The next packet of the type, skipping others; null after the time.
    template<class P> static std::unique_ptr<P> nextOf(comms_test::TestClient &client, int timeoutMs = 30000)
    {
        return client.receiveType<P>(timeoutMs);
    }

    comms_test::TestListener listener;
    ProcessorComms *comms = nullptr;
};
