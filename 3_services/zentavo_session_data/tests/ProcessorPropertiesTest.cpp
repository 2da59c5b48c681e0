#include "zentavo_session_data/ProcessorProperties.h"

#include "SessionDataTestSupport.h"
#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "testing/Bytes.h"
#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "zentavo_session_data/ProcessorPropertiesLegacyFormat.h"
#include "zentavo_session_data/ProcessorPropertiesXmlStreamer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using session_data_testing::runProgram;
using session_data_testing::runPython;
using session_data_testing::runShell;
using testing_support::bytes;
using testing_support::readFileBytes;
using testing_support::writeFileBytes;
using Data = ProcessorProperties::Data;

QByteArray passwordDigest(const char *password)
{
    return QCryptographicHash::hash(QByteArray(password), QCryptographicHash::Md5);
}

// The settings every legacy file below holds, in the fields its version has.
Data legacyFileData()
{
    Data d;
    d.userName = "Stage left";
    d.dhcpEnabled = true;
    d.ipAddress = 0x0A000007; // 10.0.0.7
    d.subnetMask = 0xFFFF0000;
    d.defaultGateway = 0x0A000001;
    d.logLevel = 134;
    d.syslogEnabled = true;
    d.syslogAddress = 0x0A000063;
    d.autoLoadEnabled = false;
    d.autoLoadTimeoutSecs = 25;
    d.keyboardLayout = 2;
    d.resolutionType = 3;
    d.watchdogEnabled = false;
    return d;
}

// Writes a legacy properties file with struct, field by field after the older binary header
// (or the newer one with "new"): legacyFileData() in the fields of the given stream version,
// hasPassword and the digest (hex, or "-" for a null byte array).
const char LegacyFileWriter[] = R"(
import struct, sys
path, version, header, digest = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
def qbytes(b):
    return struct.pack('>I', 0xFFFFFFFF) if b is None else struct.pack('>I', len(b)) + b
def qstring(s):
    b = s.encode('utf-16-be')
    return struct.pack('>I', len(b)) + b
digest = None if digest == '-' else bytes.fromhex(digest)
if header == 'new':
    out = struct.pack('>Q', 0x5C5CFF335C5C33FF) + struct.pack('>h', version) + qbytes(None)
else:
    out = struct.pack('>Q', 0x5C5CFF335C5C3301) + qbytes(None) + struct.pack('>h', version)
if version != 0:
    out += qstring('Stage left')
out += struct.pack('>?IIIB?I', True, 0x0A000007, 0xFFFF0000, 0x0A000001, 134, True, 0x0A000063)
if version > 3:
    out += struct.pack('>?I', False, 25)
if version > 1:
    out += struct.pack('>B', 2)
if version > 2:
    out += struct.pack('>I', 3)
out += struct.pack('>??', False, digest is not None)
out += qbytes(digest)
open(path, 'wb').write(out)
)";

std::string describe(const Data &d)
{
    return QString("name=%1 dhcp=%2 ip=%3 mask=%4 gw=%5 log=%6 syslog=%7/%8 autoload=%9/%10 kb=%11 res=%12 "
                   "watchdog=%13 password=%14 port=%15")
        .arg(d.userName)
        .arg(d.dhcpEnabled)
        .arg(d.ipAddress, 8, 16, QChar('0'))
        .arg(d.subnetMask, 8, 16, QChar('0'))
        .arg(d.defaultGateway, 8, 16, QChar('0'))
        .arg(d.logLevel)
        .arg(d.syslogEnabled)
        .arg(d.syslogAddress, 8, 16, QChar('0'))
        .arg(d.autoLoadEnabled)
        .arg(d.autoLoadTimeoutSecs)
        .arg(d.keyboardLayout)
        .arg(d.resolutionType)
        .arg(d.watchdogEnabled)
        .arg(d.hasPassword)
        .arg(d.commsPort ? QString::number(*d.commsPort) : QString("unset"))
        .toStdString();
}

} // namespace

