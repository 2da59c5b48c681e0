/*
 * Holds the in-memory and the file-backed data interfaces to the same expectations, so that one
 * can stand in for another. Tables of small factories build the variants, and the shared tests
 * loop over them, comparing both the results and the exact log text. Where a case lists several
 * log texts, they are matched to the variants by array position, so the order of those tables
 * matters. The remaining tests cover what single variants do: several locations, start offsets,
 * open descriptors, long files and missing storage.
 */
#include "firmware/CFileRandomAccessDataInterface.h"
#include "firmware/CFileSequentialDataInterface.h"
#include "firmware/QByteArrayRandomAccessDataInterface.h"
#include "firmware/StdVectorRandomAccessDataInterface.h"
#include "firmware/StdVectorSequentialDataInterface.h"

#include "FirmwareTestSupport.h"

#include "testing/Files.h"
#include "testing/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dirent.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using namespace Firmware::ImageInfoV2;
using firmware_test::toQByteArray;
using firmware_test::vectorOf;
using testing_support::LogCapture;

// Ten bytes, each the digit of its own index, so a read from a wrong offset shows in the text.
// Expected lengths below count on the ten.
const std::string content = "0123456789";

// Gives each test a temporary folder of its own, deleted with the fixture. The members are public
// because the factories in the tables are lambdas outside the class.
class DataInterfaceTest : public ::testing::Test
{
public:
    std::string path(const char *name) const { return dir.filePath(name).toStdString(); }

    std::string fileWithContent(const char *name = "image.bin") const
    {
        const std::string file = path(name);
        // EXPECT and not ASSERT, since ASSERT needs a function returning void; the path is
        // returned even when the write failed.
        EXPECT_TRUE(testing_support::writeFileBytes(QString::fromStdString(file), QByteArray::fromStdString(content)));
        return file;
    }

    QByteArray fileBytes(const std::string &file) const
    {
        return testing_support::readFileBytes(QString::fromStdString(file));
    }

    QTemporaryDir dir;
};

// The three random-access variants, each reading `content` as location 0.
struct RandomReader
{
    const char *name;
    // Takes the fixture because the file variant has to put its content on disk first; the
    // in-memory variants ignore it.
    std::function<std::shared_ptr<AbstractRandomAccessDataInterface>(DataInterfaceTest &)> make;
};

// A read and its outcome: `expected` is the bytes read, or nullptr for a refusal; the log line
// of each variant (vector, byte array, file) in that order.
struct RandomReadCase
{
    const char *what;
    uint32_t length;
    uint64_t offset;
    uint8_t location;
    const char *expected;
    // An empty text demands that the read logs nothing.
    const char *logs[3];
};

// The range cases sit on the edge of the 10 bytes: length 0 at offset 10 is allowed, length 1
// there is not, and 4 bytes at 8 run two bytes over. The in-memory variants test the range
// beforehand and report offset and length, while the file variant reports what the read gave, 2 of
// 4 for that last case. With offset 0xFFFFFFFFFFFFFFFF and length 1, a 64-bit sum would wrap to 0
// and pass a test made by addition.
const RandomReadCase randomReadCases[] = {
    {"middle", 4, 2, 0, "2345", {"", "", ""}},
    {"whole", 10, 0, 0, "0123456789", {"", "", ""}},
    {"nothing at the end", 0, 10, 0, "", {"", "", ""}},
    {"one byte at the end",
     1,
     10,
     0,
     nullptr,
     {"StdVectorRandomAccessDataInterface::readInternal() - location 0, offset: 0xa + len: 0x1 out of bounds\n",
      "QByteArrayRandomAccessDataInterface::readInternal() - location 0, offset: 0xa + len: 0x1 out of bounds\n",
      "CFileRandomAccessDataInterface::readInternal() - fread() returned 0 expected 1\n"}},
    {"over the end",
     4,
     8,
     0,
     nullptr,
     {"StdVectorRandomAccessDataInterface::readInternal() - location 0, offset: 0x8 + len: 0x4 out of bounds\n",
      "QByteArrayRandomAccessDataInterface::readInternal() - location 0, offset: 0x8 + len: 0x4 out of bounds\n",
      "CFileRandomAccessDataInterface::readInternal() - fread() returned 2 expected 4\n"}},
    {"an offset that would wrap",
     1,
     0xFFFFFFFFFFFFFFFFull,
     0,
     nullptr,
     {"StdVectorRandomAccessDataInterface::readInternal() - location 0, offset: 0xffffffffffffffff + len: 0x1 out of "
      "bounds\n",
      "QByteArrayRandomAccessDataInterface::readInternal() - location 0, offset: 0xffffffffffffffff + len: 0x1 out of "
      "bounds\n",
      "CFileRandomAccessDataInterface::readInternal() - failed to seek to offset 0xffffffffffffffff\n"}},
    {"another location",
     1,
     0,
     1,
     nullptr,
     {"StdVectorRandomAccessDataInterface::readInternal() - location 1 not supported\n",
      "QByteArrayRandomAccessDataInterface::readInternal() - location 1 not supported\n",
      "CFileRandomAccessDataInterface::readInternal() - file not found for location 1\n"}},
};

