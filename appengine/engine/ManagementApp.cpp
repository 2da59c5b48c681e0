/*
 * Tracks the current application object in a file-local pointer and gives the panel writes empty
 * bodies.
 */
#include "appengine/engine/ManagementApp.h"

namespace {
ManagementApp *currentApp = nullptr;
} // namespace

ManagementApp::ManagementApp(QObject *parent) : QObject(parent)
{
    currentApp = this;
}

ManagementApp::~ManagementApp()
{
    // A later object may have taken over the pointer, which destroying an older one must leave
    // alone.
    if (currentApp == this)
        currentApp = nullptr;
}

ManagementApp *ManagementApp::instance()
{
    return currentApp;
}

void ManagementApp::setPanelParameters(const ParameterWriteList &, bool) { }

void ManagementApp::setPanelParameter(const std::set<NodeAddress> &, const PID &, const QByteArray &, bool) { }
