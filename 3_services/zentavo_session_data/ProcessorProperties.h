#pragma once
// The unit's own settings, independent of any project: its name, the management interface's
// address, logging, the project auto-load, the console keyboard and display, the watchdog, the
// management password and the management port. One process-wide object holds them as a `Data`
// value and the stored password digest, keeps them in two files on the data partition (the XML
// file "/data/.processor_properties.xml", ProcessorPropertiesXmlStreamer.h, and the older binary
// "/data/.processor_properties", ProcessorPropertiesLegacyFormat.h) and announces every change
// through `changed`. They are edited on the unit's properties screen and by management clients,
// which receive and send them as the payload of the processor properties packet (`Data::write`,
// `Data::read`).
//
// The password: clients send the MD5 digest of the password text, and `checkAuthDigest` compares
// what they send. The files hold only a salted slow hash of that digest (StoredAuthDigest); the
// digest itself is never stored, shown or logged. `hasPassword` is never set without a digest:
// `setData` cannot switch protection on when none is stored, and a unit whose files claim a
// password but hold no digest refuses every client until a new password is set.
//
// Lives on the main thread; every call is made there. Other threads receive `Data` copies through
// queued `changed` signals.

#include "zentavo_session_data/StoredAuthDigest.h"

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <optional>

class InStream;
class OutStream;
struct ProcessorPropertiesRecord;

class ProcessorProperties : public QObject
{
    Q_OBJECT

public:
    // The log priorities of the threshold, 130 critical to 135 debug.
    static constexpr quint8 DefaultLogLevel = 132;

    struct Data
    {
        // What the user calls the unit, shown to management clients.
        QString userName;
        // Addresses are IPv4 addresses in host order.
        bool dhcpEnabled = false;
        quint32 ipAddress = 0xC0A80032; // 192.168.0.50
        quint32 subnetMask = 0xFFFFFF00; // 255.255.255.0
        quint32 defaultGateway = 0;
        quint8 logLevel = DefaultLogLevel;
        bool syslogEnabled = false;
        quint32 syslogAddress = 0;
        bool autoLoadEnabled = true;
        // 0 loads at once.
        quint32 autoLoadTimeoutSecs = 10;
        // 0 "EN-UK", 1 "EN-US", 2 "FR", 3 "DE".
        quint8 keyboardLayout = 0;
        // 0 native, 1 1024x768, 2 1280x1024, 3 1920x1080.
        quint32 resolutionType = 0;
        bool watchdogEnabled = true;
        bool hasPassword = false;
        // TCP port of the management packet protocol; unset lets the processor comms choose.
        std::optional<quint16> commsPort;

        // Whether the management interface must be set up again: DHCP, address, netmask, gateway
        // or the port (its presence, or its value when both have one) differ.
        bool networkChanged(const Data &other) const;

        // The stream form, the payload of the processor properties packet: the fields in order,
        // then the port in an "optional" element (37): a bool, and the uint16 port when it is
        // set. Reading changes the port only when the bool is true. Failures are the streams'
        // std::runtime_error.
        void write(OutStream &out) const;
        void read(InStream &in);

        bool operator==(const Data &other) const;
        bool operator!=(const Data &other) const { return !(*this == other); }
    };

    // The single instance. A second create is a fatal invariant failure; instance() is null
    // before create (and after destroy), and every caller copes with that.
    static ProcessorProperties *create();
    static ProcessorProperties *instance();
    static void destroy();

    // Where the files lie: dataDirectory + "/.processor_properties.xml" and + "/.processor_properties".
    static QString xmlFilePath();
    static QString legacyFilePath();

    // Reads the files (the newer one first when the legacy file is more than 60 s newer than the
    // XML file), then enables saving. Writes nothing. Falls back to the defaults only when no
    // file gave any field; a fallback keeps what an earlier file gave.
    void load();
    // Reads the legacy file into the settings; false when it is missing, unreadable or damaged,
    // and then nothing of it is taken (the defaults only while no file has given anything).
    bool loadLegacy();
    // Writes the legacy file, then the XML file, each durably and readable by the owner alone
    // (mode 0600); only once a load has finished.
    // Failures are logged and the values in memory stay.
    void save();

    const Data &data() const { return m_data; }
    bool isSaveEnabled() const { return m_saveEnabled; }

    // Takes every field (the stored digest is untouched; `hasPassword` cannot be switched on
    // while no digest is stored), saves, then emits `changed`.
    void setData(const Data &data);
    // Drops the digest, then setData with the defaults.
    void resetToDefaults();
    // Sets the log threshold, emits `changed`, then saves.
    void setLogLevel(quint8 level);
    // Stores (the hash of) the digest, sets `hasPassword` to whether it is non-empty, emits
    // `changed`, then saves.
    void setAuthDigest(const QByteArray &digest);
    // Whether a client's digest is the stored one (constant time over the hash). With no stored
    // digest only an empty digest matches, and only while `hasPassword` is false.
    bool checkAuthDigest(const QByteArray &digest) const;

    bool networkChanged(const Data &other) const { return m_data.networkChanged(other); }

    // Display names of the properties screen ("???" for a value without a name).
    static QString keyboardLayoutName(quint8 layout);
    static QString resolutionName(quint32 resolution);
    static QString logLevelName(quint8 level);
    // The names the XML file uses; empty for a value without a name.
    static QString keyboardLayoutXmlName(quint8 layout);
    static QString resolutionXmlName(quint32 resolution);
    static QString logLevelXmlName(quint8 level);
    // The value of an XML name, compared exactly; none for any other text.
    static std::optional<quint8> keyboardLayoutFromXmlName(const QString &name);
    static std::optional<quint32> resolutionFromXmlName(const QString &name);
    static std::optional<quint8> logLevelFromXmlName(const QString &name);

signals:
    void changed(ProcessorProperties::Data oldData, ProcessorProperties::Data newData);

private:
    ProcessorProperties();
    ~ProcessorProperties() override;

    ProcessorPropertiesRecord record() const;
    void takeRecord(const ProcessorPropertiesRecord &record);
    bool loadXml();
    void resetUnlessLoaded();
    void saveLegacy();
    void saveXml();

    Data m_data;
    StoredAuthDigest m_authDigest;
    bool m_saveEnabled = false;
    // During load: whether a file has given at least one field.
    bool m_loadGaveFields = false;
};

Q_DECLARE_METATYPE(ProcessorProperties::Data)

// How a processor is shown by name: the fallback name (its serial number) alone when the user
// name is empty, else "user name (fallback name)".
QString formatProcessorName(const QString &userName, const QString &fallbackName);
