#include "firmware/ProcessorFirmwareLibrary.h"
#include "firmware/ScratchFolder.h"

#include "PackageTestSupport.h"

#include "testing/Files.h"
#include "testing/LogCapture.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

using firmware_testing::Entries;
using firmware_testing::entriesOfModel;
using firmware_testing::manifest;
using firmware_testing::ScopedModel;
using firmware_testing::SelvinTag;
using firmware_testing::UnitRoot;
using firmware_testing::VarroOrlenTag;
using firmware_testing::writePackage;
using testing_support::folderEntries;
using testing_support::readFileBytes;

const QByteArray NoTag;
const QByteArray Varro(VarroOrlenTag, 4);
const QByteArray Selvin(SelvinTag, 4);

Entries without(Entries entries, const QString &name)
{
    entries.erase(std::remove_if(entries.begin(), entries.end(), [&name](const auto &e) { return e.first == name; }),
                  entries.end());
    return entries;
}

Entries withManifestText(Entries entries, const QByteArray &text)
{
    for (auto &entry : entries) {
        if (entry.first == "manifest.xml")
            entry.second = text;
    }
    return entries;
}

struct ValidationCase
{
    const char *name;
    int modelId;
    Entries entries;
    QByteArray tag;
    bool testEntries;
    const char *error; // nullptr: valid
    SoftwareVersion version;
};

std::vector<ValidationCase> validationCases()
{
    const SoftwareVersion v1_2(1, 2, 0);
    const SoftwareVersion v3(3, 0, 0);
    return {
        {"Casko with its tag", 0, entriesOfModel(0, "1.2"), Selvin, true, nullptr, v1_2},
        {"Dunlo with its tag", 1, entriesOfModel(1, "1.2"), Selvin, true, nullptr, v1_2},
        {"Ferro with its tag", 2, entriesOfModel(2, "1.2"), Selvin, true, nullptr, v1_2},
        {"Varro with its tag", 3, entriesOfModel(3, "1.2"), Varro, true, nullptr, v1_2},
        {"Orlen with its tag", 6, entriesOfModel(6, "3.1.2"), Varro, true, nullptr, SoftwareVersion(3, 1, 2)},
        {"no tag on Casko", 0, entriesOfModel(0, "1.2"), NoTag, true, nullptr, v1_2},
        {"no tag on Orlen", 6, entriesOfModel(6, "3.0.0"), NoTag, true, nullptr, v3},
        {"no tag on another model", 5, entriesOfModel(5, "1.2"), NoTag, true, nullptr, v1_2},
        {"Selvin tag on Varro", 3, entriesOfModel(3, "1.2"), Selvin, true, "Invalid firmware package", {}},
        {"Varro tag on Dunlo", 1, entriesOfModel(1, "1.2"), Varro, true, "Invalid firmware package", {}},
        // Zero bytes match "no tag", but the archive is then read from offset 0.
        // Without a family tag of its own the model reads the archive from the first byte.
        {"zero tag on another model",
         5,
         entriesOfModel(5, "1.2"),
         QByteArray(4, '\0'),
         false,
         "Unable to open firmware archive",
         {}},
        {"missing kernel on Varro",
         3,
         without(entriesOfModel(3, "1.2"), "kernel.bin"),
         Varro,
         true,
         "Firmware package is invalid - missing kernel.bin",
         {}},
        {"missing kernel without the entry test", 3, without(entriesOfModel(3, "1.2"), "kernel.bin"), Varro, false,
         nullptr, v1_2},
        {"missing FPGA image on Casko",
         0,
         without(entriesOfModel(0, "1.2"), "fpga.flash"),
         Selvin,
         true,
         "Firmware package is invalid - missing fpga.flash",
         {}},
        {"missing Dunlo image on Ferro",
         2,
         without(entriesOfModel(2, "1.2"), "selvin_dunlo.flash"),
         Selvin,
         true,
         "Firmware package is invalid - missing selvin_dunlo.flash",
         {}},
        {"missing manifest with the entry test",
         3,
         without(entriesOfModel(3, "1.2"), "manifest.xml"),
         Varro,
         true,
         "Firmware package is invalid - missing manifest.xml",
         {}},
        {"missing manifest without the entry test",
         3,
         without(entriesOfModel(3, "1.2"), "manifest.xml"),
         Varro,
         false,
         "Failed to extract manifest from package",
         {}},
        {"two version elements: the last counts", 3,
         withManifestText(entriesOfModel(3, "1.2"), "<m><version>1.0</version><Version>2.5.1</Version></m>"), Varro,
         true, nullptr, SoftwareVersion(2, 5, 1)},
        {"version in capitals", 3, withManifestText(entriesOfModel(3, "1.2"), "<m><VERSION>4.1</VERSION></m>"), Varro,
         true, nullptr, SoftwareVersion(4, 1, 0)},
        {"unparsable version",
         3,
         entriesOfModel(3, "one point two"),
         Varro,
         true,
         "Failed to get firmware version from package",
         {}},
        {"no version element",
         3,
         withManifestText(entriesOfModel(3, "1.2"), "<m><release>1.2</release></m>"),
         Varro,
         true,
         "Failed to get firmware version from package",
         {}},
        {"version 0.0.0",
         3,
         entriesOfModel(3, "0.0.0"),
         Varro,
         true,
         "Failed to get firmware version from package",
         {}},
        {"0.1 on Varro", 3, entriesOfModel(3, "0.1"), Varro, true, nullptr, SoftwareVersion(0, 1, 0)},
        {"3.0.0 BETA9 on Orlen",
         6,
         entriesOfModel(6, "3.0.0 BETA9"),
         Varro,
         true,
         "Software version not supported",
         {}},
        {"3.0.0 BETA10 on Orlen", 6, entriesOfModel(6, "3.0.0 BETA10"), Varro, true, nullptr,
         SoftwareVersion(3, 0, 0, 0x80 | 10)},
        {"3.0.0 RC1 on Orlen", 6, entriesOfModel(6, "3.0.0 RC1"), Varro, true, nullptr,
         SoftwareVersion(3, 0, 0, 0x40 | 1)},
        {"3.0.0 DEBUG1 on Orlen",
         6,
         entriesOfModel(6, "3.0.0 DEBUG1"),
         Varro,
         true,
         "Software version not supported",
         {}},
        {"3.0.1 DEBUG1 on Orlen", 6, entriesOfModel(6, "3.0.1 DEBUG1"), Varro, true, nullptr,
         SoftwareVersion(3, 0, 1, 0xC0 | 1)},
        {"2.9.9 on Orlen", 6, entriesOfModel(6, "2.9.9"), Varro, true, "Software version not supported", {}},
        {"3.0.0 BETA9 on Varro", 3, entriesOfModel(3, "3.0.0 BETA9"), Varro, true, nullptr,
         SoftwareVersion(3, 0, 0, 0x80 | 9)},
    };
}