// RandomAccessReads picks the log text by index into this table, so a new or moved row needs the
// same change in RandomReadCase::logs.
const RandomReader randomReaders[] = {
    {"vector",
     [](DataInterfaceTest &) {
         return std::make_shared<StdVectorRandomAccessDataInterface>(
             std::make_shared<const ByteVector>(vectorOf(content)));
     }},
    {"byte array",
     [](DataInterfaceTest &) {
         return std::make_shared<QByteArrayRandomAccessDataInterface>(QByteArray::fromStdString(content));
     }},
    {"file",
     [](DataInterfaceTest &test) {
         return std::make_shared<CFileRandomAccessDataInterface>(test.fileWithContent(), Mode::Read);
     }},
};

TEST_F(DataInterfaceTest, RandomAccessReads)
{
    for (size_t variant = 0; variant < std::size(randomReaders); ++variant) {
        for (const RandomReadCase &c : randomReadCases) {
            SCOPED_TRACE(std::string(randomReaders[variant].name) + ": " + c.what);
            // A fresh reader for each case, so that a refusal cannot affect the next one.
            auto reader = randomReaders[variant].make(*this);
            ASSERT_TRUE(reader->init());
            // Filled with 0xEE, which the content does not hold, so bytes reported as read but
            // never copied fail the comparison.
            ByteVector buffer(c.length, 0xEE);
            LogCapture log;
            const bool ok = reader->read(buffer.data(), c.length, c.offset, c.location);
            EXPECT_EQ(ok, c.expected != nullptr);
            if (ok) {
                EXPECT_EQ(std::string(buffer.begin(), buffer.end()), c.expected);
            }
            EXPECT_EQ(log.text(), c.logs[variant]);
            EXPECT_TRUE(reader->finish());
        }
    }
}

// The public read and write check the mode before they pass the call on, so the expected log line
// names the base class and is the same for the variants.
TEST_F(DataInterfaceTest, FrontDoorsRefuseTheWrongDirection)
{
    for (const RandomReader &variant : randomReaders) {
        SCOPED_TRACE(variant.name);
        auto reader = variant.make(*this);
        ASSERT_TRUE(reader->init());
        EXPECT_EQ(reader->mode(), Mode::Read);
        LogCapture log;
        EXPECT_FALSE(reader->write(reinterpret_cast<const uint8_t *>("x"), 1, 0, 0));
        EXPECT_EQ(log.text(), "AbstractRandomAccessDataInterface::write() - In Read mode\n");
    }

    // Before any storage is touched: the writers are not even initialised.
    std::shared_ptr<AbstractRandomAccessDataInterface> writers[] = {
        std::make_shared<StdVectorRandomAccessDataInterface>(),
        std::make_shared<CFileRandomAccessDataInterface>(path("out.bin"), Mode::Write),
    };
    for (auto &writer : writers) {
        uint8_t byte = 0;
        LogCapture log;
        EXPECT_FALSE(writer->read(&byte, 1, 0, 0));
        EXPECT_EQ(log.text(), "AbstractRandomAccessDataInterface::read() - In Write mode\n");
    }

    // The byte array's own write refuses without a line.
    class Probe : public QByteArrayRandomAccessDataInterface
    {
    public:
        using QByteArrayRandomAccessDataInterface::QByteArrayRandomAccessDataInterface;
        using QByteArrayRandomAccessDataInterface::writeInternal;
    } probe(QByteArray("abc"));
    // The probe makes writeInternal public, so this call goes past the mode check that stopped the
    // writes above.
    LogCapture log;
    EXPECT_FALSE(probe.writeInternal(reinterpret_cast<const uint8_t *>("x"), 1, 0, 0));
    EXPECT_EQ(log.text(), "");
}

