/*
 * Tests partitioning and FAT formatting on sparse image files in a temporary folder, with a fixed
 * geometry standing in for what a real drive would answer. The fixture's helpers open an image,
 * run one operation on its descriptor and close it again. A partition table has to be written
 * before a format, because the format is told only the index of a partition. The results are then
 * read back as raw bytes at fixed offsets, or judged by sfdisk, fsck.fat, mtools and mkfs.fat. Two
 * tests need root, for a loop device and for a tmpfs that fills up.
 */
#include "os/drives/Drive.h"
#include "os/drives/FatFormat.h"
#include "testing/Bytes.h"
#include "vortan_core/ProgressReporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Image files answer no block-device ioctl: their size comes from fstat, their geometry is fixed.
class ImageGeometry : public DriveGeometrySource
{
public:
    // The defaults make a cylinder of 255 * 63 = 16065 sectors, the unit in which the expected
    // partition ends below are worked out.
    ImageGeometry(uint8_t heads = 255, uint8_t sectorsPerTrack = 63)
        : m_heads(heads), m_sectorsPerTrack(sectorsPerTrack)
    { }

    bool sizeBytes(int descriptor, uint64_t &bytes) const override
    {
        struct stat status
        { };
        if (fstat(descriptor, &status) != 0)
            return false;
        // For a regular file st_size counts holes too, so a sparse image has its full size. For a
        // block device it is 0, which is why the loop device needs KernelSizeGeometry.
        bytes = uint64_t(status.st_size);
        return true;
    }
    bool headsAndSectorsPerTrack(int, uint8_t &heads, uint8_t &sectorsPerTrack) const override
    {
        heads = m_heads;
        sectorsPerTrack = m_sectorsPerTrack;
        return true;
    }

private:
    uint8_t m_heads;
    uint8_t m_sectorsPerTrack;
};

// The kernel's size (a loop device answers it) with a fixed geometry (a loop device does not).
class KernelSizeGeometry : public ImageGeometry
{
public:
    bool sizeBytes(int descriptor, uint64_t &bytes) const override
    {
        // Names the base class to step over the fstat of ImageGeometry, while the fixed heads and
        // sectors are still inherited from it.
        return DriveGeometrySource::sizeBytes(descriptor, bytes);
    }
};

// What a finished tool left behind. The exit code stays -1 if the program did not start, ran out
// of time or crashed, so a comparison with 0 covers these cases too.
struct Command
{
    int exitCode = -1;
    QString output;
};

Command run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // Error messages land in the same text as normal output, so the tests can print output as the
    // reason for a failure.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Command result;
    // Also false when the program could not be started. A tool still running after 60 s is killed
    // by the destructor of QProcess.
    if (!process.waitForFinished(60000))
        return result;
    // exitCode() means something only after a normal exit, so a crash is mapped to -1.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// Gives an empty array if the file cannot be opened, and fewer bytes than asked at the end of the
// file. A comparison with the expected bytes then fails on the length.
QByteArray readBytes(const QString &path, qint64 offset, qint64 length)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return QByteArray();
    return file.read(length);
}

// The copy allows offsets that are not aligned, such as 454 in the partition table. The bytes are
// taken in the order of the host, which must be little-endian as on the disk, and the data must
// hold 4 bytes from the offset on.
uint32_t le32(const QByteArray &data, int offset)
{
    uint32_t value = 0;
    std::memcpy(&value, data.constData() + offset, 4);
    return value;
}

uint16_t le16(const QByteArray &data, int offset)
{
    uint16_t value = 0;
    std::memcpy(&value, data.constData() + offset, 2);
    return value;
}

class DriveTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // A sparse image file of the given number of sectors.
    QString makeImage(const QString &name, uint64_t sectors)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // WriteOnly empties a file that exists, so a loop that uses the same image name again
        // starts from a blank image.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Growing the file writes no data: 1000000 sectors are 512000000 bytes in length but take
        // almost no space. The holes read as zeros, which the tests rely on for sectors that were
        // not written.
        EXPECT_TRUE(file.resize(qint64(sectors * driveSectorBytes)));
        return path;
    }

    // Opens an image with a fixed geometry of 255 heads and 63 sectors per track, runs the
    // operation (descriptor, sectors, heads, sectors per track) on it and closes it.
    template<typename Operation> static bool withImage(const QString &path, Operation operation)
    {
        int descriptor = -1;
        uint32_t sectors = 0;
        uint8_t heads = 0;
        uint8_t sectorsPerTrack = 0;
        // A drive that cannot be opened counts as a failed operation, and the operation is not
        // called.
        if (!openDrive(path.toStdString(), descriptor, sectors, heads, sectorsPerTrack, ImageGeometry()))
            return false;
        // Kept in a variable so that the descriptor is closed whether the operation succeeded or
        // not.
        const bool done = operation(descriptor, sectors, heads, sectorsPerTrack);
        closeDrive(descriptor);
        return done;
    }

    static bool writeLayout(const QString &path, const PartitionLayout &layout)
    {
        return withImage(path, [&](int descriptor, uint32_t sectors, uint8_t heads, uint8_t sectorsPerTrack) {
            return writePartitionTable(descriptor, sectors, heads, sectorsPerTrack, layout);
        });
    }

    // Lays out one partition over all of an image and formats that.
    static bool partitionAndFormat(const QString &path, int fatType, uint32_t clusterBytes, const std::string &label,
                                   ProgressReporter *progress = nullptr)
    {
        PartitionLayout layout;
        layout.sizes[0] = PartitionLayout::percent(100);
        // This type does not have to match fatType. After the format, DriveFormatTest expects 0x06
        // in the entry for FAT16 and 0x0B for FAT32.
        layout.types[0] = PartitionLayout::fat32Type;
        // The image is opened anew for each step, so the format works from the table in the file.
        // If the table could not be written, the format is skipped.
        return writeLayout(path, layout) &&
            withImage(path, [&](int descriptor, uint32_t sectors, uint8_t heads, uint8_t sectorsPerTrack) {
                   return formatFatPartition(descriptor, sectors, heads, sectorsPerTrack, 0, fatType, clusterBytes,
                                             label, progress);
               });
    }

    // The first partition copied out on its own, for tools that take no offset.
    QString extractPartition(const QString &image, uint32_t first, uint32_t sectors)
    {
        // A second call for the same image overwrites the copy, so the check after mcopy sees the
        // changed file system.
        const QString part = image + ".part";
        // The two byte flags let dd take skip and count in bytes while it still copies blocks of 1
        // MiB. A first sector of 256 gives skip=131072. Zeros become holes again, which keeps the
        // copy small.
        const Command copy = run("dd",
                                 {"if=" + image, "of=" + part, "bs=1M", "iflag=skip_bytes,count_bytes",
                                  QString("skip=%1").arg(uint64_t(first) * 512),
                                  QString("count=%1").arg(uint64_t(sectors) * 512), "conv=sparse", "status=none"});
        EXPECT_EQ(copy.exitCode, 0) << copy.output.toStdString();
        return part;
    }

    // Holds the images of one test and is deleted with them when the fixture goes.
    QTemporaryDir folder;
};

TEST(DriveChs, AddressesOfPartitionEntries)
{
    struct Case
    {
        uint32_t lba;
        uint8_t heads;
        uint8_t sectorsPerTrack;
        // In the order of a partition entry: the head, then the sector with bits 8 and 9 of the
        // cylinder above it, then the low 8 bits of the cylinder.
        std::array<uint8_t, 3> chs;
    };
    // Heads and cylinders count from 0, sectors from 1. LBA 256 lies 4 whole tracks of 63 sectors
    // in (252) and 4 sectors further, so it is head 4, sector 5. Cylinder 300 is 0x12C: the low
    // byte is 44, and the remaining 1 becomes 0x40 in the sector byte, which with sector 1 gives
    // 0x41.
    const Case cases[] = {
        {0, 255, 63, {0, 1, 0}},
        {62, 255, 63, {0, 63, 0}},
        {63, 255, 63, {1, 1, 0}},
        {256, 255, 63, {4, 5, 0}},
        {498014, 255, 63, {254, 63, 30}}, // last sector of cylinder 30
        {16065 * 300, 255, 63, {0, 0x41, 44}}, // cylinder 300: bits 8 and 9 in the sector byte
        {16065 * 1023, 255, 63, {0, 0xC1, 255}}, // the last cylinder CHS can name
        {100, 0, 63, {0, 0, 0}}, // no geometry
    };
    for (const Case &c : cases) {
        EXPECT_EQ(lbaToChs(c.lba, c.heads, c.sectorsPerTrack), c.chs) << c.lba;
    }
}