// Outside the anonymous namespace: the test classes derived from it have external linkage.
class ProcessorPropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(QDir().mkpath(root.path("/data")));
    }

    void TearDown() override
    {
        if (properties)
            ProcessorProperties::destroy();
    }

    ProcessorProperties &loaded()
    {
        if (properties)
            ProcessorProperties::destroy();
        properties = ProcessorProperties::create();
        properties->load();
        return *properties;
    }

    void writeLegacyFile(int version, const char *header = "old", const QByteArray &digest = QByteArray())
    {
        const auto run = runPython(LegacyFileWriter,
                                   {ProcessorProperties::legacyFilePath(), QString::number(version), header,
                                    digest.isNull() ? "-" : QString(digest.toHex())});
        ASSERT_EQ(run.exitCode, 0) << run.output.constData();
    }

    void writeXmlFile(const QByteArray &elements)
    {
        ASSERT_TRUE(writeFileBytes(ProcessorProperties::xmlFilePath(),
                                   "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                   "<?StreamVersion 60?>\n<ProcessorProperties>\n" +
                                       elements + "\n</ProcessorProperties>\n"));
    }

    session_data_testing::UnitRoot root;
    ProcessorProperties *properties = nullptr;
};

TEST(ProcessorPropertiesNames, DisplayAndXmlNames)
{
    struct Case
    {
        QString (*name)(quint32);
        quint32 value;
        const char *text;
    } cases[] = {
        {[](quint32 v) { return ProcessorProperties::logLevelName(quint8(v)); }, 130, "Critical"},
        {[](quint32 v) { return ProcessorProperties::logLevelName(quint8(v)); }, 135, "Debug"},
        {[](quint32 v) { return ProcessorProperties::logLevelName(quint8(v)); }, 129, "???"},
        {[](quint32 v) { return ProcessorProperties::logLevelName(quint8(v)); }, 136, "???"},
        {[](quint32 v) { return ProcessorProperties::logLevelXmlName(quint8(v)); }, 133, "Extended"},
        {[](quint32 v) { return ProcessorProperties::logLevelXmlName(quint8(v)); }, 136, ""},
        {[](quint32 v) { return ProcessorProperties::keyboardLayoutName(quint8(v)); }, 0, "English - UK"},
        {[](quint32 v) { return ProcessorProperties::keyboardLayoutName(quint8(v)); }, 3, "German"},
        {[](quint32 v) { return ProcessorProperties::keyboardLayoutName(quint8(v)); }, 4, "???"},
        {[](quint32 v) { return ProcessorProperties::keyboardLayoutXmlName(quint8(v)); }, 1, "EN-US"},
        {[](quint32 v) { return ProcessorProperties::resolutionName(v); }, 0, "Native Resolution"},
        {[](quint32 v) { return ProcessorProperties::resolutionName(v); }, 2, "1280 x 1024"},
        {[](quint32 v) { return ProcessorProperties::resolutionName(v); }, 4, "???"},
        {[](quint32 v) { return ProcessorProperties::resolutionXmlName(v); }, 3, "1920x1080"},
        {[](quint32 v) { return ProcessorProperties::resolutionXmlName(v); }, 4, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.name(c.value), c.text) << c.value;
}

TEST(ProcessorPropertiesData, NetworkChangedLooksOnlyAtTheManagementInterface)
{
    struct Case
    {
        const char *name;
        void (*change)(Data &);
        bool changed;
    } cases[] = {
        {"nothing", [](Data &) {}, false},
        {"userName", [](Data &d) { d.userName = "x"; }, false},
        {"logLevel", [](Data &d) { d.logLevel = 135; }, false},
        {"syslog", [](Data &d) { d.syslogEnabled = true, d.syslogAddress = 1; }, false},
        {"dhcpEnabled", [](Data &d) { d.dhcpEnabled = true; }, true},
        {"ipAddress", [](Data &d) { d.ipAddress = 1; }, true},
        {"subnetMask", [](Data &d) { d.subnetMask = 0xFFFF0000; }, true},
        {"defaultGateway", [](Data &d) { d.defaultGateway = 1; }, true},
        {"port set", [](Data &d) { d.commsPort = 37564; }, true},
    };
    for (const Case &c : cases) {
        Data other;
        c.change(other);
        EXPECT_EQ(Data().networkChanged(other), c.changed) << c.name;
        EXPECT_EQ(other.networkChanged(Data()), c.changed) << c.name;
    }
    Data a, b;
    a.commsPort = 37564;
    b.commsPort = 37565;
    EXPECT_TRUE(a.networkChanged(b)) << "both set, different values";
    b.commsPort = 37564;
    EXPECT_FALSE(a.networkChanged(b));
}

TEST(ProcessorPropertiesData, TheStreamFormIsThePacketPayload)
{
    Data d;
    d.userName = "Ab";
    d.commsPort = 0x1234;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(0xFFFF);
        out.setDevice(&buffer);
        d.write(out);
    }
    EXPECT_BYTES(buffer.data(),
                 bytes({
                     0x00, 0x00, 0x00, 0x04, 0x00, 0x41, 0x00, 0x62, // userName "Ab", UTF-16
                     0x00, // dhcpEnabled
                     0xC0, 0xA8, 0x00, 0x32, // ipAddress 192.168.0.50
                     0xFF, 0xFF, 0xFF, 0x00, // subnetMask
                     0x00, 0x00, 0x00, 0x00, // defaultGateway
                     0x84, // logLevel 132
                     0x00, // syslogEnabled
                     0x00, 0x00, 0x00, 0x00, // syslogAddress
                     0x01, // autoLoadEnabled
                     0x00, 0x00, 0x00, 0x0A, // autoLoadTimeoutSecs 10
                     0x00, // keyboardLayout
                     0x00, 0x00, 0x00, 0x00, // resolutionType
                     0x01, // watchdogEnabled
                     0x00, // hasPassword
                     0x00, 0x25, // element 37, "optional"
                     0x01, // the port is set
                     0x12, 0x34, // commsPort
                 }));

    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    BinaryInStream in;
    in.setDevice(&buffer);
    Data read;
    read.read(in);
    EXPECT_EQ(describe(read), describe(d));

    // Without a port the element holds only the bool, and a reader keeps its port unset.
    Data unset = legacyFileData();
    QBuffer second;
    second.open(QIODevice::WriteOnly);
    {
        BinaryOutStream out(0xFFFF);
        out.setDevice(&second);
        unset.write(out);
    }
    EXPECT_BYTES(second.data().right(3), bytes({0x00, 0x25, 0x00}));
    second.close();
    second.open(QIODevice::ReadOnly);
    BinaryInStream again;
    again.setDevice(&second);
    Data fromDefault;
    fromDefault.read(again);
    EXPECT_EQ(describe(fromDefault), describe(unset));
}