// The two random-access writers: the bytes written to a location, after finish.
struct RandomWriter
{
    const char *name;
    std::function<std::shared_ptr<AbstractRandomAccessDataInterface>(DataInterfaceTest &)> make;
    // The vector variant takes its bytes from the interface itself, the file variant reads them
    // back by path, hence both parameters.
    std::function<QByteArray(DataInterfaceTest &, AbstractRandomAccessDataInterface &)> written;
};

const RandomWriter randomWriters[] = {
    {"vector", [](DataInterfaceTest &) { return std::make_shared<StdVectorRandomAccessDataInterface>(); },
     [](DataInterfaceTest &, AbstractRandomAccessDataInterface &writer) {
         return toQByteArray(*static_cast<StdVectorRandomAccessDataInterface &>(writer).getWriteData(0));
     }},
    {"file",
     [](DataInterfaceTest &test) {
         return std::make_shared<CFileRandomAccessDataInterface>(test.path("out.bin"), Mode::Write);
     },
     [](DataInterfaceTest &test, AbstractRandomAccessDataInterface &) { return test.fileBytes(test.path("out.bin")); }},
};

// The first write puts 4 bytes at 10, which makes 14 bytes; the second puts 2 bytes at 2, inside
// the zeros already there. The result is two zeros, "ab", six zeros and "WXYZ".
TEST_F(DataInterfaceTest, RandomAccessWritesGrowWithZeroBytes)
{
    for (const RandomWriter &variant : randomWriters) {
        SCOPED_TRACE(variant.name);
        auto writer = variant.make(*this);
        ASSERT_TRUE(writer->init());
        ASSERT_TRUE(writer->write(reinterpret_cast<const uint8_t *>("WXYZ"), 4, 10, 0));
        // Later writes may land before earlier ones.
        ASSERT_TRUE(writer->write(reinterpret_cast<const uint8_t *>("ab"), 2, 2, 0));
        // A null pointer with length 0 must be accepted and must change nothing.
        ASSERT_TRUE(writer->write(nullptr, 0, 3, 0));
        ASSERT_TRUE(writer->finish());
        QByteArray expected(14, '\0');
        expected.replace(10, 4, "WXYZ");
        expected.replace(2, 2, "ab");
        EXPECT_BYTES(variant.written(*this, *writer), expected);

        // init starts the output again.
        ASSERT_TRUE(writer->init());
        ASSERT_TRUE(writer->write(reinterpret_cast<const uint8_t *>("q"), 1, 0, 0));
        ASSERT_TRUE(writer->finish());
        // One byte and not 14: anything left from the first round would make the output longer.
        EXPECT_BYTES(variant.written(*this, *writer), QByteArray("q"));
    }
}