TEST(FatFormatChoice, TypeClusterSizeAndFatSize)
{
    struct Case
    {
        uint32_t sectors;
        int fatType;
        // 0 here or in fatType leaves that choice to FatFormat::choose.
        uint32_t clusterBytes;
        bool chosen;
        int type;
        uint32_t sectorsPerCluster;
        uint32_t fatSectors; // 0: not checked
    };
    // Several rows come in pairs around a limit: 65536 and 65537 sectors for the step from 1 to 2
    // sectors per cluster, 524295 and 524296 for the change from FAT16 to FAT32. A FAT sector
    // holds 256 entries of FAT16 or 128 of FAT32. So 100 MiB in clusters of 4 sectors, at most
    // 51200 clusters, need the 200 sectors listed.
    const Case cases[] = {
        {204800, 0, 0, true, 16, 4, 200}, // 100 MiB
        {33554432, 0, 0, true, 32, 8, 32705}, // 16 GiB
        {65536, 0, 0, true, 16, 1, 0}, //
        {65537, 0, 0, true, 16, 2, 0}, //
        {524295, 0, 0, true, 16, 8, 256}, // the largest automatic FAT16
        {524296, 0, 0, true, 32, 4, 0}, // 8 sectors per cluster would give fewer than 65525 clusters
        {526000, 0, 0, true, 32, 8, 0}, // from here on 8 sectors per cluster have enough clusters
        {0xFFFFFFFFu, 0, 0, true, 32, 16, 0}, // 2 TiB
        {70000, 32, 0, true, 32, 1, 539}, // FAT32 asked for: 1 sector per cluster; 538 sectors of FAT were short
        {60000, 32, 0, false, 0, 0, 0}, // too small for 65525 clusters
        {4194304, 16, 0, true, 16, 128, 0}, // 2 GiB FAT16: 64 sectors per cluster would give 65527 clusters
        {16777216, 16, 0, false, 0, 0, 0}, // 8 GiB cannot be FAT16
        {2000, 0, 0, false, 0, 0, 0}, // fewer than 4085 clusters would read as FAT12
        {524288, 0, 4096, true, 16, 8, 0}, // cluster size given
        {524296, 0, 4096, false, 0, 0, 0}, // FAT32 of fewer than 65525 clusters
        {1048576, 16, 4096, false, 0, 0, 0}, // FAT16 of more than 65536 clusters
        {4194304, 0, 32768, false, 0, 0, 0}, // neither type fits 65536 clusters of 32 KiB
        {1048576, 0, 1000, false, 0, 0, 0}, // not a power of two
        {1048576, 0, 256, false, 0, 0, 0}, // below one sector
        {1048576, 12, 0, false, 0, 0, 0}, // no such type
    };
    for (const Case &c : cases) {
        FatFormat format;
        ::testing::internal::CaptureStderr();
        const bool chosen = FatFormat::choose(c.sectors, c.fatType, c.clusterBytes, format);
        // Fetched before the ASSERT, because this ends the capture. Leaving the test with a
        // capture still open would break the next CaptureStderr.
        const std::string messages = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(chosen, c.chosen) << c.sectors << " " << c.fatType << " " << c.clusterBytes;
        // A refusal must print a reason, and the format is not looked at after one.
        if (!chosen) {
            EXPECT_FALSE(messages.empty()) << c.sectors;
            continue;
        }
        EXPECT_EQ(format.type, c.type) << c.sectors;
        EXPECT_EQ(format.sectorsPerCluster, c.sectorsPerCluster) << c.sectors;
        if (c.fatSectors != 0) {
            EXPECT_EQ(format.fatSectors, c.fatSectors) << c.sectors;
        }
    }

    ::testing::internal::CaptureStderr();
    // The loop asks only for some message. Here the exact text for an unknown type is pinned down.
    FatFormat format;
    FatFormat::choose(1048576, 12, 0, format);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable to find suitable dist format: 12\n");
}

TEST(FatFormatChoice, EveryAutomaticLayoutReadsAsItsTypeElsewhere)
{
    // Other systems tell FAT12, FAT16 and FAT32 apart by the cluster count alone, and each FAT must
    // hold an entry for every cluster.
    for (uint64_t sectors = 4300; sectors <= 0xFFFFFFFFu; sectors = sectors * 21 / 20 + 1) {
        // The loop variable has 64 bits so that the step beyond 0xFFFFFFFF ends the loop instead
        // of wrapping round. Each step adds 5 % and one sector, 4300, 4516, 4742 and so on, which
        // also brings in sizes that are not round.
        FatFormat format;
        ASSERT_TRUE(FatFormat::choose(uint32_t(sectors), 0, 0, format)) << sectors;
        if (format.type == 16) {
            EXPECT_GE(format.clusterCount, FatFormat::fat16MinClusters) << sectors;
            EXPECT_LT(format.clusterCount, FatFormat::fat32MinClusters) << sectors;
        } else {
            EXPECT_GE(format.clusterCount, FatFormat::fat32MinClusters) << sectors;
            EXPECT_LE(format.clusterCount, FatFormat::fat32MaxClusters) << sectors;
        }
        // type / 8 is the size of an entry in bytes: 2 for FAT16 and 4 for FAT32.
        const uint64_t entries = uint64_t(format.fatSectors) * driveSectorBytes / (format.type / 8);
        // The first two entries of a FAT belong to no cluster, as data clusters are numbered from
        // 2.
        EXPECT_GE(entries, uint64_t(format.clusterCount) + 2) << sectors;
    }
}

TEST_F(DriveTest, OpenDriveReportsWhatCannotBeOpenedOrAsked)
{
    // Starts as a number that could be a descriptor, so the -1 expected below can only come from
    // openDrive.
    int descriptor = 7;
    uint32_t sectors = 0;
    uint8_t heads = 0;
    uint8_t sectorsPerTrack = 0;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(openDrive(folder.filePath("missing").toStdString(), descriptor, sectors, heads, sectorsPerTrack));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "openDrive error No such file or directory\n");

    // An image file answers no block-device ioctl.
    const QString image = makeImage("plain.img", 2048);
    ::testing::internal::CaptureStderr();
    // No geometry source is passed here, so the default one asks the kernel. The file itself
    // opens, and the failure comes from the question about its size or geometry.
    EXPECT_FALSE(openDrive(image.toStdString(), descriptor, sectors, heads, sectorsPerTrack));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(descriptor, -1);

    // Values other than the defaults of ImageGeometry show that they are handed through from the
    // source.
    ASSERT_TRUE(openDrive(image.toStdString(), descriptor, sectors, heads, sectorsPerTrack, ImageGeometry(16, 32)));
    EXPECT_EQ(sectors, 2048u);
    EXPECT_EQ(heads, 16);
    EXPECT_EQ(sectorsPerTrack, 32);
    // Filled with a pattern that runs through all 256 byte values before it repeats, so a sector
    // that was written or read only in part does not compare equal.
    DriveSector written;
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = uint8_t(i * 7);
    // Sectors count from 0, so 2047 is the last of 2048, and the read of 2048 further down is the
    // first beyond the end.
    ASSERT_TRUE(writeDriveSector(descriptor, 2047, written.data()));
    DriveSector read{};
    ASSERT_TRUE(readDriveSector(descriptor, 2047, read.data()));
    EXPECT_EQ(read, written);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(readDriveSector(descriptor, 2048, read.data())); // past the end
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "fread error short read\n");
    EXPECT_TRUE(closeDrive(descriptor));
}

