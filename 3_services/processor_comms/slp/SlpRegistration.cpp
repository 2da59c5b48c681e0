/*
 * Publishes one service through the agent and remembers the URL it was published under. The URL is
 * built anew from the agent's current address for each registration, so it can differ from the
 * remembered one by the time of removal. Attributes set on the object are merely stored; the agent
 * sees them at the next registerSlpService().
 */
#include "processor_comms/slp/SlpRegistration.h"

#include "processor_comms/slp/SlpAttributes.h"
#include "processor_comms/slp/SlpError.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include "os/net/SocketAddress.h"
#include "vortan_core/Log.h"

#include <QCoreApplication>

QString slpServiceUrl(const QString &serviceType, uint32_t address)
{
    // The two-argument arg() replaces both places in one pass, so a "%2" inside the service type
    // would stay as it is.
    return QStringLiteral("service:%1://%2")
        .arg(serviceType, QString::fromStdString(SocketAddress::fromAddressAndPort(address, 0).toStdString(false)));
}

SlpRegistration::SlpRegistration(SlpServiceAgent &agent, const QString &serviceType)
    : m_agent(agent), m_serviceType(serviceType)
{ }

QString SlpRegistration::url() const
{
    return slpServiceUrl(m_serviceType, m_agent.localAddress());
}

void SlpRegistration::registerSlpService()
{
    const QString serviceUrl = url();
    const int error =
        m_agent.registerService(serviceUrl, Slp::PermanentLifetime, formatSlpAttributes(m_attributes), true);
    if (error != SlpError::Ok) {
        reportSlpError("Failed to register service", error);
        logQString(LogPriorities::Critical,
                   QCoreApplication::translate("SlpRegistration", "Failed to register service: %1").arg(serviceUrl));
        return;
    }
    m_registeredUrl = serviceUrl;
    logQString(LogPriorities::Warning,
               QCoreApplication::translate("SlpRegistration", "Registered service: %1").arg(serviceUrl));
}

void SlpRegistration::deregisterSlpService()
{
    // The remembered URL finds the entry even after an address change. If the removal fails it is
    // kept, so a later call aims at the same entry.
    const int error = m_agent.deregisterService(m_registeredUrl.isEmpty() ? url() : m_registeredUrl);
    if (error != SlpError::Ok) {
        reportSlpError("Failed to deregister service", error);
        logQString(LogPriorities::Error,
                   QCoreApplication::translate("SlpRegistration", "Failed to deregister service: %1").arg(error));
        return;
    }
    m_registeredUrl.clear();
    logQString(LogPriorities::Info, QCoreApplication::translate("SlpRegistration", "Deregistered service"));
}
