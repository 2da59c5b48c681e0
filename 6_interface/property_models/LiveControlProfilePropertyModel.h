#pragma once
// The property model of the "Control" panel: DMX live control (protocol, universe, profile
// template, start address, enable, input activity), IP control (enable, the telnet and web
// servers' address and port, the outcome and time of the last remote-control message), processor
// stacking (mode, stack id, name, joined flag, member count and list, error flags) and the
// front-panel buttons, as properties 0 to 29. It keeps a copy of every value it shows, taken from
// the seven project objects the platform configuration forwards, and emits a change only when a
// copy really changes. Every edit is one command through the executor.
//
// Universes outside the protocol's range (Art-Net 0 to 32767, sACN 1 to 63999, any other protocol
// 0 to 65535) and start addresses where the profile would run past the 512-channel frame are
// refused without a command. The stacking error flags are raised and cleared as notifications
// under four ids that stay the same for the whole run. Property 0's action imports profile
// templates into the library. Main thread.

#include "property_models/PropertyModelRoles.h"
#include "property_models/PropertyValues.h"

#include "zentavo_objects/ProjectProperties.h"
#include "zentavo_objects/StackingTypes.h"

#include "appengine/notifications/Notification.h"

#include <QMetaType>
#include <QString>

#include <map>
#include <optional>

class PlatformDefinition;

class LiveControlProfilePropertyModel : public LiveControlModelRole
{
    Q_OBJECT

public:
    enum Property {
        VariantFlag = 0,
        AvailableProtocols = 1,
        Protocol = 2,
        Universe = 3,
        ProtocolSummary = 4,
        Profile = 5,
        ChannelCount = 6,
        StartAddress = 7,
        ProfileTable = 8,
        LiveEnabled = 9,
        LiveInputActive = 10,
        IpEnabled = 11,
        TelnetAddress = 14,
        TelnetPort = 15,
        WebAddress = 16,
        WebPort = 17,
        IpMessageSucceeded = 18,
        IpMessageTime = 19,
        StackingModeProperty = 20,
        StackId = 21,
        StackingName = 22,
        StackJoined = 23,
        StackMemberCount = 24,
        StackMembers = 25,
        StackingErrors = 26,
        ButtonsEnabled = 27,
        FreezeButtonBehaviour = 28,
        FreezeButtonFrame = 29,
    };
    // The live-control protocols.
    enum ProtocolNumber : int { NoProtocol = 0, Dmx = 1, ArtNet = 2, Sacn = 3, Debug = 5 };

    // The variant flag and the platform's capabilities are copied here; null is a platform without
    // live-control protocols and front-panel buttons.
    LiveControlProfilePropertyModel(bool variant, const PlatformDefinition *definition, QObject *parent);
    ~LiveControlProfilePropertyModel() override;

    QString title() const override;
    QVariant value(int property) const override;
    bool setValue(int property, const QVariant &value) override;
    Flags flags(int property) const override;
    QAction *action(int property) override;
    void retranslate() override;
    // Re-reads the seven objects and follows the management interface's address.
    void load();
    void refresh() override { load(); }

    void ipControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    void liveControlProfileChanged(const Archive::ObjectChangeSignal &change) override;
    void liveControlStateChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingPropertiesChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingMemberStateChanged(const Archive::ObjectChangeSignal &change) override;
    void stackingCommunicationStateChanged(const Archive::ObjectChangeSignal &change) override;
    void projectPropertiesChanged(const Archive::ObjectChangeSignal &change) override;

    // Reads the management interface's address again (both address properties).
    void updateIpAddresses();
    // Posts the notification of every error flag set, or removes all four when none is.
    void updateNotification();
    // The "Import..." flow: template files chosen by the user into the library.
    void importTemplates();

    // The notification id of one stacking error flag (1, 2, 4 or 8); null for another value.
    static NotificationId notificationId(quint32 errorFlag);

    // The highest universe of a protocol and the lowest.
    static quint32 lowestUniverse(int protocol);
    static quint32 highestUniverse(int protocol);

private:
    void recount();
    void emitFlags(std::initializer_list<int> properties);

    bool m_variant;
    quint32 m_availableProtocols = 0;
    bool m_hasButtons = false;

    int m_protocol = -1;
    bool m_artNet = false;
    bool m_sacn = false;
    quint32 m_universe = 0;
    QString m_protocolSummary;
    QString m_profileName;
    quint32 m_channelCount = 0;
    quint32 m_startAddress = 0;
    bool m_liveEnabled = false;
    bool m_liveInputActive = false;
    bool m_liveSecondFlag = false;
    bool m_ipEnabled = false;
    bool m_ipMessageSucceeded = false;
    quint64 m_ipMessageTime = 0;
    int m_telnetPort = 0;
    int m_webPort = 0;
    quint32 m_telnetAddress = 0;
    quint32 m_webAddress = 0;
    bool m_addressesFollowed = false;

    StackingMode m_stackingMode = StackingMode::Disabled;
    quint8 m_stackId = 0;
    QString m_ownStackingName;
    QString m_leaderStackingName;
    bool m_joined = false;
    QString m_leaderName;
    QString m_leaderSerial;
    std::map<QString, QString> m_members;
    quint32 m_memberCount = 0;
    QString m_memberText;
    StackingErrorFlags m_errorFlags = 0;

    bool m_buttonsEnabled = false;
    ProjectProperties::FreezeButtonBehaviour m_freezeBehaviour = ProjectProperties::FreezeButtonBehaviour(0);
    std::optional<FrameId> m_freezeFrame;

    QAction *m_importAction;
};

Q_DECLARE_METATYPE(ProjectProperties::FreezeButtonBehaviour)