TEST_F(DriveTest, PartitionTableOfOneHalf)
{
    const QString image = makeImage("half.img", 1000000);
    // Leftovers on track 0 are wiped.
    ASSERT_TRUE(withImage(image, [](int descriptor, uint32_t, uint8_t, uint8_t) {
        // Sector 62 is the last one of track 0, which has 63 sectors. If the wipe stopped early,
        // this would be left over.
        DriveSector junk;
        junk.fill(0xA5);
        return writeDriveSector(descriptor, 62, junk.data());
    }));
    PartitionLayout layout;
    // The percentage is taken of the 999744 sectors after the first start at 256, which gives
    // 499872. The end at 500128 is rounded to 31 cylinders, sector 498015, so the partition has
    // 498015 - 256 = 497759 sectors.
    layout.sizes[0] = PartitionLayout::percent(50);
    layout.types[0] = 0x0C;
    ASSERT_TRUE(writeLayout(image, layout));

    const QByteArray mbr = readBytes(image, 0, 512);
    // The 4 bytes at 440 are the disk signature, whose value this test does not fix. They are left
    // out here and compared with the label-id of sfdisk below.
    EXPECT_BYTES(mbr.left(440), QByteArray(440, '\0'));
    EXPECT_BYTES(mbr.mid(444, 2), QByteArray(2, '\0'));
    EXPECT_BYTES(mbr.mid(446, 16),
                 testing_support::bytes({
                     0x00, // not bootable
                     0x04, 0x05, 0x00, // CHS of LBA 256
                     0x0C, // type
                     0xFE, 0x3F, 0x1E, // CHS of LBA 498014
                     0x00, 0x01, 0x00, 0x00, // first LBA 256
                     0x5F, 0x98, 0x07, 0x00, // 497759 sectors
                 }));
    // The other three entries of 16 bytes stay zero, which marks them as unused.
    EXPECT_BYTES(mbr.mid(462, 48), QByteArray(48, '\0'));
    EXPECT_BYTES(mbr.right(2), testing_support::bytes({0x55, 0xAA}));
    EXPECT_BYTES(readBytes(image, 512, 62 * 512), QByteArray(62 * 512, '\0'));

    const Command dump = run("sfdisk", {"-d", image});
    ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
    EXPECT_TRUE(dump.output.contains("label: dos")) << dump.output.toStdString();
    EXPECT_TRUE(dump.output.contains(QString("label-id: 0x%1").arg(le32(mbr, 440), 8, 16, QChar('0'))))
        << dump.output.toStdString();
    EXPECT_TRUE(dump.output.contains(image + "1 : start=         256, size=      497759, type=c"))
        << dump.output.toStdString();
}

TEST_F(DriveTest, PartitionTableOfSeveralSizes)
{
    // 64 MiB, then 10 % of what follows the first start, then all that is left: each rounded to a
    // cylinder of 16065 sectors.
    const QString image = makeImage("three.img", 4000000);
    PartitionLayout layout;
    layout.sizes[0] = PartitionLayout::kib(65536);
    layout.sizes[1] = PartitionLayout::percent(10);
    // Asks for more than is left, as the percentage counts from the same base for each partition.
    // That is not refused: the partition is cut at the last whole cylinder.
    layout.sizes[2] = PartitionLayout::percent(100);
    layout.types[0] = 0x0B;
    layout.types[1] = 0x06;
    layout.types[2] = 0x83;
    ASSERT_TRUE(writeLayout(image, layout));
    // 256 + 131072 = 131328 -> 8 cylinders (128520); + 399974 = 528494 -> 33 cylinders (530145);
    // the rest of the drive ends at its last whole cylinder, 248 (3984120).
    const Command dump = run("sfdisk", {"-d", image});
    ASSERT_EQ(dump.exitCode, 0) << dump.output.toStdString();
    // The partitions follow each other without a gap: 256 + 128264 = 128520 and 128520 + 401625 =
    // 530145.
    for (const QString &line : {image + "1 : start=         256, size=      128264, type=b",
                                image + "2 : start=      128520, size=      401625, type=6",
                                image + "3 : start=      530145, size=     3453975, type=83"})
        EXPECT_TRUE(dump.output.contains(line)) << dump.output.toStdString();
}

