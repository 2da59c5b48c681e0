#pragma once
// The unit's registration of one service with its SLP service agent: the URL
// "service:<type>://<address>" (the agent's current address in dotted decimal, without port;
// 0.0.0.0 while there is none) with the attribute list of formatSlpAttributes, permanent
// (lifetime 65535 s). Each registration replaces the previous one of the same URL.
//
// Used on the main thread only.

#include <QString>
#include <QVariantMap>

#include <cstdint>

class SlpServiceAgent;

// "service:%1://%2" with the type and the address in dotted decimal.
QString slpServiceUrl(const QString &serviceType, uint32_t address);

class SlpRegistration
{
public:
    // The agent must outlive the registration.
    SlpRegistration(SlpServiceAgent &agent, const QString &serviceType);

    const QString &serviceType() const { return m_serviceType; }
    const QVariantMap &attributes() const { return m_attributes; }
    void setAttributes(const QVariantMap &attributes) { m_attributes = attributes; }
    QString url() const;

    // Registers the URL with the attributes; logs "Registered service: <url>" (priority 132), or
    // reports the error and logs "Failed to register service: <url>" (130). Not retried.
    void registerSlpService();
    // Removes the registration made last (the URL may have changed with the address since); logs "Deregistered service"
    // (134), or reports the error and logs "Failed to deregister service: <code>" (131).
    void deregisterSlpService();

private:
    SlpServiceAgent &m_agent;
    QString m_serviceType;
    QVariantMap m_attributes;
    QString m_registeredUrl; // empty when nothing is registered
};