TEST(ProcessorPropertiesInstance, IsCreatedOnce)
{
    // Before create there is no instance, and asking for it does not end the process.
    EXPECT_EQ(ProcessorProperties::instance(), nullptr);
    ProcessorProperties *created = ProcessorProperties::create();
    EXPECT_EQ(ProcessorProperties::instance(), created);
    EXPECT_DEATH(ProcessorProperties::create(), "Assert: '!instance' is FALSE.*appengine/processor_properties");
    ProcessorProperties::destroy();
    EXPECT_EQ(ProcessorProperties::instance(), nullptr);
}

TEST_F(ProcessorPropertiesTest, WithoutFilesTheDefaultsHoldAndTheFirstChangeWritesBoth)
{
    properties = ProcessorProperties::create();
    QSignalSpy changed(properties, &ProcessorProperties::changed);
    Data early;
    early.userName = "before load";
    properties->setData(early);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_FALSE(QFile::exists(ProcessorProperties::xmlFilePath())) << "nothing is written before the load";

    testing_support::LogCapture log;
    properties->load();
    EXPECT_EQ(describe(properties->data()), describe(Data())) << "no file: the defaults";
    // A fresh unit says so once; nothing failed.
    EXPECT_TRUE(log.contains("No processor properties saved yet: the unit starts with its defaults")) << log.text();
    EXPECT_FALSE(log.contains("Failed to load")) << log.text();
    EXPECT_FALSE(QFile::exists(ProcessorProperties::xmlFilePath())) << "the load writes nothing";
    EXPECT_FALSE(QFile::exists(ProcessorProperties::legacyFilePath()));
    EXPECT_TRUE(properties->isSaveEnabled());

    changed.clear();
    properties->setLogLevel(132);
    EXPECT_EQ(changed.count(), 1) << "announced also when nothing changed";
    EXPECT_TRUE(QFile::exists(ProcessorProperties::xmlFilePath()));
    EXPECT_TRUE(QFile::exists(ProcessorProperties::legacyFilePath()));
}