// The writers are in Write mode, so the base class lets the call through and the refusal has to
// come from the variant. The huge offset is stopped in the vector before any resize and in the
// file when seeking, hence the different texts.
TEST_F(DataInterfaceTest, RandomAccessWriterRefusals)
{
    struct Case
    {
        const char *what;
        uint64_t offset;
        uint8_t location;
        const char *logs[2]; // vector, file
    };
    const Case cases[] = {
        {"another location",
         0,
         1,
         {"StdVectorRandomAccessDataInterface::writeInternal() - location 1 not supported\n",
          "CFileRandomAccessDataInterface::writeInternal() - file not found for location 1\n"}},
        {"an end beyond what storage holds",
         0xFFFFFFFFFFFFFFFFull,
         0,
         {"StdVectorRandomAccessDataInterface::writeInternal() - location 0, offset: 0xffffffffffffffff + len: 0x1 out "
          "of bounds\n",
          "CFileRandomAccessDataInterface::writeInternal() - fseek failed for offset 0xFFFFFFFFFFFFFFFF\n"}},
    };
    // The index also selects the log text, so the order of randomWriters and of Case::logs must
    // agree.
    for (size_t variant = 0; variant < std::size(randomWriters); ++variant) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(randomWriters[variant].name) + ": " + c.what);
            auto writer = randomWriters[variant].make(*this);
            ASSERT_TRUE(writer->init());
            LogCapture log;
            EXPECT_FALSE(writer->write(reinterpret_cast<const uint8_t *>("x"), 1, c.offset, c.location));
            EXPECT_EQ(log.text(), c.logs[variant]);
        }
    }
}

// Locations need not be adjacent: 0 and 2 exist, while asking for 1 gives nullptr and a log line,
// not a new vector.
TEST_F(DataInterfaceTest, VectorWriterLocations)
{
    StdVectorRandomAccessDataInterface writer(std::set<uint8_t>{0, 2});
    ASSERT_TRUE(writer.init());
    ASSERT_TRUE(writer.write(reinterpret_cast<const uint8_t *>("zero"), 4, 0, 0));
    // Starts at offset 1, so byte 0 of location 2 stays zero and the vector ends up with 4 bytes.
    ASSERT_TRUE(writer.write(reinterpret_cast<const uint8_t *>("two"), 3, 1, 2));
    auto zero = writer.getWriteData(0);
    auto two = writer.getWriteData(2);
    LogCapture log;
    EXPECT_EQ(writer.getWriteData(1), nullptr);
    EXPECT_EQ(log.text(), "StdVectorRandomAccessDataInterface::getWriteData() - location 1 not supported\n");

    // The vectors outlive the interface once handed out.
    auto owner = std::make_unique<StdVectorRandomAccessDataInterface>();
    ASSERT_TRUE(owner->init());
    ASSERT_TRUE(owner->write(reinterpret_cast<const uint8_t *>("kept"), 4, 0, 0));
    auto kept = owner->getWriteData(0);
    owner.reset();
    EXPECT_BYTES(toQByteArray(*kept), QByteArray("kept"));
    EXPECT_BYTES(toQByteArray(*zero), QByteArray("zero"));
    // The length is given because the text starts with a zero byte, where a length taken from the
    // C string would stop.
    EXPECT_BYTES(toQByteArray(*two), QByteArray("\0two", 4));

    // A reader without a vector.
    StdVectorRandomAccessDataInterface empty(std::shared_ptr<const ByteVector>{});
    uint8_t byte = 0;
    log.clear();
    // Length 0 does not get round the null test: the vector pointer is checked before the range.
    EXPECT_FALSE(empty.read(&byte, 0, 0, 0));
    EXPECT_EQ(log.text(), "StdVectorRandomAccessDataInterface::init() - nullptr??\n");
}

// Implicitly shared arrays part when one of them changes, so clear() empties the test's array and
// leaves the reader's bytes alone. The read also has to work without init.
TEST_F(DataInterfaceTest, ByteArrayReaderSharesTheArray)
{
    QByteArray data("shared");
    QByteArrayRandomAccessDataInterface reader(data);
    data.clear();
    uint8_t out[6] = {};
    ASSERT_TRUE(reader.read(out, 6, 0, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 6), "shared");
}

