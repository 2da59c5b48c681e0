#pragma once
// The console server of a test's controller, made through the controller's factory and started.

#include "servers/LocalConsoleServer.h"

#include "remote_api/RemoteIoController.h"

namespace console_test {

inline LocalConsoleServer *startConsoleServer(RemoteIoController &controller)
{
    controller.setServerFactory(RemoteIoController::LocalConsoleServer, &LocalConsoleServer::create);
    controller.createServer(RemoteApi::ServerKind::LocalConsole);
    controller.startServer(RemoteApi::ServerKind::LocalConsole);
    return dynamic_cast<LocalConsoleServer *>(controller.server(RemoteApi::ServerKind::LocalConsole));
}

} // namespace console_test