class FirmwarePackages : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    QString packagePath(const QString &name) const { return root.path("/mnt/firmware/" + name); }
    QString outsidePath(const QString &name) const { return root.path("/media/usb/" + name); }

    UnitRoot root;
};

TEST_F(FirmwarePackages, ValidationFollowsTheModelTagEntriesAndVersion)
{
    for (const ValidationCase &c : validationCases()) {
        SCOPED_TRACE(c.name);
        const QString path = outsidePath(QString("case.fw"));
        ASSERT_TRUE(writePackage(path, c.entries, c.tag));
        ScopedModel model(c.modelId);
        SoftwareVersion version(9, 9, 9);
        QString error;
        const bool valid = ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), c.testEntries, &version, &error);
        EXPECT_EQ(valid, c.error == nullptr) << error.toStdString();
        if (c.error) {
            EXPECT_EQ(error.toStdString(), c.error);
        } else {
            EXPECT_EQ(version.toStdString(true), c.version.toStdString(true));
        }
        EXPECT_TRUE(ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), c.testEntries, nullptr, nullptr) ==
                    valid)
            << "null out pointers";
        EXPECT_EQ(folderEntries(temporaryDirectory() + "/firmware_validate"), QStringList())
            << "every validation removes its scratch folder";
    }
}

TEST_F(FirmwarePackages, FilesThatAreNoPackagesFailWithTheirReason)
{
    ScopedModel model(3);
    struct Case
    {
        const char *name;
        QByteArray content; // null: no file
        const char *error;
    };
    const Case cases[] = {
        {"no file", QByteArray(), "Unable to open firmware package"},
        {"empty file", QByteArray(""), "Invalid firmware package"},
        {"text", QByteArray("hello, world\n"), "Invalid firmware package"},
        // libarchive takes neither as an archive (the reason was once lost to the next step's).
        {"tag then garbage", Varro + QByteArray(100, 'x'), "Unable to open firmware archive"},
        {"gzip bytes then garbage", QByteArray("\x1F\x8B", 2) + QByteArray(100, 'x'),
         "Unable to open firmware archive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = outsidePath("bad.fw");
        QFile::remove(path);
        if (!c.content.isNull()) {
            ASSERT_TRUE(testing_support::writeFileBytes(path, c.content));
        }
        SoftwareVersion version(1, 1, 1);
        QString error;
        EXPECT_FALSE(ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), true, &version, &error));
        EXPECT_EQ(error.toStdString(), c.error);
        EXPECT_EQ(version, SoftwareVersion());
    }
}