// A start offset belongs to one location: with 0x100 set for location 0, a read at 0 there gives
// the file's bytes from 0x100, while location 3 still reads from its first byte. Reads are refused
// before init and again after finish, as the files are open only in between.
TEST_F(DataInterfaceTest, FileLocationsAndStartOffsets)
{
    QByteArray image(0x110, '\0');
    image.replace(0x100, 4, "HEAD");
    ASSERT_TRUE(testing_support::writeFileBytes(dir.filePath("zero.bin"), image));
    ASSERT_TRUE(testing_support::writeFileBytes(dir.filePath("three.bin"), "three"));
    CFileRandomAccessDataInterface reader({{0, path("zero.bin")}, {3, path("three.bin")}}, Mode::Read);

    uint8_t out[5] = {};
    LogCapture log;
    EXPECT_FALSE(reader.read(out, 1, 0, 0));
    EXPECT_EQ(log.text(), "CFileRandomAccessDataInterface::readInternal() - file not opened for location 0\n");

    ASSERT_TRUE(reader.init());
    EXPECT_TRUE(reader.setStartOffset(0x100, 0));
    ASSERT_TRUE(reader.read(out, 4, 0, 0));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 4), "HEAD") << "offset 0 is served from the start offset";
    ASSERT_TRUE(reader.read(out, 5, 0, 3));
    EXPECT_EQ(std::string(reinterpret_cast<char *>(out), 5), "three");

    log.clear();
    EXPECT_FALSE(reader.setStartOffset(1, 4));
    EXPECT_EQ(log.text(), "CFileRandomAccessDataInterface::setStartOffset() - file not found for location 4\n");

    // The start offset and the offset together must stay within 32 bits; nothing wraps.
    EXPECT_TRUE(reader.setStartOffset(0xFFFFFFF0u, 0));
    log.clear();
    // 0xFFFFFFF0 + 0x20 is 0x100000010; cut to 32 bits it would be 0x10, inside the 0x110-byte
    // file, and the read would succeed with wrong bytes. The log names the offset asked for,
    // without the start offset.
    EXPECT_FALSE(reader.read(out, 1, 0x20, 0));
    EXPECT_EQ(log.text(), "CFileRandomAccessDataInterface::readInternal() - failed to seek to offset 0x20\n");
    EXPECT_TRUE(reader.finish());

    log.clear();
    EXPECT_FALSE(reader.read(out, 1, 0, 3));
    EXPECT_EQ(log.text(), "CFileRandomAccessDataInterface::readInternal() - file not opened for location 3\n");
}

// Counts the entries of /proc/self/fd, one per open descriptor. The number includes ".", ".." and
// the descriptor of the listing itself, so only the comparison of two calls has a meaning.
int openDescriptors()
{
    int count = 0;
    if (DIR *fds = opendir("/proc/self/fd")) {
        while (readdir(fds))
            ++count;
        closedir(fds);
    }
    return count;
}

// The missing file has the highest location, so a walk through the map in key order opens two
// files before it fails. Their descriptors must be closed again, which the equal counts show.
TEST_F(DataInterfaceTest, FailedFileInitLeavesNothingOpen)
{
    fileWithContent("a.bin");
    fileWithContent("b.bin");
    CFileRandomAccessDataInterface reader({{0, path("a.bin")}, {1, path("b.bin")}, {2, path("missing.bin")}},
                                          Mode::Read);
    const int before = openDescriptors();
    LogCapture log;
    EXPECT_FALSE(reader.init());
    EXPECT_EQ(log.text(),
              "CFileRandomAccessDataInterface::init() - failed to open " + path("missing.bin") + " for reading\n");
    EXPECT_EQ(openDescriptors(), before);

    CFileRandomAccessDataInterface writer(path("no/such/folder.bin"), Mode::Write);
    log.clear();
    EXPECT_FALSE(writer.init());
    EXPECT_EQ(log.text(),
              "CFileRandomAccessDataInterface::init() - failed to open " + path("no/such/folder.bin") +
                  " for writing\n");

    // This file exists, so the refusal is due to the mode alone.
    CFileRandomAccessDataInterface both(path("a.bin"), Mode::ReadWrite);
    log.clear();
    EXPECT_FALSE(both.init());
    EXPECT_EQ(log.text(), "CFileRandomAccessDataInterface::init() - ReadWrite not supported\n");

    CFileRandomAccessDataInterface none(std::map<uint8_t, std::string>{}, Mode::Read);
    EXPECT_TRUE(none.init()) << "no locations";
}

