#pragma once
// The processor comms of the unit itself: the one instance the application creates at back-end
// start. On top of the transport it listens for management connections (the configured port, or
// the first free one of 37564 to 37580) with the heartbeat port on the first free one of the 15
// that follow; it follows the management interface (link, address, static or DHCP settings of the
// processor properties); it registers the unit with its SLP service agent, with attributes that
// tell clients how to reach it; it restarts the system log daemon for remote logging; and while a
// client is the connected peer it sends it the unit's date and time every minute and the unit's
// log lines.
//
// Serving: stopped -> started (start: SLP registrations cleared, listening, registration, syslog)
// -> stopped (stop: connections closed, deregistration, listener closed, system log closed).
// Interface: 0 down -> 1 being configured -> 2 up and serving -> 0 on a link loss; an address
// change passes through stop and start.
//
// The programs "killall" and "syslogd" run through the hardware command seam, each wait bounded
// to 5 s (a time-out is logged and the unit goes on). The SLP daemon of older images is replaced
// by the in-process service agent, whose reset takes the place of the daemon's "reset".
//
// Lives on the main thread, like the transport. logSink runs on any logging thread and only posts
// to the instance. The interface's event callback runs on the interface's thread, which goes on
// after the instance is destroyed: it posts to the application, and the event reaches the
// instance there is when the main thread takes it.

#include "processor_comms/ManagementNetwork.h"
#include "processor_comms/ProcessorComms.h"
#include "processor_comms/slp/SlpRegistration.h"
#include "processor_comms/slp/SlpServiceAgent.h"

#include "os/net/InterfaceConfig.h"
#include "os/net/Socket.h"
#include "vortan_core/Log.h"
#include "vortan_core/SoftwareVersion.h"
#include "zentavo_session_data/ProcessorProperties.h"

#include <QDateTime>
#include <QEvent>
#include <QMetaType>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace Hardware {
class CommandRunner;
}

Q_DECLARE_METATYPE(InterfaceEvent)

// A log line on its way to the main thread.
class LogEvent : public QEvent
{
public:
    static const QEvent::Type EventType;

    LogEvent(int priority, const QDateTime &time, const QString &text);
    const int priority;
    const QDateTime time;
    const QString text;
};

struct LocalProcessorCommsSettings
{
    ProcessorCommsSettings transport;
    // The interface; null takes the interface of the table with the index given to create.
    std::shared_ptr<ManagementNetwork> network;
    // The model id of the current platform definition, set by the application.
    std::function<int()> platformModelId;
    // The application's own version.
    SoftwareVersion softwareVersion;
    // The unit's identity; empty functions take Hardware::serialNumber and Hardware::bootSource.
    std::function<QString()> serialNumber;
    std::function<int()> bootSource;
    // Where "killall" and "syslogd" run; null takes Hardware::commandRunner().
    Hardware::CommandRunner *commands = nullptr;
    // The first port of the management port range (17 ports) and the SLP port.
    uint16_t firstPort = 37564;
    uint16_t slpPort = 427;
    int dateTimeIntervalMs = 60000;
};

class LocalProcessorComms : public ProcessorComms
{
    Q_OBJECT

public:
    static constexpr uint16_t PortRangeLength = 17;
    static constexpr uint16_t HeartbeatPortCount = 15;
    static constexpr int CommandTimeoutMs = 5000;
    static constexpr int BootSourceNetwork = 1;

    enum InterfaceState : uint { Down = 0, Configuring = 1, Serving = 2 };

    // Creates the instance unless there is one (which is returned then); it becomes
    // ProcessorComms::instance and is destroyed with ProcessorComms::destroyInstance.
    static LocalProcessorComms *create(int interfaceIndex, ProcessorCommsDelegate *delegate,
                                       const ProcessorProperties::Data &properties,
                                       LocalProcessorCommsSettings settings = {});
    ~LocalProcessorComms() override;

    void start() override;
    void stop() override;

    // The application reports every change of the processor properties.
    void handleProcessorPropertiesChanged(const ProcessorProperties::Data &oldData,
                                          const ProcessorProperties::Data &newData);
    // The file name of the project opened or saved; empty when none is open.
    void setProjectName(const QString &name);
    // The attributes registered last, which also answer the processor attributes request.
    const QVariantMap &serviceAttributes() const { return m_serviceAttributes; }

    uint16_t tcpPort() const { return m_tcpPort; }
    uint16_t heartbeatPort() const { return m_heartbeatPort; }
    uint interfaceState() const { return m_interfaceState; }
    // The management interface's address in host order; 0 while it has none.
    uint32_t interfaceAddress() const;
    // Its netmask and default gateway in host order; 0 while it has none.
    uint32_t interfaceNetmask() const;
    uint32_t interfaceGateway() const;
    bool isStarted() const { return m_started; }
    const SlpServiceAgent &slpAgent() const { return m_slpAgent; }

    // A log sink for the log function, with the instance as user data: forwards the priorities
    // 128 to 135 to the peer. Any thread. The application adds it when a client becomes the peer
    // and removes it when the peer goes; the destructor removes it at the latest.
    static void logSink(LogPriority priority, time_t time, const char *text, void *userData);

signals:
    void interfacePropertiesChanged();
    void interfaceStateChanged(uint state);

public slots:
    void handleNetEvent(uint interfaceIndex, InterfaceEvent netEvent);
    void handleConnectRequest();

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void handlePeerChange() override;

private:
    LocalProcessorComms(int interfaceIndex, ProcessorCommsDelegate *delegate,
                        const ProcessorProperties::Data &properties, LocalProcessorCommsSettings settings);

    static void netEventCallback(int interfaceIndex, InterfaceEvent event);
    void applyNetworkSettings(const ProcessorProperties::Data &data);
    void setInterfaceAddresses(uint32_t address, uint32_t netmask, uint32_t gateway);
    void setInterfaceState(InterfaceState state);
    void startListening();
    bool listenOn(uint16_t port);
    void closeListening();
    void updateServiceAttributes();
    void configureSyslog(const std::optional<ProcessorProperties::Data> &oldData,
                         const ProcessorProperties::Data &newData);
    // Runs a program through the command seam, waiting at most CommandTimeoutMs.
    void runCommand(const QString &program, const QStringList &arguments);

    LocalProcessorCommsSettings m_settings;
    std::shared_ptr<ManagementNetwork> m_network;
    ProcessorProperties::Data m_properties;
    bool m_started = false;
    InterfaceState m_interfaceState = Down;
    QString m_serialNumber;
    QString m_projectName;
    SlpServiceAgent m_slpAgent;
    SlpRegistration m_registration;
    uint16_t m_heartbeatPort = 0;
    uint16_t m_tcpPort = 0;
    std::optional<uint16_t> m_configuredPort;
    Socket m_listenSocket;
    QSocketNotifier *m_listenNotifier = nullptr;
    int m_dateTimeTimer = -1;
    QVariantMap m_serviceAttributes;
};
