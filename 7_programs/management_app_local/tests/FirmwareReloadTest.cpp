// The processor firmware reload on the simulated unit: crafted packages (gzip, the model's
// signature, a wrong one, a truncated archive, one larger than the free space), the version rules,
// the boot files it installs, its prompts, the watchdog override and the reboot; the uploads and
// requests of a remote client over loopback.
#include "management_app_local/tests/LocalTestSupport.h"

#include "firmware/ProcessorFirmwareLibrary.h"
#include "hardware/BoardState.h"
#include "platform_definitions/PlatformDefinition.h"
#include "processor_comms/CalvioPackets.h"
#include "processor_comms/FixtureLibraryPackets.h"
#include "processor_comms/PropertiesPackets.h"
#include "processor_comms/tests/CommsTestSupport.h"
#include "vortan_core/FileArchive.h"
#include "widgets/settings/ProcessorFirmwareDelegate.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint8_t Beta = uint8_t(SoftwareVersion::Kind::Beta);

QByteArray manifest(const QString &version)
{
    return QStringLiteral("<firmware><version>%1</version></firmware>").arg(version).toUtf8();
}

// A firmware package: an optional 4-byte prefix, then a gzip-compressed tar of the manifest and
// the two images.
bool writePackage(const QString &path, const QString &version, const QByteArray &prefix = QByteArray(),
                  const QByteArray &kernel = QByteArray(5000, 'k'), const QByteArray &rootfs = QByteArray(9000, 'r'))
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(prefix) != prefix.size())
        return false;
    FileArchive archive;
    return archive.open(FileArchive::Write, &file, FileArchive::TarGzip) &&
        archive.addData(manifest(version), QStringLiteral("manifest.xml")) &&
        archive.addData(kernel, QStringLiteral("kernel.bin")) &&
        archive.addData(rootfs, QStringLiteral("rootfs.bin")) && archive.close();
}

QByteArray signatureBytes(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes.append(char(value >> (8 * i)));
    return bytes;
}