TEST_F(DriveTest, PartitionTableRefusesWhatCannotBeLaidOut)
{
    struct Case
    {
        const char *name;
        uint32_t sectors;
        uint8_t heads;
        uint8_t sectorsPerTrack;
        uint32_t size;
    };
    // Without heads a cylinder has no sectors. 10000 sectors are fewer than the 16065 of one
    // cylinder. The last drive has 4 whole cylinders of 64 sectors, but it ends at sector 256,
    // where the first partition would start.
    const Case cases[] = {
        {"no geometry", 100000, 0, 63, 100},
        {"smaller than one cylinder", 10000, 255, 63, 100},
        {"nothing after the first start", 256, 4, 16, 100},
    };
    for (const Case &c : cases) {
        const QString image = makeImage("small.img", c.sectors);
        // Opened directly, since each case passes its own geometry to writePartitionTable, even
        // one without heads.
        const int descriptor = ::open(image.toLocal8Bit().constData(), O_RDWR);
        PartitionLayout layout;
        layout.sizes[0] = c.size;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(writePartitionTable(descriptor, c.sectors, c.heads, c.sectorsPerTrack, layout)) << c.name;
        EXPECT_FALSE(::testing::internal::GetCapturedStderr().empty()) << c.name;
        ::close(descriptor);
        // Nothing was written.
        EXPECT_BYTES(readBytes(image, 0, 512), QByteArray(512, '\0'));
    }
}

TEST_F(DriveTest, WriteFailuresAreReported)
{
    const QString image = makeImage("readonly.img", 1000000);
    // The image gets a valid table first, so that the format below finds its partition and fails
    // at writing, not at looking it up.
    ASSERT_TRUE(partitionAndFormat(image, 0, 0, ""));
    const QByteArray before = readBytes(image, 0, 512);
    // Reading still works on this descriptor, but each write fails with EBADF, the "Bad file
    // descriptor" expected below.
    const int descriptor = ::open(image.toLocal8Bit().constData(), O_RDONLY);
    ASSERT_GE(descriptor, 0);
    PartitionLayout layout;
    layout.sizes[0] = 100;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(writePartitionTable(descriptor, 1000000, 255, 63, layout));
    EXPECT_FALSE(formatFatPartition(descriptor, 1000000, 255, 63, 0, 0, 0, "", nullptr));
    // One line for each of the two calls: both stop at their first failed write.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "fwrite error Bad file descriptor\nfwrite error Bad file descriptor\n");
    ::close(descriptor);
    EXPECT_BYTES(readBytes(image, 0, 512), before);
}