// A package whose archive is damaged, or is followed by more than its padding, is refused.
TEST_F(FirmwarePackages, ADamagedPackageOrOneWithDataAfterItsArchiveIsRefused)
{
    ScopedModel model(3);
    const QString path = outsidePath("damaged.fw");
    ASSERT_TRUE(writePackage(path, entriesOfModel(3, "3.1.0")));
    ASSERT_TRUE(ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), true, nullptr, nullptr));
    const QByteArray package = testing_support::readFileBytes(path);
    QByteArray trailerFlipped = package;
    // The CRC-32 of the last member: the archive's entries still list without it.
    trailerFlipped[trailerFlipped.size() - 8] = char(trailerFlipped[trailerFlipped.size() - 8] ^ 0x10);
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"the trailer's CRC flipped", trailerFlipped},
        {"a megabyte of zeros appended", package + QByteArray(1 << 20, '\0')},
        {"a second copy appended", package + package},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(testing_support::writeFileBytes(path, c.bytes));
        for (bool testEntries : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (testEntries ? ", entries tested" : ""));
            QString error;
            EXPECT_FALSE(ProcessorFirmwareLibrary::validatePackage(QFileInfo(path), testEntries, nullptr, &error));
            // Where the damage shows depends on how far libarchive reads ahead while it opens.
            const QStringList reasons{"Unable to open firmware archive", "File is not a valid firmware package",
                                      "Failed to extract manifest from package"};
            EXPECT_TRUE(reasons.contains(error)) << error.toStdString();
        }
    }
}

TEST_F(FirmwarePackages, ReadManifestVersionTakesTheLastParsedElement)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        SoftwareVersion expected;
    };
    const Case cases[] = {
        {"plain", manifest("3.1.2"), SoftwareVersion(3, 1, 2)},
        {"beta", manifest("3.0.0 BETA12"), SoftwareVersion(3, 0, 0, 0x80 | 12)},
        {"nested", "<a><b><version>2.0</version></b></a>", SoftwareVersion(2, 0, 0)},
        {"last unparsable", "<a><version>2.0</version><version>x</version></a>", SoftwareVersion()},
        {"broken after the element", "<a><version>2.1</version><", SoftwareVersion(2, 1, 0)},
        {"not XML", "version 2.0", SoftwareVersion()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = outsidePath("manifest.xml");
        ASSERT_TRUE(testing_support::writeFileBytes(path, c.content));
        EXPECT_EQ(ProcessorFirmwareLibrary::readManifestVersion(path), c.expected);
    }
    EXPECT_EQ(ProcessorFirmwareLibrary::readManifestVersion(outsidePath("none.xml")), SoftwareVersion());
}