TEST_F(ProcessorPropertiesTest, TheXmlFileIsWellFormedAndLeavesOutEmptyElements)
{
    ProcessorProperties &p = loaded();
    p.setData(Data());
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                                "<?StreamVersion 60?>\n"
                                "<ProcessorProperties>\n"
                                "    <dhcpEnabled>0</dhcpEnabled>\n"
                                "    <ipAddress>192.168.0.50</ipAddress>\n"
                                "    <subnetMask>255.255.255.0</subnetMask>\n"
                                "    <defaultGateway>0.0.0.0</defaultGateway>\n"
                                "    <logLevel>Normal</logLevel>\n"
                                "    <syslogEnabled>0</syslogEnabled>\n"
                                "    <syslogAddress>0.0.0.0</syslogAddress>\n"
                                "    <autoLoadEnabled>1</autoLoadEnabled>\n"
                                "    <autoLoadTimeoutSecs>10</autoLoadTimeoutSecs>\n"
                                "    <keyboardLayout>EN-UK</keyboardLayout>\n"
                                "    <resolutionType>Native</resolutionType>\n"
                                "    <watchdogEnabled>1</watchdogEnabled>\n"
                                "    <hasPassword>0</hasPassword>\n"
                                "</ProcessorProperties>\n";
    EXPECT_EQ(readFileBytes(ProcessorProperties::xmlFilePath()).toStdString(), expected.toStdString());

    Data d = legacyFileData();
    d.userName = "Front <of> house & \"wings\"";
    d.logLevel = 140; // no name: left out
    d.commsPort = 37570;
    p.setData(d);
    p.setAuthDigest(passwordDigest("secret"));
    const auto lint = runProgram("xmllint", {"--noout", ProcessorProperties::xmlFilePath()});
    EXPECT_EQ(lint.exitCode, 0) << lint.output.constData();
    const auto pick = [](const char *xpath) {
        return runProgram("xmllint", {"--xpath", xpath, ProcessorProperties::xmlFilePath()}).output.trimmed();
    };
    EXPECT_EQ(pick("string(/ProcessorProperties/userName)"), "Front <of> house & \"wings\"");
    EXPECT_EQ(pick("string(/ProcessorProperties/commsPort)"), "37570");
    EXPECT_EQ(pick("count(/ProcessorProperties/logLevel)"), "0");
    EXPECT_EQ(pick("string(/ProcessorProperties/hasPassword)"), "1");
    EXPECT_EQ(pick("string(/ProcessorProperties/keyboardLayout)"), "FR");

    ProcessorProperties &reloaded = loaded();
    d.hasPassword = true;
    d.logLevel = ProcessorProperties::DefaultLogLevel; // an unnamed level is not in the file
    EXPECT_EQ(describe(reloaded.data()), describe(d));
    EXPECT_TRUE(reloaded.checkAuthDigest(passwordDigest("secret")));
}

TEST_F(ProcessorPropertiesTest, LineEndsInTheUserNameSurviveTheXmlFile)
{
    // An XML reader turns a bare carriage return into a line feed: a name with one must read back
    // as it was written.
    for (const QString &name : {QStringLiteral("Stage\rleft"), QStringLiteral("Stage\r\nleft\r"),
                                QStringLiteral("\rStage\nleft"), QStringLiteral("\r")}) {
        ProcessorProperties &p = loaded();
        Data d = legacyFileData();
        d.userName = name;
        p.setData(d);
        const auto lint = runProgram("xmllint", {"--noout", ProcessorProperties::xmlFilePath()});
        EXPECT_EQ(lint.exitCode, 0) << lint.output.constData();
        QFile::remove(ProcessorProperties::legacyFilePath()); // the XML file alone
        EXPECT_EQ(loaded().data().userName, name) << name.toUtf8().toHex().constData();
    }
}