// The two sequential variants.
struct SequentialVariant
{
    const char *name;
    // The vector variant reads the vector in place, so the caller has to keep it alive as long as
    // the reader is used.
    std::function<std::shared_ptr<AbstractSequentialDataInterface>(DataInterfaceTest &, const ByteVector *)> reader;
    std::function<std::shared_ptr<AbstractSequentialDataInterface>(DataInterfaceTest &)> writer;
    std::function<QByteArray(DataInterfaceTest &, AbstractSequentialDataInterface &)> written;
    // The refusal texts are kept per variant because the sequential interfaces log them under
    // their own names, unlike the random-access ones.
    const char *readInWriteMode;
    const char *writeInReadMode;
};

const SequentialVariant sequentialVariants[] = {
    {"vector",
     [](DataInterfaceTest &, const ByteVector *data) {
         return std::make_shared<StdVectorSequentialDataInterface>(data);
     },
     [](DataInterfaceTest &) { return std::make_shared<StdVectorSequentialDataInterface>(); },
     [](DataInterfaceTest &, AbstractSequentialDataInterface &writer) {
         return toQByteArray(*static_cast<StdVectorSequentialDataInterface &>(writer).getWriteData());
     },
     "StdVectorSequentialDataInterface::read() - In ::Write mode\n",
     "StdVectorSequentialDataInterface::write() - In Read mode\n"},
    {"file",
     [](DataInterfaceTest &test, const ByteVector *data) {
         EXPECT_TRUE(testing_support::writeFileBytes(test.dir.filePath("seq.bin"), toQByteArray(*data)));
         return std::make_shared<CFileSequentialDataInterface>(test.path("seq.bin"), Mode::Read);
     },
     [](DataInterfaceTest &test) {
         return std::make_shared<CFileSequentialDataInterface>(test.path("seq-out.bin"), Mode::Write);
     },
     [](DataInterfaceTest &test, AbstractSequentialDataInterface &) {
         return test.fileBytes(test.path("seq-out.bin"));
     },
     "CFileSequentialDataInterface::read() - In Write mode\n",
     "CFileSequentialDataInterface::write() - In Read mode\n"},
};

TEST_F(DataInterfaceTest, SequentialReads)
{
    const ByteVector data = vectorOf(content);
    for (const SequentialVariant &variant : sequentialVariants) {
        SCOPED_TRACE(variant.name);
        auto reader = variant.reader(*this, &data);
        ASSERT_TRUE(reader->init());
        EXPECT_EQ(reader->size(), 10u);
        ByteVector out(5);
        ASSERT_TRUE(reader->read(out));
        EXPECT_EQ(std::string(out.begin(), out.end()), "01234");
        // Sized again before each read, since the size is the request and a read leaves it at the
        // count received.
        out.assign(8, 0);
        ASSERT_TRUE(reader->read(out)) << "8 bytes asked, 5 left";
        EXPECT_EQ(std::string(out.begin(), out.end()), "56789");
        out.assign(8, 0);
        // At the end of the data a read succeeds with nothing, so a reading loop must stop on an
        // empty vector and not wait for false.
        ASSERT_TRUE(reader->read(out));
        EXPECT_TRUE(out.empty()) << "the end of the stream";
        // The size is that of the whole stream, not of what is left to read.
        EXPECT_EQ(reader->size(), 10u);

        // init starts again from the first byte.
        ASSERT_TRUE(reader->init());
        out.assign(3, 0);
        ASSERT_TRUE(reader->read(out));
        EXPECT_EQ(std::string(out.begin(), out.end()), "012");

        LogCapture log;
        EXPECT_FALSE(reader->write(data.data(), 1));
        EXPECT_EQ(log.text(), variant.writeInReadMode);
        EXPECT_TRUE(reader->finish());
    }
}