QByteArray unitFile(const QString &unitPath)
{
    QFile file(simulatedUnit().path(unitPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The prompt pages shown, as "prompt <text> <seconds>s".
std::vector<std::string> promptsShown()
{
    std::vector<std::string> prompts;
    for (const QString &event : headless().events()) {
        if (event.startsWith(QLatin1String("prompt ")))
            prompts.push_back(event.toStdString());
    }
    return prompts;
}

class FirmwareReload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        modelId = int(app().platformDefinition()->platformType());
        headless().clear();
        QDir().mkpath(simulatedUnit().path(QStringLiteral("/boot/boot")));
        QFile::remove(simulatedUnit().path(QStringLiteral("/boot/boot/bzImage")));
        QFile::remove(simulatedUnit().path(QStringLiteral("/boot/boot/rootfs.next")));
        dataDevice = simulatedUnit().mounts().mountedDevice(QStringLiteral("/data"));
    }
    void TearDown() override
    {
        // A reboot unmounts the system partition; the other tests of the program go on using it.
        if (!dataDevice.isEmpty() && simulatedUnit().mounts().mountedDevice(QStringLiteral("/data")).isEmpty()) {
            const QByteArray type = simulatedUnit().mounts().deviceType(dataDevice).toLatin1();
            simulatedUnit().mounts().mount(dataDevice.toLatin1().constData(), "/data", type.constData(), 0, nullptr);
        }
    }

    QString package(const QString &name) const { return folder.filePath(name); }
    bool reload(const QString &path, bool silent)
    {
        watchdogDuringInstall = 0;
        ProgressReporter progress([this](uint64_t, uint64_t, void *) {
            watchdogDuringInstall = std::max(watchdogDuringInstall, simulatedUnit().coprocessor().watchdogTimeoutMs());
        });
        return app().reloadProcessorFirmwarePrivate(path, silent, &progress);
    }
    bool installed(const QByteArray &kernel) const { return unitFile(QStringLiteral("/boot/boot/bzImage")) == kernel; }
    uint16_t watchdogNow() const { return simulatedUnit().coprocessor().watchdogTimeoutMs(); }

    QTemporaryDir folder;
    int modelId = -1;
    QString dataDevice;
    uint16_t watchdogDuringInstall = 0;
};

TEST(FirmwareRules, VersionSupportByComModuleAndBoardRevision)
{
    struct Case
    {
        SoftwareVersion version;
        int comModule;
        int boardRevision;
        bool supported;
    };
    const Case cases[] = {
        {SoftwareVersion(3, 4, 0, Beta | 8), 0, 6, false},
        {SoftwareVersion(3, 4, 0, Beta | 9), 0, 6, true},
        {SoftwareVersion(3, 4, 0, Beta | 8), 2, 3, true},
        {SoftwareVersion(3, 4, 0, Beta | 7), 2, 3, false},
        {SoftwareVersion(3, 3, 9), 1, 5, true},
        {SoftwareVersion(3, 4, 0), 3, 7, true},
        {SoftwareVersion(2, 0, 1), 2, 3, false},
    };
    for (const Case &c : cases) {
        QString reason;
        EXPECT_EQ(LocalManagementApp::isFirmwareVersionSupported(c.version, c.comModule, c.boardRevision, &reason),
                  c.supported)
            << formatSoftwareVersion(c.version, QStringLiteral("M.m.p<.B>")).toStdString() << " com " << c.comModule
            << " board " << c.boardRevision;
        EXPECT_EQ(reason.isEmpty(), c.supported);
        if (!c.supported) {
            EXPECT_EQ(reason, QStringLiteral("The current hardware only supports version 3.4.0 and later"));
        }
    }
}

TEST(FirmwareRules, SignatureByModel)
{
    const std::pair<int, quint32> cases[] = {{0, 0x2A060606}, {1, 0x2A060606}, {2, 0x2A060606}, {3, 0x2B160716},
                                             {6, 0x2B160716}, {4, 0},          {5, 0},          {-1, 0}};
    for (const auto &[model, signature] : cases)
        EXPECT_EQ(LocalManagementApp::firmwareSignature(model), signature) << model;
}

TEST_F(FirmwareReload, AGzipPackageIsInstalledAndTheUnitReboots)
{
    const QByteArray kernel(70000, 'K');
    ASSERT_TRUE(writePackage(package("new.fw"), "3.5.0", QByteArray(), kernel));
    EXPECT_TRUE(reload(package("new.fw"), true));
    EXPECT_TRUE(installed(kernel));
    EXPECT_EQ(unitFile(QStringLiteral("/boot/boot/rootfs.next")), QByteArray(9000, 'r'));
    EXPECT_EQ(watchdogDuringInstall, 60000);
    EXPECT_NE(watchdogNow(), 60000) << "the override ended";
    // Silent: the completion prompt for 2 s; the reboot unmounted the system partition.
    EXPECT_EQ(promptsShown(),
              std::vector<std::string>{("prompt Firmware reload is complete. The processor will now reboot. 2s")});
    EXPECT_TRUE(simulatedUnit().mounts().mountedDevice(QStringLiteral("/data")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(temporaryDirectory() + QStringLiteral("/expanded_firmware")));
}

TEST_F(FirmwareReload, TheModelsSignatureOpensAPackageAndALocalReloadCountsDownTenSeconds)
{
    const quint32 signature = LocalManagementApp::firmwareSignature(modelId);
    if (signature == 0)
        GTEST_SKIP() << "the simulated model " << modelId << " has no signature";
    const QByteArray kernel(3000, 'S');
    ASSERT_TRUE(writePackage(package("signed.fw"), "3.6.0", signatureBytes(signature), kernel));
    EXPECT_TRUE(reload(package("signed.fw"), false));
    EXPECT_TRUE(installed(kernel));
    EXPECT_EQ(
        promptsShown(),
        std::vector<std::string>{("prompt Firmware reload is complete. The processor will reboot in %1 seconds. 10s")});
}

TEST_F(FirmwareReload, RefusedPackagesInstallNothingAndEndTheOverride)
{
    const quint32 signature = LocalManagementApp::firmwareSignature(modelId);
    ASSERT_TRUE(writePackage(package("wrong.fw"), "3.5.0", signatureBytes(signature ^ 0x01000000)));
    ASSERT_TRUE(writePackage(package("whole.fw"), "3.5.0"));
    QFile whole(package("whole.fw"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(package("truncated.fw"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() / 2));
    cut.close();
    ASSERT_TRUE(writePackage(package("old.fw"), "2.0.1"));
    ASSERT_TRUE(writePackage(package("beta8.fw"), "3.4.0 BETA8"));
    const uint8_t revision = Hardware::boardState().boardRevision;
    Hardware::boardState().boardRevision = 6;
    QFile notArchive(package("text.fw"));
    ASSERT_TRUE(notArchive.open(QIODevice::WriteOnly));
    notArchive.write("\x1F\x8B not really gzip");
    notArchive.close();
    QFile tiny(package("tiny.fw"));
    ASSERT_TRUE(tiny.open(QIODevice::WriteOnly));
    tiny.write("ab");
    tiny.close();

    struct Case
    {
        const char *name;
        bool silent;
        std::vector<std::string> prompts;
    };
    const std::string extractFailed = "prompt Failed to extract firmware image from file. 0s";
    const Case cases[] = {
        // Unreadable or of another model: no message, only the log.
        {"missing.fw", false, {}},
        {"wrong.fw", false, {}},
        {"tiny.fw", false, {}},
        {"truncated.fw", false, {extractFailed}},
        {"truncated.fw", true, {}},
        {"text.fw", false, {extractFailed}},
        // A board of revision 6 runs nothing older than 3.4.0 BETA9.
        {"old.fw", false, {"prompt Firmware version is not supported 0s"}},
        {"beta8.fw", false, {"prompt Firmware version is not supported 0s"}},
        {"old.fw", true, {}},
    };
    for (const Case &c : cases) {
        headless().clear();
        EXPECT_FALSE(reload(package(c.name), c.silent)) << c.name;
        EXPECT_EQ(promptsShown(), c.prompts) << c.name << (c.silent ? " silent" : "");
        EXPECT_TRUE(unitFile(QStringLiteral("/boot/boot/bzImage")).isEmpty()) << c.name;
        EXPECT_NE(watchdogNow(), 60000) << c.name;
        EXPECT_FALSE(simulatedUnit().mounts().mountedDevice(QStringLiteral("/data")).isEmpty()) << "no reboot";
    }
    // 3.4.0 BETA9 is the oldest that the board takes.
    ASSERT_TRUE(writePackage(package("beta9.fw"), "3.4.0 BETA9"));
    EXPECT_TRUE(reload(package("beta9.fw"), true));
    Hardware::boardState().boardRevision = revision;
}

TEST_F(FirmwareReload, AnArchiveLargerThanTheFreeSpaceStopsTheExtraction)
{
    // A small RAM file system in place of the temporary folder.
    const QString tmp = temporaryDirectory();
    if (::mount("tmpfs", qPrintable(tmp), "tmpfs", 0, "size=4m") != 0)
        GTEST_SKIP() << "mounting a small file system needs privileges: " << std::strerror(errno);
    ASSERT_TRUE(
        writePackage(package("big.fw"), "3.5.0", QByteArray(), QByteArray(1000, 'k'), QByteArray(16 << 20, '\0')));
    EXPECT_FALSE(reload(package("big.fw"), false));
    EXPECT_EQ(promptsShown(), std::vector<std::string>{("prompt Failed to extract firmware image from file. 0s")});
    EXPECT_TRUE(unitFile(QStringLiteral("/boot/boot/bzImage")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(tmp + QStringLiteral("/expanded_firmware")));
    EXPECT_EQ(::umount(qPrintable(tmp)), 0);
}

TEST_F(FirmwareReload, ScreenOperations)
{
    // An empty path shows nothing; Cancel on the confirmation reloads nothing.
    app().reloadFirmware(QString());
    EXPECT_TRUE(headless().messageBoxes().empty());
    ASSERT_TRUE(writePackage(package("screen.fw"), "3.5.0"));
    headless().scriptBoxButton(1);
    app().reloadFirmware(package("screen.fw"));
    ASSERT_EQ(headless().messageBoxes().size(), 1u);
    EXPECT_EQ(headless().messageBoxes()[0].title, QStringLiteral("Reload Firmware"));
    EXPECT_EQ(headless().messageBoxes()[0].text,
              QStringLiteral("The firmware, screen.fw, will be reloaded on the processor."));
    EXPECT_TRUE(promptsShown().empty());

    // A chosen file reloaded without storing it; a cancelled choice asks nothing.
    app().reloadFirmwareFromFile();
    headless().scriptFileName(package("screen.fw"));
    headless().scriptAnswer(QMessageBox::No);
    app().reloadFirmwareFromFile();
    EXPECT_TRUE(installed(QByteArray(5000, 'k')));
    EXPECT_EQ(promptsShown().size(), 1u);
}

TEST_F(FirmwareReload, TheApplicationObjectIsTheSettingsPagesFirmwareDelegate)
{
    ProcessorFirmwareDelegate *delegate = ProcessorFirmwareDelegate::ofApplication();
    ASSERT_EQ(delegate, static_cast<ProcessorFirmwareDelegate *>(&app()));
    ASSERT_TRUE(writePackage(package("page.fw"), "3.5.0"));
    headless().scriptBoxButton(1);
    delegate->reloadFirmware(package("page.fw"));
    ASSERT_EQ(headless().messageBoxes().size(), 1u);
    EXPECT_EQ(headless().messageBoxes()[0].text,
              QStringLiteral("The firmware, page.fw, will be reloaded on the processor."));
    EXPECT_TRUE(promptsShown().empty()) << "Cancel reloads nothing";
}

TEST_F(FirmwareReload, LibraryNamesOnly)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    ASSERT_NE(library, nullptr);
    const QString outside = package("outside.fw");
    ASSERT_TRUE(writePackage(outside, "3.5.0"));
    const QString relative = QDir(processorFirmwareDirectory()).relativeFilePath(outside);
    for (const QString &name : {outside, relative, QStringLiteral(".."), QStringLiteral("a/b.fw")}) {
        app().handleFirmwareReloadPacket(name);
        app().handleDeleteProcessorFirmwarePacket({name});
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(outside));
    EXPECT_TRUE(promptsShown().empty()) << "nothing was reloaded";
}

// Uploads from a client over loopback.
class FirmwareUpload : public FirmwareReload
{
protected:
    void SetUp() override
    {
        FirmwareReload::SetUp();
        ProcessorComms::destroyInstance();
        comms = new ProcessorComms(&app(), comms_test::fastSettings());
        ProcessorProperties::instance()->setAuthDigest(QByteArray());
        client = listener.connect(*comms, &key);
        client->send(ConnectRequestPacket());
        ASSERT_TRUE(pumpUntil([&] { return comms->connectedPeer() == key; }));
    }
    void TearDown() override
    {
        client.reset();
        ProcessorComms::destroyInstance();
        FirmwareReload::TearDown();
    }
    template<class P> std::unique_ptr<P> next(int timeoutMs = 30000) { return client->receiveType<P>(timeoutMs); }
    bool upload(quint8 type, const QString &path, const QByteArray &extra)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QByteArray data = file.readAll();
        if (!app().beginFileReceive(type, QFileInfo(path).fileName(), uint32_t(data.size()), extra) ||
            !app().receiveFileChunk(data.constData(), uint32_t(data.size())))
            return false;
        app().endFileReceive(true);
        return true;
    }
    static QByteArray storeFlag(bool store)
    {
        QByteArray extra;
        QDataStream(&extra, QIODevice::WriteOnly) << store;
        return extra;
    }

    comms_test::TestListener listener;
    ProcessorComms *comms = nullptr;
    std::unique_ptr<comms_test::TestClient> client;
    SocketId key = SocketIds::None;
};

TEST_F(FirmwareUpload, AnUploadIsAnsweredThenReloadedSilently)
{
    const QByteArray kernel(4000, 'U');
    ASSERT_TRUE(writePackage(package("upload.fw"), "3.5.0", QByteArray(), kernel));
    ASSERT_TRUE(upload(1, package("upload.fw"), storeFlag(false)));
    auto answer = next<FirmwareImportedPacket>();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->result, FirmwareImportedPacket::Imported);
    ASSERT_TRUE(pumpUntil([&] { return !promptsShown().empty(); }));
    EXPECT_TRUE(installed(kernel));
    EXPECT_EQ(promptsShown()[0], std::string("prompt Firmware reload is complete. The processor will now reboot. 2s"));
}

TEST_F(FirmwareUpload, StoringOverALibraryPackageThatTheUserKeepsSendsNothing)
{
    auto *library = ProcessorFirmwareLibrary::instance();
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(writePackage(package("kept.fw"), "3.5.0"));
    ASSERT_TRUE(library->importFile(package("kept.fw")));
    ASSERT_TRUE(writePackage(package("kept.fw"), "3.6.0"));
    // Without a script the question is not answered with OK: the client's prompt, asked as the
    // received file is handled while the test waits for an answer, times out (here after a short
    // time, on a unit after 30 s).
    app().setPromptTimeoutMs(200);
    ASSERT_TRUE(upload(1, package("kept.fw"), storeFlag(true)));
    EXPECT_FALSE(next<FirmwareImportedPacket>(500));
    app().setPromptTimeoutMs(30000);
    EXPECT_NE(watchdogNow(), 60000);
    EXPECT_TRUE(promptsShown().empty());
    library->removeFiles({QStringLiteral("kept.fw")});
}

TEST_F(FirmwareUpload, OtherFileTypes)
{
    // A Calvio upload that is no profile bundle is answered false; type 3 is dropped.
    ASSERT_TRUE(writePackage(package("profiles.kvb"), "1.0"));
    ASSERT_TRUE(upload(12, package("profiles.kvb"), QByteArray()));
    auto answer = next<CalvioProfileAddResponsePacket>();
    ASSERT_TRUE(answer);
    EXPECT_FALSE(answer->added);
    ASSERT_TRUE(upload(3, package("profiles.kvb"), QByteArray()));
    ASSERT_TRUE(upload(2, package("profiles.kvb"), QByteArray()));
    const QString incoming = app().importFilesFolder()->path();
    EXPECT_TRUE(QFile::exists(incoming + QStringLiteral("/profiles.kvb"))) << "panel firmware stays";
    QFile::remove(incoming + QStringLiteral("/profiles.kvb"));
    ASSERT_TRUE(upload(3, package("profiles.kvb"), QByteArray()));
    EXPECT_FALSE(QFile::exists(incoming + QStringLiteral("/profiles.kvb"))) << "type 3 is dropped";

    // A fixture pack goes to the fixture library, which refuses one without a pack id and
    // removes it.
    for (quint8 type : {quint8(5), quint8(14)}) {
        ASSERT_TRUE(upload(type, package("profiles.kvb"), QByteArray("short")));
        auto reply = next<FixtureLibAddPackReplyPacket>();
        ASSERT_TRUE(reply) << int(type);
        EXPECT_EQ(reply->valid, 0) << int(type);
        EXPECT_TRUE(pumpUntil([&] { return !QFile::exists(incoming + QStringLiteral("/profiles.kvb")); }));
    }
}

} // namespace