TEST_F(ProcessorPropertiesTest, XmlTextsAreReadByTheirRules)
{
    struct Case
    {
        const char *name;
        const char *elements;
        void (*expect)(Data &);
    } cases[] = {
        {"element names ignore case", "<LogLevel>Debug</LogLevel><USERNAME>Unit 7</USERNAME>",
         [](Data &d) { d.logLevel = 135, d.userName = "Unit 7"; }},
        {"value names are case-sensitive", "<logLevel>Verbose</logLevel><logLevel>normal</logLevel>",
         [](Data &d) { d.logLevel = 134; }},
        {"commsPort in range", "<commsPort>5000</commsPort>", [](Data &d) { d.commsPort = 5000; }},
        {"commsPort above 65535", "<commsPort>70000</commsPort>", [](Data &) {}},
        {"commsPort no number", "<commsPort>auto</commsPort>", [](Data &) {}},
        {"bools", "<dhcpEnabled>2</dhcpEnabled><watchdogEnabled>yes</watchdogEnabled>",
         [](Data &d) { d.dhcpEnabled = true, d.watchdogEnabled = false; }},
        {"addresses", "<ipAddress>10.1</ipAddress><defaultGateway>10.0.0.254</defaultGateway>",
         [](Data &d) { d.defaultGateway = 0x0A0000FE; }},
        {"time-out cut to 32 bits", "<autoLoadTimeoutSecs>4294967301</autoLoadTimeoutSecs>",
         [](Data &d) { d.autoLoadTimeoutSecs = 5; }},
        {"time-out no number", "<autoLoadTimeoutSecs>soon</autoLoadTimeoutSecs>",
         [](Data &d) { d.autoLoadTimeoutSecs = 0; }},
        {"named values", "<keyboardLayout>DE</keyboardLayout><resolutionType>1024x768</resolutionType>",
         [](Data &d) { d.keyboardLayout = 3, d.resolutionType = 1; }},
        {"unknown names", "<keyboardLayout>de</keyboardLayout><resolutionType>4K</resolutionType>", [](Data &) {}},
        {"unknown elements are skipped whole", "<future><userName>no</userName></future><userName>yes</userName>",
         [](Data &d) { d.userName = "yes"; }},
    };
    for (const Case &c : cases) {
        writeXmlFile(c.elements);
        Data expected;
        c.expect(expected);
        EXPECT_EQ(describe(loaded().data()), describe(expected)) << c.name;
    }
}

TEST_F(ProcessorPropertiesTest, TheDigestSurvivesADamagedXmlFile)
{
    // An older unit's file: the plain digest, then damage, and no legacy file to fall back on.
    writeXmlFile("<userName>Main</userName><hasPassword>1</hasPassword><authDigest>" +
                 passwordDigest("secret").toBase64() + "</authDigest><logLevel>Debug</logLe");
    testing_support::LogCapture log;
    ProcessorProperties &p = loaded();
    EXPECT_TRUE(log.contains("Errors found when loading Processor Properties XML")) << log.text();
    EXPECT_TRUE(log.contains("Failed to load new or old format properties file")) << log.text();
    EXPECT_EQ(p.data().userName, "Main");
    EXPECT_TRUE(p.data().hasPassword);
    EXPECT_TRUE(p.checkAuthDigest(passwordDigest("secret")));
    EXPECT_FALSE(p.checkAuthDigest(passwordDigest("Secret")));
    EXPECT_FALSE(p.checkAuthDigest(QByteArray()));
}

TEST_F(ProcessorPropertiesTest, OnlyASaltedHashOfTheDigestIsStored)
{
    const QByteArray digest = passwordDigest("secret");
    writeLegacyFile(5, "old", digest);
    ProcessorProperties &p = loaded();
    ASSERT_TRUE(p.checkAuthDigest(digest)) << "an older file's plain digest is read";
    p.setLogLevel(133);
    for (const QString &path : {ProcessorProperties::xmlFilePath(), ProcessorProperties::legacyFilePath()}) {
        const QByteArray stored = readFileBytes(path);
        EXPECT_FALSE(stored.contains(digest)) << qPrintable(path);
        EXPECT_FALSE(stored.contains(digest.toBase64())) << qPrintable(path);
        EXPECT_FALSE(stored.contains(digest.toHex())) << qPrintable(path);
    }
    EXPECT_TRUE(readFileBytes(ProcessorProperties::legacyFilePath()).contains("pbkdf2-sha256$"));

    // Both files check the same digest on their own.
    QFile::remove(ProcessorProperties::xmlFilePath());
    EXPECT_TRUE(loaded().checkAuthDigest(digest));
    properties->setLogLevel(134);
    QFile::remove(ProcessorProperties::legacyFilePath());
    EXPECT_TRUE(loaded().checkAuthDigest(digest));
    EXPECT_FALSE(properties->checkAuthDigest(passwordDigest("other")));
}