// Writes append in call order, and the empty one between them must change nothing: 3 + 0 + 2 bytes
// give 5. size() has to be right before finish, while the stored bytes are compared after it.
TEST_F(DataInterfaceTest, SequentialWrites)
{
    for (const SequentialVariant &variant : sequentialVariants) {
        SCOPED_TRACE(variant.name);
        auto writer = variant.writer(*this);
        ASSERT_TRUE(writer->init());
        ASSERT_TRUE(writer->write(reinterpret_cast<const uint8_t *>("abc"), 3));
        ASSERT_TRUE(writer->write(nullptr, 0));
        ASSERT_TRUE(writer->write(reinterpret_cast<const uint8_t *>("de"), 2));
        EXPECT_EQ(writer->size(), 5u);
        ByteVector out(4);
        LogCapture log;
        EXPECT_FALSE(writer->read(out));
        EXPECT_EQ(log.text(), variant.readInWriteMode);
        ASSERT_TRUE(writer->finish());
        EXPECT_BYTES(variant.written(*this, *writer), QByteArray("abcde"));

        ASSERT_TRUE(writer->init());
        EXPECT_EQ(writer->size(), 0u) << "init empties the output";
        ASSERT_TRUE(writer->finish());
    }
}

// A file over 4 GiB (sparse, so that it takes no disk space) gives its whole length.
TEST_F(DataInterfaceTest, FileLengthsOver32BitsAreKept)
{
    // A length cut to 32 bits would come out as 5.
    const qint64 length = (qint64(1) << 32) + 5;
    {
        QFile file(QString::fromStdString(path("large.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sets the length without writing data; where the file system refuses it, the test is
        // skipped and does not fail.
        if (!file.resize(length))
            GTEST_SKIP() << "the file system holds no 4 GiB file";
    }
    CFileSequentialDataInterface reader(path("large.bin"), Mode::Read);
    ASSERT_TRUE(reader.init());
    EXPECT_EQ(reader.size(), uint64_t(length));
    ByteVector out(3);
    ASSERT_TRUE(reader.read(out));
    // Had this call left the position at the end of the file, the next read would come back empty
    // and not with 3 zero bytes.
    EXPECT_EQ(reader.size(), uint64_t(length));
    ASSERT_TRUE(reader.read(out));
    EXPECT_EQ(out, ByteVector(3, 0)) << "size() leaves the read position";
    EXPECT_TRUE(reader.finish());
}

// Calls made without init, or after a failed one, must end in a plain refusal: false, 0 or
// nullptr. finish() alone succeeds, having nothing to close.
TEST_F(DataInterfaceTest, SequentialRefusals)
{
    StdVectorSequentialDataInterface noData(nullptr);
    LogCapture log;
    EXPECT_FALSE(noData.init());
    EXPECT_EQ(log.text(), "StdVectorSequentialDataInterface::init() ::Read but readData is nullptr\n");
    ByteVector out(4);
    EXPECT_FALSE(noData.read(out)) << "and reading without init does not crash";
    EXPECT_EQ(noData.size(), 0u);
    EXPECT_EQ(noData.getWriteData(), nullptr);

    CFileSequentialDataInterface missing(path("missing.bin"), Mode::Read);
    log.clear();
    EXPECT_EQ(missing.size(), 0u) << "no file open";
    EXPECT_FALSE(missing.read(out));
    EXPECT_EQ(log.text(), "CFileSequentialDataInterface::read() - File not open\n");
    log.clear();
    // The interface is in Read mode, yet the log names the unopened file and not the mode, so
    // write() has to test for the open file first.
    EXPECT_FALSE(missing.write(out.data(), 1));
    EXPECT_EQ(log.text(), "CFileSequentialDataInterface::write() - File not opened\n");
    log.clear();
    EXPECT_FALSE(missing.init());
    EXPECT_EQ(log.text(),
              "CFileSequentialDataInterface::init() - Failed to open file " + path("missing.bin") + " for reading\n");
    EXPECT_TRUE(missing.finish()) << "nothing open";

    CFileSequentialDataInterface unwritable(path("no/such/folder.bin"), Mode::Write);
    log.clear();
    EXPECT_FALSE(unwritable.init());
    EXPECT_EQ(log.text(),
              "CFileSequentialDataInterface::init() - Failed to open file " + path("no/such/folder.bin") +
                  " for writing\n");
}

} // namespace
