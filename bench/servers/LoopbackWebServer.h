#pragma once
// The web server of the servers' benchmarks: on a free port of 127.0.0.1, over the recording
// registry of the controller's tests, its operations run by the benchmark's main thread.

#include "ControllerRegistry.h"

#include "servers/WebServer.h"

#include "remote_api/RemoteIoController.h"

#include <memory>

struct LoopbackWebServer
{
    LoopbackWebServer()
    {
        remote_test::installTestRegistry();
        WebServer::Options options;
        options.port = 0;
        options.bindAddress = "127.0.0.1";
        server = std::make_unique<WebServer>(controller, options);
        server->start();
    }

    // 0 when the server did not start.
    quint16 port() const { return server->isRunning() ? server->listeningPort() : 0; }

    RemoteIoController controller{{RemoteIoController::WebServer}};
    std::unique_ptr<WebServer> server;
};
