#pragma once
// Processor comms over loopback in place of the launch's, and scripted clients connected to them.
// Main thread; made after the launch.

#include "management_app_local/tests/LocalTestSupport.h"

#include "processor_comms/ProcessorCommsSettings.h"
#include "processor_comms/tests/CommsTestSupport.h"

#include <deque>
#include <memory>

class LoopbackClients
{
public:
    // One loopback connection and its key on the unit.
    struct Client
    {
        std::unique_ptr<comms_test::TestClient> client;
        SocketId key;
    };

    LoopbackClients()
    {
        ProcessorComms::destroyInstance();
        // The scripted clients never answer heartbeats.
        comms = new ProcessorComms(&app(), comms_test::silentClientSettings());
    }
    ~LoopbackClients()
    {
        m_clients.clear();
        ProcessorComms::destroyInstance();
    }
    LoopbackClients(const LoopbackClients &) = delete;
    LoopbackClients &operator=(const LoopbackClients &) = delete;

    // A new connection; as the peer it holds the unit.
    Client &connect(bool asPeer = false)
    {
        SocketId key = SocketIds::None;
        std::unique_ptr<comms_test::TestClient> connection = m_listener.connect(*comms, &key);
        if (asPeer)
            comms->setConnectedPeer(key, false);
        return m_clients.emplace_back(Client{std::move(connection), key});
    }

    ProcessorComms *comms = nullptr;

private:
    comms_test::TestListener m_listener;
    std::deque<Client> m_clients;
};
