/*
 * Keeps one settings value and one password digest in memory and mirrors both into two files, a
 * binary one and an XML one. create() must come first, then load(), because save() does nothing
 * until a load has finished. Loading and saving pass through a ProcessorPropertiesRecord: record()
 * copies the current state out, a file reader fills it in, and takeRecord() puts it back. The
 * setters change the state, write both files and emit `changed` with the old and the new values.
 * The name tables at the top translate numeric settings to and from their XML and display texts.
 */
#include "zentavo_session_data/ProcessorProperties.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "os/files/DurableFile.h"
#include "vortan_core/Log.h"
#include "zentavo_session_data/ProcessorPropertiesLegacyFormat.h"
#include "zentavo_session_data/ProcessorPropertiesRecord.h"
#include "zentavo_session_data/ProcessorPropertiesXmlStreamer.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <iterator>

namespace {

// The invariant checks of this class name this source, as the unit's logs always have.
const char PropertiesCheckSource[] = "appengine/processor_properties";

// Set by create() and cleared by destroy(); null at all other times.
ProcessorProperties *processorPropertiesInstance = nullptr;

// One row ties a numeric setting to its text in the XML file and its text on screen. The XML name
// is what a saved file is matched against, so changing one makes files already written with it
// unreadable for that value; the display name can change freely.
struct PropertyValueName
{
    quint32 value;
    const char *xmlName;
    const char *displayName;
};

// Log levels start at 130, so the value is looked up in the rows and cannot serve as an index into
// them.
const PropertyValueName LogLevelNames[] = {
    {130, "Critical", QT_TRANSLATE_NOOP("ProcessorProperties", "Critical")},
    {131, "Terse", QT_TRANSLATE_NOOP("ProcessorProperties", "Terse")},
    {132, "Normal", QT_TRANSLATE_NOOP("ProcessorProperties", "Normal")},
    {133, "Extended", QT_TRANSLATE_NOOP("ProcessorProperties", "Extended")},
    {134, "Verbose", QT_TRANSLATE_NOOP("ProcessorProperties", "Verbose")},
    {135, "Debug", QT_TRANSLATE_NOOP("ProcessorProperties", "Debug")},
};

const PropertyValueName KeyboardLayoutNames[] = {
    {0, "EN-UK", QT_TRANSLATE_NOOP("ProcessorProperties", "English - UK")},
    {1, "EN-US", QT_TRANSLATE_NOOP("ProcessorProperties", "English - US")},
    {2, "FR", QT_TRANSLATE_NOOP("ProcessorProperties", "French")},
    {3, "DE", QT_TRANSLATE_NOOP("ProcessorProperties", "German")},
};

// Resolutions are shown as they are, untranslated.
const PropertyValueName ResolutionNames[] = {
    {0, "Native", QT_TRANSLATE_NOOP("ProcessorProperties", "Native Resolution")},
    {1, "1024x768", "1024 x 768"},
    {2, "1280x1024", "1280 x 1024"},
    {3, "1920x1080", "1920 x 1080"},
};

// Returns a pointer into the static table, which stays valid for the life of the process, or null
// when no row has the value. The array is taken by reference so that its length is deduced and the
// loop fits a table of any size.
template<size_t N> const PropertyValueName *propertyNameOf(const PropertyValueName (&table)[N], quint32 value)
{
    for (const PropertyValueName &row : table) {
        if (row.value == value)
            return &row;
    }
    return nullptr;
}

// The comparison is case-sensitive and trims nothing: "FR" gives 2, while "fr" or "FR " gives no
// value.
template<size_t N> std::optional<quint32> propertyValueOf(const PropertyValueName (&table)[N], const QString &xmlName)
{
    for (const PropertyValueName &row : table) {
        if (xmlName == QLatin1String(row.xmlName))
            return row.value;
    }
    return std::nullopt;
}

template<size_t N> QString propertyXmlName(const PropertyValueName (&table)[N], quint32 value)
{
    const PropertyValueName *row = propertyNameOf(table, value);
    return row ? QString::fromLatin1(row->xmlName) : QString();
}

template<size_t N> QString propertyDisplayName(const PropertyValueName (&table)[N], quint32 value, bool translated)
{
    const PropertyValueName *row = propertyNameOf(table, value);
    if (!row)
        return QStringLiteral("???");
    // The context string must equal the one in the QT_TRANSLATE_NOOP rows, or the lookup finds no
    // translation and returns the source text.
    return translated ? QCoreApplication::translate("ProcessorProperties", row->displayName)
                      : QString::fromLatin1(row->displayName);
}

// Narrows a table value to the byte its setting is stored in. The tables used with it go no higher
// than 135, so nothing is cut off; a row above 255 would wrap around.
std::optional<quint8> propertyByteOf(std::optional<quint32> value)
{
    return value ? std::optional<quint8>(quint8(*value)) : std::nullopt;
}

// The files hold the password's stored form, which guards every management client: only the
// owner may read them. A replaced file keeps the mode of the one before, so the mode is set before
// the write (for the file that replaces it) and after it (for a file written the first time).
void restrictToOwner(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Seconds by which the legacy file is newer than the XML file; 0 when either is missing.
qint64 legacyFileNewerBySecs()
{
    const QFileInfo xml(ProcessorProperties::xmlFilePath());
    const QFileInfo legacy(ProcessorProperties::legacyFilePath());
    if (!xml.exists() || !legacy.exists())
        return 0;
    // Positive when the legacy file is the later one: XML written at 12:00:00 and legacy at
    // 12:01:30 gives 90, the reverse gives -90.
    return xml.lastModified().secsTo(legacy.lastModified());
}

} // namespace

// Data

bool ProcessorProperties::Data::networkChanged(const Data &other) const
{
    // commsPort is compared as an optional, so going from unset to a set port counts as a change,
    // while two unset ports are equal.
    return dhcpEnabled != other.dhcpEnabled || ipAddress != other.ipAddress || subnetMask != other.subnetMask ||
        defaultGateway != other.defaultGateway || commsPort != other.commsPort;
}

void ProcessorProperties::Data::write(OutStream &out) const
{
    // The order and the types of these fields are the packet format, and read() takes them in the
    // same sequence. Changing one side alone shifts every later field. Only the hasPassword flag
    // travels here, not the digest.
    out << userName << dhcpEnabled << ipAddress << subnetMask << defaultGateway << logLevel << syslogEnabled
        << syslogAddress << autoLoadEnabled << autoLoadTimeoutSecs << keyboardLayout << resolutionType
        << watchdogEnabled << hasPassword;
    out.beginType(Archive::TypeCode::Optional, true);
    out << bool(commsPort);
    if (commsPort)
        out << *commsPort;
    out.endType(Archive::TypeCode::Optional);
}

void ProcessorProperties::Data::read(InStream &in)
{
    in >> userName >> dhcpEnabled >> ipAddress >> subnetMask >> defaultGateway >> logLevel >> syslogEnabled >>
        syslogAddress >> autoLoadEnabled >> autoLoadTimeoutSecs >> keyboardLayout >> resolutionType >>
        watchdogEnabled >> hasPassword;
    in.beginType(Archive::TypeCode::Optional);
    bool portSet = false;
    in >> portSet;
    // Without a port in the stream, commsPort keeps what the target already held, so a caller who
    // wants "unset" must start from a fresh Data.
    if (portSet) {
        quint16 port = 0;
        in >> port;
        commsPort = port;
    }
    in.endType(Archive::TypeCode::Optional);
}

bool ProcessorProperties::Data::operator==(const Data &other) const
{
    // Lists every field by hand. A new field has to be added here as well as to write() and
    // read(), or two values that differ only in it compare equal.
    return userName == other.userName && dhcpEnabled == other.dhcpEnabled && ipAddress == other.ipAddress &&
        subnetMask == other.subnetMask && defaultGateway == other.defaultGateway && logLevel == other.logLevel &&
        syslogEnabled == other.syslogEnabled && syslogAddress == other.syslogAddress &&
        autoLoadEnabled == other.autoLoadEnabled && autoLoadTimeoutSecs == other.autoLoadTimeoutSecs &&
        keyboardLayout == other.keyboardLayout && resolutionType == other.resolutionType &&
        watchdogEnabled == other.watchdogEnabled && hasPassword == other.hasPassword && commsPort == other.commsPort;
}

// The instance

ProcessorProperties::ProcessorProperties() = default;

ProcessorProperties::~ProcessorProperties() = default;

ProcessorProperties *ProcessorProperties::create()
{
    if (processorPropertiesInstance)
        reportFatalError("Assert: '!instance' is FALSE", __LINE__, PropertiesCheckSource);
    // Queued connections copy their arguments by registered type name, and `changed` carries Data
    // to other threads that way, so the type is registered before the object that emits it exists.
    qRegisterMetaType<ProcessorProperties::Data>("ProcessorProperties::Data");
    processorPropertiesInstance = new ProcessorProperties();
    return processorPropertiesInstance;
}

ProcessorProperties *ProcessorProperties::instance()
{
    return processorPropertiesInstance;
}

void ProcessorProperties::destroy()
{
    delete processorPropertiesInstance;
    // Cleared so that instance() returns null afterwards and a later create() passes its check.
    processorPropertiesInstance = nullptr;
}

QString ProcessorProperties::xmlFilePath()
{
    return dataDirectory() + "/.processor_properties.xml";
}

QString ProcessorProperties::legacyFilePath()
{
    return dataDirectory() + "/.processor_properties";
}

// Setters

void ProcessorProperties::setData(const Data &data)
{
    // Copied before the assignment, since `changed` has to carry both states.
    const Data old = m_data;
    m_data = data;
    // Protection cannot be switched on without a digest to check against: every client would
    // match the empty one. (It stays on when it already was: files that claim a password without
    // a digest refuse every client until a password is set.)
    if (m_authDigest.isEmpty() && !old.hasPassword)
        m_data.hasPassword = false;
    save();
    // Sends m_data rather than the argument, so receivers see the corrected hasPassword: with no
    // digest stored and protection off, a request for true arrives here as false. The signal goes
    // out even when nothing differs.
    emit changed(old, m_data);
}

void ProcessorProperties::resetToDefaults()
{
    // Cleared before setData(), whose save writes the digest together with the fields; in the
    // other order the files would keep the old digest.
    m_authDigest = StoredAuthDigest();
    setData(Data());
}

void ProcessorProperties::setLogLevel(quint8 level)
{
    const Data old = m_data;
    m_data.logLevel = level;
    // Emitted before the save, unlike in setData(): directly connected slots run while the files
    // still hold the old level.
    emit changed(old, m_data);
    save();
}

// An empty digest removes the password: hasPassword becomes false, and from then on
// checkAuthDigest() accepts only an empty digest.
void ProcessorProperties::setAuthDigest(const QByteArray &digest)
{
    const Data old = m_data;
    m_authDigest = StoredAuthDigest::fromDigest(digest);
    m_data.hasPassword = !digest.isEmpty();
    emit changed(old, m_data);
    save();
}

bool ProcessorProperties::checkAuthDigest(const QByteArray &digest) const
{
    // With no digest stored, the flag decides. hasPassword false lets an empty digest through;
    // hasPassword true refuses everything, the empty digest included.
    if (m_authDigest.isEmpty())
        return digest.isEmpty() && !m_data.hasPassword;
    return m_authDigest.matches(digest);
}

// Names

QString ProcessorProperties::keyboardLayoutName(quint8 layout)
{
    return propertyDisplayName(KeyboardLayoutNames, layout, true);
}

QString ProcessorProperties::resolutionName(quint32 resolution)
{
    // Only value 0, "Native Resolution", is a phrase to translate; the others are plain
    // dimensions.
    return propertyDisplayName(ResolutionNames, resolution, resolution == 0);
}

QString ProcessorProperties::logLevelName(quint8 level)
{
    return propertyDisplayName(LogLevelNames, level, true);
}

QString ProcessorProperties::keyboardLayoutXmlName(quint8 layout)
{
    return propertyXmlName(KeyboardLayoutNames, layout);
}

QString ProcessorProperties::resolutionXmlName(quint32 resolution)
{
    return propertyXmlName(ResolutionNames, resolution);
}

QString ProcessorProperties::logLevelXmlName(quint8 level)
{
    return propertyXmlName(LogLevelNames, level);
}

std::optional<quint8> ProcessorProperties::keyboardLayoutFromXmlName(const QString &name)
{
    return propertyByteOf(propertyValueOf(KeyboardLayoutNames, name));
}

std::optional<quint32> ProcessorProperties::resolutionFromXmlName(const QString &name)
{
    return propertyValueOf(ResolutionNames, name);
}

std::optional<quint8> ProcessorProperties::logLevelFromXmlName(const QString &name)
{
    return propertyByteOf(propertyValueOf(LogLevelNames, name));
}

// Files

ProcessorPropertiesRecord ProcessorProperties::record() const
{
    // Loading also starts from this snapshot, so a setting that a file does not mention keeps its
    // present value.
    ProcessorPropertiesRecord record;
    record.data = m_data;
    record.storedDigest = m_authDigest.storedForm();
    return record;
}

// Takes over the fields and the digest of a record. The digest is rebuilt only when its stored
// form differs from the present one, so a record that came from record() with its digest untouched
// leaves it alone.
void ProcessorProperties::takeRecord(const ProcessorPropertiesRecord &record)
{
    m_data = record.data;
    // A plain digest of older software is hashed here, so the next save replaces it.
    if (record.storedDigest != m_authDigest.storedForm())
        m_authDigest = StoredAuthDigest::fromStoredForm(record.storedDigest);
    // Only ever raised here, so a second file that gives nothing does not undo what the first one
    // reported; load() lowers it at the start.
    if (record.fieldsRead > 0)
        m_loadGaveFields = true;
}

void ProcessorProperties::load()
{
    logMessage(LogPriorities::Debug, "Initialising Processor Properties");
    // The fallback to defaults goes through setData(), which saves. With saving off, a failed read
    // cannot overwrite the files before the other one has been tried.
    m_saveEnabled = false;
    m_loadGaveFields = false;
    // A normal save writes the legacy file first and the XML file second, so the XML file is
    // preferred. A gap of exactly 60 seconds still picks XML, 61 picks legacy, and a missing file
    // counts as 0 and also starts with XML.
    if (legacyFileNewerBySecs() > 60) {
        logMessage(LogPriorities::Debug, "Preferring legacy properties format as file appears newer");
        if (!loadLegacy()) {
            logMessage(LogPriorities::Debug, "Legacy properties format load failed, trying new format");
            if (!loadXml())
                logMessage(LogPriorities::Critical, "Failed to load old or new format properties file");
        }
    } else if (!loadXml()) {
        logMessage(LogPriorities::Debug, "New properties format load failed, trying legacy format");
        // A fresh unit has written neither file yet: nothing failed, it starts with the defaults.
        const bool neverSaved = !QFileInfo::exists(xmlFilePath()) && !QFileInfo::exists(legacyFilePath());
        // Runs after an XML read that may have given some fields before failing. The legacy record
        // is seeded with those, so its values go on top of them.
        if (!loadLegacy()) {
            if (neverSaved)
                logMessage(LogPriorities::Info, "No processor properties saved yet: the unit starts with its defaults");
            else
                logMessage(LogPriorities::Critical, "Failed to load new or old format properties file");
        }
    }
    if (m_data.hasPassword && m_authDigest.isEmpty())
        logMessage(LogPriorities::Warning,
                   "Processor Properties claim a password but hold no digest: clients are refused until one is set");
    // Set even when neither file could be read, so that the next change writes both files anew.
    m_saveEnabled = true;
}

void ProcessorProperties::resetUnlessLoaded()
{
    // A failed attempt never takes back what another file gave (a password digest above all):
    // the defaults are the fallback only while no file has given anything.
    if (!m_loadGaveFields)
        resetToDefaults();
}

bool ProcessorProperties::loadXml()
{
    const QString path = xmlFilePath();
    if (!QFileInfo::exists(path)) {
        resetUnlessLoaded();
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        logMessage(LogPriorities::Debug, "Failed to open Processor Properties XML file");
        resetUnlessLoaded();
        return false;
    }
    // Seeded with the current state, the stored digest included; otherwise a file lacking an
    // element would reset that setting when the record is taken back.
    ProcessorPropertiesRecord read = record();
    ProcessorPropertiesXmlStreamer streamer;
    const std::pair<bool, QString> result = streamer.load(&file, read);
    // What was read before a failure is kept, the digest included.
    takeRecord(read);
    if (!result.first)
        logMessage(LogPriorities::Warning, "Errors found when loading Processor Properties XML: %s",
                   qPrintable(result.second));
    // False makes load() go on to the other file, although the fields read so far have already
    // been taken.
    return result.first;
}

bool ProcessorProperties::loadLegacy()
{
    const QString path = legacyFilePath();
    if (!QFileInfo::exists(path)) {
        resetUnlessLoaded();
        return false;
    }
    // All or nothing: the fields before damage in a file are not taken.
    ProcessorPropertiesRecord read = record();
    // The reader fills a local record, so an exception halfway through leaves m_data and the
    // digest as they were.
    try {
        ProcessorPropertiesLegacyFormat::read(path, read);
    } catch (const std::exception &) {
        resetUnlessLoaded();
        return false;
    }
    takeRecord(read);
    return true;
}

// The two files are written independently, so a failure in one does not stop the other. If the XML
// write keeps failing, its timestamp falls behind, and once the legacy file is more than 60
// seconds newer the next load() prefers it and gets the later settings.
void ProcessorProperties::save()
{
    if (!m_saveEnabled)
        return;
    for (const QString &path : {legacyFilePath(), xmlFilePath()})
        restrictToOwner(path);
    saveLegacy();
    saveXml();
    for (const QString &path : {legacyFilePath(), xmlFilePath()})
        restrictToOwner(path);
}

void ProcessorProperties::saveLegacy()
{
    // Nothing may escape from here, because save() still has to write the XML file and restrict
    // the file modes afterwards.
    try {
        ProcessorPropertiesLegacyFormat::write(legacyFilePath(), record());
    } catch (const std::exception &error) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties binary: %s", error.what());
        return;
    } catch (...) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties binary: unknown error");
        return;
    }
    syncToDisk();
}

void ProcessorProperties::saveXml()
{
    DurableFile file(xmlFilePath());
    if (!file.open()) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties xml: could not open file");
        return;
    }
    ProcessorPropertiesXmlStreamer streamer;
    if (!streamer.save(&file.device(), record())) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties xml: could not write file");
        return;
    }
    // Pushes the bytes still buffered in the device out before the commit, so that a write error
    // shows up while the commit can still be skipped.
    if (!file.device().flush()) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties xml: could not flush file");
        return;
    }
    // Reached only when opening, writing and flushing all succeeded; each earlier failure returns
    // without committing.
    if (!isWritten(file.commit())) {
        logMessage(LogPriorities::Critical, "Failed to save Processor Properties xml: could not commit file");
        return;
    }
    syncToDisk();
}

// "Rack 2" with fallback "1734" gives "Rack 2 (1734)"; an empty user name gives "1734".
QString formatProcessorName(const QString &userName, const QString &fallbackName)
{
    return userName.isEmpty() ? fallbackName : userName + QStringLiteral(" (") + fallbackName + QLatin1Char(')');
}