TEST_F(ProcessorPropertiesTest, ThePasswordFollowsItsSetters)
{
    ProcessorProperties &p = loaded();
    QSignalSpy changed(&p, &ProcessorProperties::changed);
    EXPECT_TRUE(p.checkAuthDigest(QByteArray())) << "no password: two empty digests match";

    // A client cannot switch protection on without a digest: every client would match.
    Data claim;
    claim.hasPassword = true;
    p.setData(claim);
    EXPECT_FALSE(p.data().hasPassword);

    p.setAuthDigest(passwordDigest("secret"));
    EXPECT_TRUE(p.data().hasPassword);
    EXPECT_TRUE(p.checkAuthDigest(passwordDigest("secret")));
    EXPECT_FALSE(p.checkAuthDigest(QByteArray()));

    Data off;
    off.userName = "open";
    p.setData(off);
    EXPECT_FALSE(p.data().hasPassword) << "protection can be switched off";
    EXPECT_TRUE(p.checkAuthDigest(passwordDigest("secret"))) << "the digest stays";
    Data on = off;
    on.hasPassword = true;
    p.setData(on);
    EXPECT_TRUE(p.data().hasPassword) << "and on again while a digest is stored";

    p.setAuthDigest(QByteArray());
    EXPECT_FALSE(p.data().hasPassword);
    EXPECT_TRUE(p.checkAuthDigest(QByteArray()));

    p.setAuthDigest(passwordDigest("secret"));
    p.resetToDefaults();
    EXPECT_EQ(describe(p.data()), describe(Data()));
    EXPECT_FALSE(p.checkAuthDigest(passwordDigest("secret")));
    EXPECT_EQ(changed.count(), 7);
    const auto last = changed.last();
    EXPECT_EQ(describe(last.at(1).value<Data>()), describe(Data()));
}

TEST_F(ProcessorPropertiesTest, LegacyFilesOfEveryVersionAreRead)
{
    struct Case
    {
        int version;
        const char *header;
        void (*notInFile)(Data &read, const Data &defaults);
    } cases[] = {
        {0, "old",
         [](Data &d, const Data &def) {
             d.userName = def.userName, d.autoLoadEnabled = def.autoLoadEnabled;
             d.autoLoadTimeoutSecs = def.autoLoadTimeoutSecs, d.keyboardLayout = def.keyboardLayout;
             d.resolutionType = def.resolutionType;
         }},
        {1, "old",
         [](Data &d, const Data &def) {
             d.autoLoadEnabled = def.autoLoadEnabled, d.autoLoadTimeoutSecs = def.autoLoadTimeoutSecs;
             d.keyboardLayout = def.keyboardLayout, d.resolutionType = def.resolutionType;
         }},
        {2, "old",
         [](Data &d, const Data &def) {
             d.autoLoadEnabled = def.autoLoadEnabled, d.autoLoadTimeoutSecs = def.autoLoadTimeoutSecs;
             d.resolutionType = def.resolutionType;
         }},
        {3, "old",
         [](Data &d, const Data &def) {
             d.autoLoadEnabled = def.autoLoadEnabled, d.autoLoadTimeoutSecs = def.autoLoadTimeoutSecs;
         }},
        {4, "old", [](Data &, const Data &) {}},
        {5, "old", [](Data &, const Data &) {}},
        {5, "new", [](Data &, const Data &) {}},
    };
    for (const Case &c : cases) {
        writeLegacyFile(c.version, c.header);
        Data expected = legacyFileData();
        c.notInFile(expected, Data());
        EXPECT_EQ(describe(loaded().data()), describe(expected)) << "version " << c.version << " " << c.header;
    }

    writeLegacyFile(6);
    testing_support::LogCapture log;
    EXPECT_EQ(describe(loaded().data()), describe(Data())) << "version 6 is refused";
    EXPECT_TRUE(log.contains("Failed to load new or old format properties file")) << log.text();

    writeLegacyFile(5);
    const QByteArray whole = readFileBytes(ProcessorProperties::legacyFilePath());
    writeFileBytes(ProcessorProperties::legacyFilePath(), whole.left(whole.size() - 2));
    EXPECT_EQ(describe(loaded().data()), describe(Data())) << "a cut file gives nothing";
}