TEST_F(FirmwarePackages, ScratchFolderIsEmptyWhileItLivesAndGoneAfter)
{
    const QString path = root.path("/tmp/scratch/inner");
    {
        ScratchFolder created(path);
        EXPECT_TRUE(created.isReady());
        EXPECT_TRUE(QFileInfo(path).isDir());
        ASSERT_TRUE(testing_support::writeFileBytes(path + "/old/file"));
        ASSERT_TRUE(testing_support::writeFileBytes(path + "/.hidden"));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    ASSERT_TRUE(testing_support::writeFileBytes(path + "/stale"));
    {
        ScratchFolder emptied(path);
        EXPECT_TRUE(emptied.isReady());
        EXPECT_EQ(folderEntries(path), QStringList());
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    ScratchFolder none{QString()};
    EXPECT_FALSE(none.isReady());
}

// The rows as "name version" texts, so that one failure shows the whole list.
QString rows(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, 0).data().toString() + " " + model.index(row, 1).data().toString();
    return texts.join('|');
}

// Lets the indexing job end and its queued result arrive.
void finishIndexing()
{
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

class FirmwareLibrary : public FirmwarePackages
{
protected:
    void TearDown() override { ProcessorFirmwareLibrary::destroyInstance(); }

    ProcessorFirmwareLibrary *create()
    {
        ProcessorFirmwareLibrary *library = ProcessorFirmwareLibrary::createInstance();
        tester =
            std::make_unique<QAbstractItemModelTester>(library, QAbstractItemModelTester::FailureReportingMode::Fatal);
        return library;
    }

    void writeVarro(const QString &path, const QString &version, const QByteArray &padding = QByteArray())
    {
        Entries entries = entriesOfModel(3, version);
        if (!padding.isEmpty())
            entries.push_back({"rootfs.bin", padding});
        ASSERT_TRUE(writePackage(path, entries, Varro));
    }

    ScopedModel model{3};
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(FirmwareLibrary, IndexingListsTheValidPackagesOfTheFolderInOneInsertion)
{
    QStringList expected;
    for (int i = 0; i < 50; ++i) {
        const QString name = QString("pkg%1.fw").arg(i, 2, 10, QChar('0'));
        writeVarro(packagePath(name), QString("1.%1").arg(i));
        expected << name + " 1." + QString::number(i);
    }
    ASSERT_TRUE(testing_support::writeFileBytes(packagePath("broken.fw"), "not a package"));
    writeVarro(packagePath("other.tar.gz"), "1.0");

    ProcessorFirmwareLibrary *library = create();
    EXPECT_EQ(ProcessorFirmwareLibrary::instance(), library);
    EXPECT_EQ(ProcessorFirmwareLibrary::createInstance(), library) << "one instance";
    QSignalSpy inserted(library, &QAbstractItemModel::rowsInserted);
    finishIndexing();
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 0);
    EXPECT_EQ(inserted[0][2].toInt(), 49);
    EXPECT_EQ(rows(*library), expected.join('|'));
    EXPECT_EQ(library->columnCount(), 2);

    // The invalid package stays in the folder, unlisted, until it is deleted by name.
    EXPECT_TRUE(library->exists("broken.fw"));
    library->removeFiles({"broken.fw", packagePath("pkg07.fw")});
    EXPECT_FALSE(library->exists("broken.fw"));
    EXPECT_FALSE(library->exists("pkg07.fw"));
    EXPECT_EQ(library->rowCount(), 49);
    EXPECT_FALSE(rows(*library).contains("pkg07.fw"));
}

TEST_F(FirmwareLibrary, AnEmptyFolderGivesAnEmptyListWithoutNotification)
{
    ProcessorFirmwareLibrary *library = create();
    QSignalSpy inserted(library, &QAbstractItemModel::rowsInserted);
    finishIndexing();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_TRUE(QFileInfo(root.path("/mnt/firmware")).isDir()) << "the folder is created";
}

TEST_F(FirmwareLibrary, DataGivesNameVersionPathAndVersionValue)
{
    writeVarro(packagePath("a.fw"), "3.0.0 RC2");
    ProcessorFirmwareLibrary *library = create();
    finishIndexing();
    ASSERT_EQ(library->rowCount(), 1);
    const QModelIndex name = library->index(0, 0);
    const QModelIndex version = library->index(0, 1);
    EXPECT_EQ(name.data().toString(), "a.fw");
    EXPECT_EQ(version.data().toString(), SoftwareVersion(3, 0, 0, 0x42).toString(false));
    for (const QModelIndex &index : {name, version}) {
        EXPECT_EQ(index.data(ProcessorFirmwareLibrary::PathRole).toString(), packagePath("a.fw"));
        EXPECT_EQ(index.data(ProcessorFirmwareLibrary::VersionRole).value<SoftwareVersion>(),
                  SoftwareVersion(3, 0, 0, 0x42));
        EXPECT_FALSE(index.data(Qt::EditRole).isValid());
    }
    EXPECT_FALSE(library->data(library->index(1, 0)).isValid());
    EXPECT_FALSE(library->data(QModelIndex()).isValid());
}

TEST_F(FirmwareLibrary, AResultArrivingDuringAHoldIsAppliedOnRelease)
{
    writeVarro(packagePath("a.fw"), "1.0");
    writeVarro(packagePath("b.fw"), "2.0");
    ProcessorFirmwareLibrary *library = create();
    library->holdIndexingResults();
    finishIndexing();
    EXPECT_EQ(library->rowCount(), 0) << "held";
    QSignalSpy inserted(library, &QAbstractItemModel::rowsInserted);
    library->releaseIndexingResults();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(rows(*library), "a.fw 1.0|b.fw 2.0");
    library->releaseIndexingResults();
    EXPECT_EQ(library->rowCount(), 2) << "a second release applies nothing again";
}

TEST_F(FirmwareLibrary, ImportAppendsAndReplacesBySameName)
{
    writeVarro(packagePath("a.fw"), "1.0");
    writeVarro(packagePath("b.fw"), "2.0");
    ProcessorFirmwareLibrary *library = create();
    finishIndexing();

    writeVarro(outsidePath("c.fw"), "3.0");
    QString error;
    EXPECT_TRUE(library->importFile(outsidePath("c.fw"), &error)) << error.toStdString();
    EXPECT_EQ(rows(*library), "a.fw 1.0|b.fw 2.0|c.fw 3.0");

    writeVarro(outsidePath("a.fw"), "4.0");
    EXPECT_TRUE(library->importFile(outsidePath("a.fw"), &error)) << error.toStdString();
    EXPECT_EQ(rows(*library), "b.fw 2.0|c.fw 3.0|a.fw 4.0") << "the replaced package's row moves to the end";
    EXPECT_EQ(readFileBytes(packagePath("a.fw")), readFileBytes(outsidePath("a.fw")));

    // Invalid packages are refused with the validation's text, and nothing changes.
    writePackage(outsidePath("b.fw"), without(entriesOfModel(3, "5.0"), "rootfs.bin"), Varro);
    EXPECT_FALSE(library->importFile(outsidePath("b.fw"), &error));
    EXPECT_EQ(error, "Firmware package is invalid - missing rootfs.bin");
    EXPECT_EQ(rows(*library), "b.fw 2.0|c.fw 3.0|a.fw 4.0");
    EXPECT_FALSE(library->importFile(outsidePath("none.fw"), nullptr));
    EXPECT_EQ(folderEntries(root.path("/mnt/firmware")), QStringList({"a.fw", "b.fw", "c.fw"}));
}

TEST_F(FirmwareLibrary, AFailedCopyOverAnExistingPackageLeavesItInPlace)
{
    writeVarro(packagePath("a.fw"), "1.0");
    writeVarro(packagePath("b.fw"), "2.0");
    ProcessorFirmwareLibrary *library = create();
    finishIndexing();
    const QByteArray old = readFileBytes(packagePath("a.fw"));

    // A replacement larger than the files this process may write: the copy fails part way.
    QByteArray noise(4 << 20, '\0');
    QRandomGenerator generator(47);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    writeVarro(outsidePath("a.fw"), "9.0", noise);
    ASSERT_GT(QFileInfo(outsidePath("a.fw")).size(), 2 << 20);

    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString error;
    const bool imported = library->importFile(outsidePath("a.fw"), &error);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(imported);
    EXPECT_EQ(error, "Failed to copy firmware package");
    EXPECT_EQ(rows(*library), "a.fw 1.0|b.fw 2.0");
    EXPECT_EQ(readFileBytes(packagePath("a.fw")), old);
    EXPECT_EQ(folderEntries(root.path("/mnt/firmware")), QStringList({"a.fw", "b.fw"})) << "no partial copy left";
}

TEST_F(FirmwareLibrary, DeletionTakesOnlyFilesOfTheFolder)
{
    writeVarro(packagePath("a.fw"), "1.0");
    writeVarro(packagePath("b.fw"), "2.0");
    writeVarro(packagePath("c.fw"), "3.0");
    ASSERT_TRUE(testing_support::writeFileBytes(root.path("/mnt/x.fw")));
    ASSERT_TRUE(testing_support::writeFileBytes(root.path("/mnt/firmware/a/b.fw")));
    ASSERT_TRUE(testing_support::writeFileBytes(outsidePath("d.fw")));
    ProcessorFirmwareLibrary *library = create();
    finishIndexing();

    QSignalSpy removed(library, &QAbstractItemModel::rowsRemoved);
    EXPECT_TRUE(library->removeFile(packagePath("b.fw")));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(library->removeFile(packagePath("b.fw"))) << "already gone";
    EXPECT_EQ(rows(*library), "a.fw 1.0|c.fw 3.0");

    testing_support::LogCapture log;
    QSignalSpy reset(library, &QAbstractItemModel::modelReset);
    library->removeFiles({"../x.fw", outsidePath("d.fw"), "a/b.fw", "", "..", root.path("/mnt/firmware/../x.fw"),
                          root.path("/mnt/firmware/a/b.fw"), "missing.fw", "c.fw"});
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(rows(*library), "a.fw 1.0");
    EXPECT_TRUE(QFileInfo::exists(root.path("/mnt/x.fw")));
    EXPECT_TRUE(QFileInfo::exists(outsidePath("d.fw")));
    EXPECT_TRUE(QFileInfo::exists(root.path("/mnt/firmware/a/b.fw")));
    EXPECT_TRUE(log.contains("refused to delete \"../x.fw\""));
    EXPECT_TRUE(log.contains("refused to delete \"a/b.fw\""));

    library->clear();
    EXPECT_EQ(library->rowCount(), 0);
    EXPECT_TRUE(library->exists("a.fw")) << "clear keeps the files";
}

} // namespace