TEST_F(DriveTest, FormatRefusesUnusedPartitionsAndUnknownTypes)
{
    const QString image = makeImage("one.img", 400000);
    ASSERT_TRUE(partitionAndFormat(image, 16, 0, "ONE"));
    // 1 MiB reaches over the table, the boot sector at sector 256 and the sectors behind it, where
    // a format would write first.
    const QByteArray before = readBytes(image, 0, 1024 * 1024);
    const int descriptor = ::open(image.toLocal8Bit().constData(), O_RDWR);
    struct Case
    {
        int partition;
        int fatType;
        const char *message;
    };
    // Partition 1 is an entry of the table that was left empty, while 4 and -1 lie outside the
    // four entries 0 to 3. The last case names a valid partition, so there only the type is
    // refused.
    const Case cases[] = {
        {1, 0, "formatFatPartition: partition 1 is not in use\n"},
        {4, 0, "formatFatPartition: no partition 4\n"},
        {-1, 0, "formatFatPartition: no partition -1\n"},
        {0, 12, "Unable to find suitable dist format: 12\n"},
    };
    for (const Case &c : cases) {
        ::testing::internal::CaptureStderr();
        // All cases run on the same image, so a write by any one of them shows up in the
        // comparison after the loop.
        EXPECT_FALSE(formatFatPartition(descriptor, 400000, 255, 63, c.partition, c.fatType, 0, "", nullptr));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    ::close(descriptor);
    EXPECT_BYTES(readBytes(image, 0, 1024 * 1024), before);
}

// Records every (done, total) report of a progress reporter.
struct RecordedProgress
{
    std::vector<std::pair<uint64_t, uint64_t>> reports;
    // The callback keeps the address of this object, so a copy would go on reporting into the
    // first one. The reporter is declared after the list, so the list exists before it and is
    // destroyed after it.
    ProgressReporter reporter{[this](uint64_t done, uint64_t total, void *) { reports.emplace_back(done, total); }};
};

TEST_F(DriveTest, FormatReportsOneStepPerSector)
{
    // 205056 sectors hold 12 whole cylinders, so the partition runs from 256 to 192780 and has
    // 192524 sectors.
    const QString image = makeImage("progress.img", 204800 + 256);
    RecordedProgress progress;
    ASSERT_TRUE(partitionAndFormat(image, 0, 0, "", &progress.reporter));
    // The format has ended the stage it began.
    EXPECT_EQ(progress.reporter.stageCount(), 0u);
    // The 100 MiB partition of a 100 MiB + 256-sector image ends on its last whole cylinder.
    FatFormat format;
    const QByteArray mbr = readBytes(image, 0, 512);
    // The layout is worked out again from the partition size in the table, because the format does
    // not hand out the one it used.
    ASSERT_TRUE(FatFormat::choose(le32(mbr, 446 + 12), 0, 0, format));
    // The boot sector, two FATs and the 32 sectors of the FAT16 root directory, which hold 512
    // entries of 32 bytes. Data clusters are not written.
    const uint64_t sectors = 1 + 2ull * format.fatSectors + 32;
    // One stage of a step per written sector plus one: it starts at 0, every sector after the
    // first moves it on by one step, and its end reports the whole.
    const uint64_t steps = sectors + 1;
    // One report for the start, one for each sector after the first and one for the end: 1 +
    // (sectors - 1) + 1.
    ASSERT_EQ(progress.reports.size(), size_t(sectors + 1));
    EXPECT_EQ(progress.reports.front(), std::make_pair(uint64_t(0), steps));
    // Report 1 already says 2, as the first sector has no report of its own. The bound leaves out
    // the last report, which is checked below.
    for (size_t i = 1; i + 1 < progress.reports.size(); ++i)
        ASSERT_EQ(progress.reports[i], std::make_pair(uint64_t(i + 1), steps)) << "report " << i;
    EXPECT_EQ(progress.reports.back().first, progress.reports.back().second);
}

TEST_F(DriveTest, FormatWritesTheBootRecordsFatsAndRootDirectory)
{
    struct Case
    {
        int fatType;
        std::string label;
    };
    for (const Case &c : {Case{16, "SHOW"}, Case{32, ""}}) {
        const QString image = makeImage("records.img", 1000000);
        ASSERT_TRUE(partitionAndFormat(image, c.fatType, 0, c.label));
        const QByteArray mbr = readBytes(image, 0, 512);
        // 454 is 446 + 8, the first LBA in the first partition entry.
        const qint64 first = le32(mbr, 454);
        const QByteArray boot = readBytes(image, first * 512, 512);
        const bool fat32 = c.fatType == 32;
        // Where the fields with signature, label and type name begin. FAT32 puts more fields of
        // its own at 36 to 63, so they move back to 64.
        const int extended = fat32 ? 64 : 36;
        // A short jump over the fields to the boot code. It counts from byte 2: 2 + 0x3C = 62 and
        // 2 + 0x58 = 90, which is extended + 26 in both layouts.
        EXPECT_BYTES(boot.left(3), testing_support::bytes({0xEB, fat32 ? 0x58 : 0x3C, 0x90}));
        EXPECT_EQ(uint8_t(boot[extended + 2]), 0x29);
        EXPECT_EQ(boot.mid(extended + 7, 11), fat32 ? QByteArray("NO NAME    ") : QByteArray("SHOW       "));
        EXPECT_EQ(boot.mid(extended + 18, 8), fat32 ? QByteArray("FAT32   ") : QByteArray("FAT16   "));
        EXPECT_BYTES(boot.mid(extended + 26, 4), testing_support::bytes({0x0E, 0x1F, 0xBE, 0x5B}));
        EXPECT_EQ(boot.mid(extended + 26 + 29, 28), QByteArray("This is not a bootable disk."));
        EXPECT_BYTES(boot.right(2), testing_support::bytes({0x55, 0xAA}));

        const uint32_t reserved = le16(boot, 14);
        // FAT32 has a 32-bit field of its own for the FAT size. On FAT16 the same offset already
        // belongs to the extended fields.
        const uint32_t fatSectors = fat32 ? le32(boot, 36) : le16(boot, 22);
        const QByteArray fat = readBytes(image, (first + reserved) * 512, 12);
        const QByteArray secondFat = readBytes(image, (first + reserved + fatSectors) * 512, 12);
        EXPECT_BYTES(fat, secondFat);
        // Directly behind both FATs lies the root directory of FAT16, or on FAT32 the first data
        // cluster, which holds the root directory.
        const QByteArray root = readBytes(image, (first + reserved + 2 * fatSectors) * 512, 32);
        if (fat32) {
            // Three entries of 4 bytes: the two reserved ones, the first with the media byte 0xF8,
            // and the end mark for cluster 2, the root directory.
            EXPECT_BYTES(
                fat, testing_support::bytes({0xF8, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF, 0xFF, 0xFF, 0x0F}));
            EXPECT_BYTES(readBytes(image, (first + 6) * 512, 512), boot); // backup boot sector
            const QByteArray fsInfo = readBytes(image, (first + 1) * 512, 512);
            EXPECT_EQ(fsInfo.left(4), QByteArray("RRaA"));
            EXPECT_EQ(fsInfo.mid(484, 4), QByteArray("rrAa"));
            // The hint for the next free cluster is 3, since the root directory takes cluster 2.
            EXPECT_EQ(le32(fsInfo, 492), 3u);
            EXPECT_BYTES(fsInfo.right(4), testing_support::bytes({0x00, 0x00, 0x55, 0xAA}));
            EXPECT_BYTES(readBytes(image, (first + 7) * 512, 512), fsInfo);
            EXPECT_BYTES(root, QByteArray(32, '\0')); // no label, no entry
        } else {
            // Only the two reserved entries of 2 bytes are set. The FAT16 root directory lies
            // outside the clusters and needs no entry.
            EXPECT_BYTES(fat, testing_support::bytes({0xF8, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
            EXPECT_EQ(root.left(11), QByteArray("SHOW       "));
            EXPECT_EQ(uint8_t(root[11]), 0x08); // volume label
        }
    }
}

struct FormatCase
{
    const char *name;
    // The size of the whole image. The partition is smaller, as it starts at 256 and ends on a
    // whole cylinder.
    uint64_t imageSectors;
    int fatType;
    uint32_t clusterBytes;
    std::string label;
};

// GoogleTest finds this function by its name and the argument type, and prints the case name
// instead of the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *out)
{
    *out << c.name;
}

class DriveFormatTest : public DriveTest, public ::testing::WithParamInterface<FormatCase>
{ };

// Formats an image, then lets Debian's tools judge it: sfdisk reads the partition table, fsck.fat
// checks the file system, mtools writes and lists a file, and mkfs.fat, given the same type,
// cluster size and reserved sectors for the same partition, lays it out the same way.
TEST_P(DriveFormatTest, DebianToolsAcceptTheFileSystem)
{
    const FormatCase &c = GetParam();
    const QString image = makeImage("drive.img", c.imageSectors);
    ASSERT_TRUE(partitionAndFormat(image, c.fatType, c.clusterBytes, c.label));

    const QByteArray mbr = readBytes(image, 0, 512);
    const uint32_t first = le32(mbr, 446 + 8);
    const uint32_t sectors = le32(mbr, 446 + 12);
    const QByteArray boot = readBytes(image, qint64(first) * 512, 512);
    // Read from the type name in the boot sector, at 64 + 18, because the automatic cases carry 0
    // as their type.
    const bool fat32 = boot.mid(82, 5) == "FAT32";
    EXPECT_EQ(uint8_t(mbr[446 + 4]), fat32 ? 0x0B : 0x06);
    EXPECT_EQ(boot.mid(3, 8), QByteArray("MSWIN4.1"));

    const Command dump = run("sfdisk", {"-d", image});
    // sfdisk pads the numbers to 12 places, so the expected text has to do the same.
    EXPECT_TRUE(dump.output.contains(
        QString("start=%1, size=%2, type=%3").arg(first, 12).arg(sectors, 12).arg(fat32 ? "b" : "6")))
        << dump.output.toStdString();

    // Read before mcopy adds a file and changes the free cluster count, as it is compared with an
    // empty file system at the end.
    const QByteArray fsInfo = readBytes(image, qint64(first + 1) * 512, 512);
    const QString part = extractPartition(image, first, sectors);
    const Command check = run("fsck.fat", {"-n", "-v", part});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // fsck.fat can print remarks and still exit with 0, so its text is searched as well.
    EXPECT_FALSE(check.output.contains("Warning")) << check.output.toStdString();
    EXPECT_FALSE(check.output.contains("differ")) << check.output.toStdString();

    // mtools takes the byte offset of the file system after "@@", so it works on the partition
    // inside the image: sector 256 gives 131072.
    const QString drive = QString("%1@@%2").arg(image).arg(uint64_t(first) * 512);
    QFile payload(folder.filePath("SHOW.TXT"));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write("show file");
    payload.close();
    const Command copy = run("mcopy", {"-i", drive, payload.fileName(), "::SHOW.TXT"});
    EXPECT_EQ(copy.exitCode, 0) << copy.output.toStdString();
    const Command list = run("mdir", {"-i", drive, "::"});
    EXPECT_EQ(list.exitCode, 0) << list.output.toStdString();
    EXPECT_TRUE(list.output.contains("SHOW     TXT")) << list.output.toStdString();
    // A label field has 11 characters, and spaces at its end do not show. "LONG LABEL TEXT" is cut
    // to "LONG LABEL ", listed as "LONG LABEL", and a label of 11 spaces counts as none.
    const QString visibleLabel = QString::fromStdString(c.label).left(11).trimmed();
    if (visibleLabel.isEmpty())
        EXPECT_TRUE(list.output.contains("has no label")) << list.output.toStdString();
    else
        EXPECT_TRUE(list.output.contains("Volume in drive : is " + visibleLabel)) << list.output.toStdString();
    // Extracted again, as the first copy was made before the file was added.
    const Command recheck = run("fsck.fat", {"-n", extractPartition(image, first, sectors)});
    EXPECT_EQ(recheck.exitCode, 0) << recheck.output.toStdString();

    // Exactly as large as the partition, so mkfs.fat formats the whole file and arrives at the
    // same number of sectors.
    const QString reference = makeImage("reference.img", sectors);
    // The cluster size (byte 13) and the reserved sectors (bytes 14 and 15) come from the tested
    // boot sector, while mkfs.fat works out the FAT size itself. Without -a it could align its
    // structures and end up with another layout.
    const Command make =
        run("mkfs.fat",
            {"-F", fat32 ? "32" : "16", "-s", QString::number(uint8_t(boot[13])), "-R", QString::number(le16(boot, 14)),
             "-f", "2", "-r", "512", "-a", "-h", "0", "-S", "512", "-g", "255/63", reference});
    ASSERT_EQ(make.exitCode, 0) << make.output.toStdString();
    const QByteArray expected = readBytes(reference, 0, 512);
    EXPECT_BYTES(boot.mid(11, 25), expected.mid(11, 25)); // BIOS parameter block
    if (fat32) {
        EXPECT_BYTES(boot.mid(36, 16), expected.mid(36, 16)); // FAT size, flags, root cluster, FS info
        // The FS information sector's signature and free cluster count (its next-free hint may differ).
        EXPECT_BYTES(fsInfo.mid(484, 8), readBytes(reference, 512 + 484, 8));
    }
}

// The sizes allow for the rounding to cylinders. The image near the limit has 540617 sectors, so
// its partition ends at cylinder 33 (530145) and has 529889 sectors. Without the additional 16065
// + 256 it would end at cylinder 32 and, with 513824 sectors, become FAT16.
INSTANTIATE_TEST_SUITE_P(Layouts, DriveFormatTest,
                         ::testing::Values(FormatCase{"Fat16Automatic", 204800 + 16065, 0, 0, "CORVANE"},
                                           FormatCase{"Fat32Automatic", 614400, 0, 0, ""},
                                           FormatCase{"Fat32NearTheClusterLimit", 524296 + 16065 + 256, 0, 0,
                                                      "NEAR LIMIT"},
                                           FormatCase{"Fat32Asked", 204800, 32, 0, "           "},
                                           FormatCase{"Fat16AskedWithClusterSize", 409600, 16, 8192, "LONG LABEL TEXT"},
                                           FormatCase{"Fat32WithClusterSize", 2097152, 0, 16384, "B"}),
                         [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// A loop device over an image file answers the kernel's size query (but not the geometry one).
TEST_F(DriveTest, FormatsALoopDevice)
{
    SKIP_UNLESS_ROOT("attach a loop device");
    const QString image = makeImage("loop.img", 409600);
    const Command attach = run("losetup", {"--find", "--show", image});
    // Even root may lack loop devices, in a container for example, so this skips the test instead
    // of failing it.
    if (attach.exitCode != 0)
        GTEST_SKIP() << "losetup cannot attach a loop device here: " << attach.output.toStdString();
    const QString loop = attach.output.trimmed();
    int descriptor = -1;
    uint32_t sectors = 0;
    uint8_t heads = 0;
    uint8_t sectorsPerTrack = 0;
    // Only stored here and checked after the detach: an ASSERT at this point would leave the test
    // with the loop device still attached.
    const bool opened =
        openDrive(loop.toStdString(), descriptor, sectors, heads, sectorsPerTrack, KernelSizeGeometry());
    bool formatted = false;
    if (opened) {
        PartitionLayout layout;
        layout.sizes[0] = 100;
        layout.types[0] = PartitionLayout::fat16Type;
        formatted = writePartitionTable(descriptor, sectors, heads, sectorsPerTrack, layout) &&
            formatFatPartition(descriptor, sectors, heads, sectorsPerTrack, 0, 0, 0, "LOOP", nullptr);
        closeDrive(descriptor);
    }
    const Command detach = run("losetup", {"--detach", loop});
    EXPECT_EQ(detach.exitCode, 0) << detach.output.toStdString();
    ASSERT_TRUE(opened);
    EXPECT_EQ(sectors, 409600u);
    EXPECT_TRUE(formatted);
    // Read from the image file, not the loop device, so this also shows that the writes reached
    // the file.
    const QByteArray mbr = readBytes(image, 0, 512);
    const Command check = run("fsck.fat", {"-n", extractPartition(image, le32(mbr, 454), le32(mbr, 458))});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
}

// A drive that fills up part of the way: an image on a tiny tmpfs of its own.
TEST_F(DriveTest, FormatStopsAtTheFirstFailedWrite)
{
    SKIP_UNLESS_ROOT("mount a small tmpfs");
    const QString mountPoint = folder.filePath("small");
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    // The partition table takes 63 sectors, 31.5 KiB, and fits into 192 KiB. The space therefore
    // runs out during the format, not before it.
    const Command mount = run("mount", {"-t", "tmpfs", "-o", "size=192k", "tmpfs", mountPoint});
    if (mount.exitCode != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << mount.output.toStdString();
    const QString image = mountPoint + "/full.img";
    {
        QFile file(image);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(qint64(400000) * 512)); // sparse: far more than the tmpfs holds
    }
    RecordedProgress progress;
    ::testing::internal::CaptureStderr();
    const bool formatted = partitionAndFormat(image, 0, 0, "", &progress.reporter);
    const std::string messages = ::testing::internal::GetCapturedStderr();
    // Unmounted before the result is checked, so that a failed check does not leave the tmpfs
    // mounted in the temporary folder.
    const Command unmount = run("umount", {mountPoint});
    EXPECT_EQ(unmount.exitCode, 0) << unmount.output.toStdString();
    EXPECT_FALSE(formatted);
    EXPECT_NE(messages.find("fwrite error No space left on device"), std::string::npos) << messages;
    // The stage was closed on the way out.
    EXPECT_EQ(progress.reporter.stageCount(), 0u);
    ASSERT_FALSE(progress.reports.empty());
    // Ending the stage reports the whole as done even after a failure, so only the return value
    // tells whether the format succeeded.
    EXPECT_EQ(progress.reports.back().first, progress.reports.back().second);
}

} // namespace