TEST_F(ProcessorPropertiesTest, TheLegacyFileIsWrittenInVersion4)
{
    ProcessorProperties &p = loaded();
    p.setData(legacyFileData());
    const QByteArray written = readFileBytes(ProcessorProperties::legacyFilePath());
    writeLegacyFile(4);
    EXPECT_BYTES(written, readFileBytes(ProcessorProperties::legacyFilePath()));
}

TEST_F(ProcessorPropertiesTest, TheNewerFileIsPreferredOnlyPastAMinute)
{
    struct Case
    {
        const char *legacyTime;
        const char *userName;
    } cases[] = {
        {"2026-03-01 12:00:59", "from xml"},
        {"2026-03-01 12:01:00", "from xml"},
        {"2026-03-01 12:01:01", "Stage left"},
        {"2026-03-01 11:00:00", "from xml"},
    };
    for (const Case &c : cases) {
        writeXmlFile("<userName>from xml</userName>");
        writeLegacyFile(4);
        const auto touched =
            runShell(QString("touch -d '2026-03-01 12:00:00' '%1' && touch -d '%2' '%3'")
                         .arg(ProcessorProperties::xmlFilePath(), c.legacyTime, ProcessorProperties::legacyFilePath()));
        ASSERT_EQ(touched.exitCode, 0) << touched.output.constData();
        EXPECT_EQ(loaded().data().userName, c.userName) << c.legacyTime;
    }

    // Only a legacy file: the XML attempt fails, the legacy file loads.
    QFile::remove(ProcessorProperties::xmlFilePath());
    EXPECT_EQ(describe(loaded().data()), describe(legacyFileData()));
}

TEST_F(ProcessorPropertiesTest, AKillDuringSavesLeavesBothFilesLoadable)
{
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ProcessorProperties *p = ProcessorProperties::create();
        p->load();
        for (int i = 0;; ++i) {
            Data d;
            d.userName = QString("name %1 ").arg(i).repeated(40);
            p->setData(d);
            if (i == 3 && ::write(ready[1], "r", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::usleep(30000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    QFile xml(ProcessorProperties::xmlFilePath());
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    ProcessorPropertiesRecord fromXml;
    ProcessorPropertiesXmlStreamer streamer;
    const auto result = streamer.load(&xml, fromXml);
    EXPECT_TRUE(result.first) << qPrintable(result.second);
    EXPECT_TRUE(fromXml.data.userName.startsWith("name ")) << qPrintable(fromXml.data.userName);

    ProcessorPropertiesRecord fromLegacy;
    EXPECT_NO_THROW(ProcessorPropertiesLegacyFormat::read(ProcessorProperties::legacyFilePath(), fromLegacy));
    EXPECT_TRUE(fromLegacy.data.userName.startsWith("name ")) << qPrintable(fromLegacy.data.userName);
}

TEST(FormatProcessorName, TheSerialAloneOrAfterTheUserName)
{
    const struct
    {
        const char *userName;
        const char *serial;
        const char *shown;
    } cases[] = {
        {"", "S1042", "S1042"},
        {"Stage Left", "S1042", "Stage Left (S1042)"},
        {"Wall %1", "S1042", "Wall %1 (S1042)"},
        {"Stage Left", "", "Stage Left ()"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(formatProcessorName(QString::fromUtf8(c.userName), QString::fromUtf8(c.serial)),
                  QString::fromUtf8(c.shown))
            << c.userName;
}
