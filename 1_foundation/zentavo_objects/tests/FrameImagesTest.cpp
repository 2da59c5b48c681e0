/*
 * Checks the compression and storage of frame images and the versioned records that describe them.
 * Compressed bytes are compared against plain zlib calls, so the code under test is not its own
 * witness, and damaged or oversized input has to be refused or leave an empty frame. For the
 * metadata, oldMetadata writes a record in the layout of a chosen version, readObject loads it and
 * describe turns the result into a line to compare. The last test builds a project folder on disk
 * to see which image files an old record may open.
 */
#include "ObjectTestSupport.h"

#include "zentavo_objects/FrameImageData.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/ValueStreams.h"

#include "vortan_core/Log.h"

#include "archive/ObjectElement.h"

#include "testing/Bytes.h"
#include "testing/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using object_test::BytesInStream;
using object_test::cloneOf;
using object_test::readObject;
using object_test::roundTrip;
using object_test::streamOf;
using testing_support::LogCapture;

// Inflates with zlib directly, not through the code under test.
QByteArray inflateIndependently(const QByteArray &compressed, int originalSize)
{
    QByteArray out(originalSize, '\0');
    // Goes in as the room available and comes back as the bytes written, which the truncate below
    // relies on.
    uLongf length = uLongf(originalSize);
    const int result = uncompress(reinterpret_cast<Bytef *>(out.data()), &length,
                                  reinterpret_cast<const Bytef *>(compressed.constData()), uLong(compressed.size()));
    EXPECT_EQ(result, Z_OK);
    out.truncate(int(length));
    return out;
}

QByteArray deflateIndependently(const QByteArray &bytes)
{
    // compressBound gives the worst case for this input, so compress cannot run out of room; the
    // surplus is cut off afterwards.
    uLongf length = compressBound(uLong(bytes.size()));
    QByteArray out(int(length), '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef *>(out.data()), &length,
                       reinterpret_cast<const Bytef *>(bytes.constData()), uLong(bytes.size())),
              Z_OK);
    out.truncate(int(length));
    return out;
}

// The image bytes of a frame: a real picture's pixels.
QByteArray pictureBytes()
{
    // 64 x 32 pixels of 4 bytes make 8192 bytes, a size that later tests rely on. The smooth
    // gradients keep it compressible.
    QImage image(64, 32, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 8, (x ^ y) & 0xFF));
    // QByteArray copies the pixels here, so they outlive the local image.
    return QByteArray(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
}

TEST(FrameImageDataTest, CompressesWithZlib)
{
    const QByteArray picture = pictureBytes();
    const std::optional<QByteArray> compressed = compressFrameImage(picture);
    ASSERT_TRUE(compressed);
    EXPECT_LT(compressed->size(), picture.size());
    EXPECT_EQ(inflateIndependently(*compressed, picture.size()), picture);
    EXPECT_EQ(decompressFrameImage(picture.size(), *compressed), picture);
    // A stream made by zlib's own compress must be accepted as well, not just the output of
    // compressFrameImage.
    EXPECT_EQ(decompressFrameImage(picture.size(), deflateIndependently(picture)), picture);
    // An empty input compresses too (a zlib stream of nothing).
    const std::optional<QByteArray> empty = compressFrameImage(QByteArray());
    ASSERT_TRUE(empty);
    EXPECT_EQ(inflateIndependently(*empty, 0), QByteArray());
    // The result is an empty array, not the missing value that stands for a refusal.
    EXPECT_EQ(decompressFrameImage(0, *empty), QByteArray(""));

    // Bytes that do not compress (a PNG's or JPEG's) are kept in stored blocks: the zlib header,
    // then blocks of type 00 holding the bytes as they are, so that any inflater reads them.
    QByteArray noise(40000, Qt::Uninitialized);
    // A fixed seed makes the noise the same on every run. The multiplication wraps at 32 bits, and
    // the top byte is taken because the low bits of such a generator repeat quickly.
    quint32 state = 12345;
    for (char &byte : noise) {
        state = state * 1664525u + 1013904223u;
        byte = char(state >> 24);
    }
    const std::optional<QByteArray> stored = compressFrameImage(noise);
    ASSERT_TRUE(stored);
    // 2 + 5 + 40000 + 4 = 40011. A stored block holds up to 65535 bytes, so 40000 fit into one.
    EXPECT_EQ(stored->size(), noise.size() + 11) << "the zlib header, one block's 5 header bytes, the bytes, Adler-32";
    // Byte 2 is the first after the zlib header. Its bit 0 marks the last block and bits 1 and 2
    // give the type, which the mask 0x06 picks out.
    EXPECT_EQ(quint8(stored->at(2)) & 0x06, 0) << "the first block is a stored one";
    // Offset 7 is the 2-byte zlib header, the block's type byte and two 2-byte length fields.
    EXPECT_EQ(stored->mid(7, 100), noise.left(100)) << "after the header and the block's length fields";
    EXPECT_EQ(inflateIndependently(*stored, noise.size()), noise);
    EXPECT_EQ(decompressFrameImage(noise.size(), *stored), noise);
}

TEST(FrameImageDataTest, DecompressRefusesWhatDoesNotMatch)
{
    const QByteArray picture = pictureBytes();
    const QByteArray compressed = *compressFrameImage(picture);
    QByteArray corrupt = compressed;
    // Flips bits in the middle but keeps the length, so only inflating can reveal the damage.
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
    const struct
    {
        // Named in the failure message, since the loop below reports the same line for all of the
        // cases.
        const char *what;
        // The stated size has to match exactly, so one byte more and one byte less are both tried.
        // It is 64 bits wide because some cases go past what an int holds or below zero.
        qint64 size;
        // Cutting 3 bytes off the end hits only the 4-byte Adler-32 checksum, so complete pixels
        // with a broken checksum still count as damaged. The text case states its true length of
        // 10, which leaves the missing zlib header as the reason to refuse it.
        QByteArray bytes;
    } cases[] = {
        {"shorter than stated", picture.size() + 1, compressed},
        {"longer than stated", picture.size() - 1, compressed},
        {"truncated", picture.size(), compressed.left(compressed.size() - 3)},
        {"corrupt", picture.size(), corrupt},
        {"not zlib", 10, QByteArray("plain text")},
        {"negative size", -1, compressed},
        // Sizes beyond what the bytes can inflate to are refused before anything is allocated.
        {"beyond the deflate ratio", qint64(compressed.size()) * 1032 + 65, compressed},
        {"beyond the largest frame", MaxFrameImageBytes + 1, QByteArray(2 * 1024 * 1024, 'x')},
        {"huge from nothing", 0x7FFFFFFF, QByteArray()},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(decompressFrameImage(c.size, c.bytes)) << c.what;
}

TEST(FrameImageDataTest, StreamsAndClones)
{
    FrameImageData frame;
    const QByteArray picture = pictureBytes();
    frame.compressedImageData = *compressFrameImage(picture);
    // Has to be the size before compression, as it is the length the bytes must inflate to.
    frame.originalSize = picture.size();
    const QByteArray written = streamOf([&](OutStream &out) { frame.write(out); });
    // int32 size, then the QByteArray (uint32 length and the bytes).
    EXPECT_BYTES(written.left(4), testing_support::bytes({0x00, 0x00, 0x20, 0x00}));
    // Skips 4 bytes of size and 4 bytes of array length. The size checked above is 0x2000 = 8192,
    // the whole picture.
    EXPECT_EQ(inflateIndependently(written.mid(8), picture.size()), picture);

    // The same bytes are read under all three versions, because this record's layout does not
    // depend on the version.
    for (const uint16_t version : {uint16_t(1), uint16_t(403), ProjectStreamVersion}) {
        const std::unique_ptr<FrameImageData> read = readObject<FrameImageData>(written, version);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->originalSize, picture.size());
        EXPECT_EQ(read->uncompressedImage(), picture);
    }
    const std::unique_ptr<FrameImageData> copy = cloneOf(frame);
    // Compares the addresses, not the contents: a clone shares the implicitly shared buffer
    // instead of copying the image. constData is needed, as data() on a non-const array would
    // detach it.
    EXPECT_EQ(copy->compressedImageData.constData(), frame.compressedImageData.constData()) << "not shared";
    EXPECT_EQ(copy->uncompressedImage(), picture);
}

TEST(FrameImageDataTest, AFrameWithoutBytesIsSavedAsAnEmptyImage)
{
    // Has to exist before the write, whose warning it collects.
    LogCapture log;
    const FrameImageData empty;
    const QByteArray written = streamOf([&](OutStream &out) { empty.write(out); });
    EXPECT_NE(log.text().find("has no image bytes"), std::string::npos) << log.text();
    const std::unique_ptr<FrameImageData> read = readObject<FrameImageData>(written, ProjectStreamVersion);
    ASSERT_TRUE(read);
    // What was written is a readable record of size 0, so an unfilled frame does not spoil the
    // stream.
    EXPECT_EQ(read->originalSize, 0);
    EXPECT_EQ(read->uncompressedImage(), QByteArray(""));
}

// One damaged frame in a project stream is left empty; the objects after it still load.
TEST(FrameImageDataTest, ADamagedFrameInAProjectStreamIsSkipped)
{
    // readObjectElement has to create objects from the types named in the stream, so they are
    // registered first.
    ZentavoObjects::registerTypes();
    const QByteArray picture = pictureBytes();
    std::vector<std::unique_ptr<FrameImageData>> frames;
    for (int i = 0; i < 3; ++i) {
        auto frame = std::make_unique<FrameImageData>();
        // Lengths of 8192, 8191 and 8190 make the three compressed arrays differ. The search below
        // then finds the middle frame and not the first, and a frame read out of order would be
        // noticed.
        const QByteArray bytes = picture.left(picture.size() - i);
        frame->compressedImageData = *compressFrameImage(bytes);
        frame->originalSize = bytes.size();
        frames.push_back(std::move(frame));
    }
    QByteArray stream = streamOf([&](OutStream &out) {
        for (const auto &frame : frames)
            Archive::writeObjectElement(out, frame.get());
    });
    // Damage the middle frame's compressed bytes (same length, so the stream stays in step).
    const int middle = stream.indexOf(frames[1]->compressedImageData);
    // indexOf returns -1 when nothing matches, and the damage would then land on the wrong bytes.
    ASSERT_GT(middle, 0);
    // Bytes 10 to 19 lie past the 2-byte zlib header, inside the compressed data, and the length
    // field before the array stays intact.
    for (int i = 10; i < 20; ++i)
        stream[middle + i] = char(stream[middle + i] ^ 0xA5);

    LogCapture log;
    BytesInStream in(stream, ProjectStreamVersion);
    std::vector<std::unique_ptr<Archive::ObjectBase>> read;
    for (int i = 0; i < 3; ++i)
        read.push_back(Archive::readObjectElement(in.stream()));
    // The damaged frame was consumed to its end; otherwise the third object would have been read
    // from the wrong place.
    EXPECT_EQ(in.stream().bytesLeft(), 0u);
    // Null for an object of another type, which the assertion below catches before the pointers
    // are used.
    const auto frame = [&](int i) { return dynamic_cast<FrameImageData *>(read[size_t(i)].get()); };
    ASSERT_TRUE(frame(0) && frame(1) && frame(2));
    EXPECT_EQ(frame(0)->uncompressedImage(), picture);
    // Size and bytes are both reset, so the frame does not claim 8191 bytes that it cannot
    // deliver.
    EXPECT_EQ(frame(1)->originalSize, 0);
    EXPECT_TRUE(frame(1)->compressedImageData.isNull());
    EXPECT_EQ(frame(2)->uncompressedImage(), picture.left(picture.size() - 2));
    EXPECT_NE(log.text().find("do not inflate"), std::string::npos) << log.text();

    // A stored size far beyond the bytes is refused without allocating it.
    const QByteArray huge = streamOf([](OutStream &out) { out << qint32(0x7FFFFFF0) << QByteArray("abc"); });
    // By deflate's limit of roughly 1032 to 1, three bytes could inflate to about 3 KB, far from
    // the two billion stated.
    const std::unique_ptr<FrameImageData> hugeRead = readObject<FrameImageData>(huge, ProjectStreamVersion);
    ASSERT_TRUE(hugeRead);
    EXPECT_EQ(hugeRead->originalSize, 0);
}

std::string describe(const FrameImageMetadata &m)
{
    // Shows the thumbnail and legacy bytes by length only and the gamuts by number. A null
    // thumbnail prints as null and absent legacy data as a dash, so both stay distinct from an
    // empty array, which prints 0.
    return QStringLiteral("'%1' thumb %2 size %3x%4 flag %5 high %6 targets %7 format %8 %9")
               .arg(frameDisplayName(m.name))
               .arg(m.imageFormat.isNull() ? QStringLiteral("null") : QString::number(m.imageFormat.size()))
               .arg(m.imageSize.width())
               .arg(m.imageSize.height())
               .arg(m.imageFlag)
               .arg(m.highBitDepth)
               .arg(int(m.colourTargets.gamut))
               .arg(m.format)
               .arg(m.formatFlag)
               .toStdString() +
        QStringLiteral(" scaling %1 override %2 cll %3 native %4 last %5 legacy %6")
            .arg(m.scalingMode)
            .arg(m.pqMaxCllOverride)
            .arg(m.pqMaxCll)
            .arg(int(m.nativeColourTargets.gamut))
            .arg(m.nativeFlag)
            .arg(m.legacyImageData ? QString::number(m.legacyImageData->size()) : QStringLiteral("-"))
            .toStdString();
}

// A metadata record with every field away from its default, in the layout of the version.
QByteArray oldMetadata(uint16_t version, const QByteArray &legacy = QByteArray("legacy"))
{
    return streamOf(
        [&](OutStream &out) {
            // The name is a tagged block: 0 selects the text alternative, and the string follows
            // before the closing tag.
            out.beginType(39, true);
            out << quint32(0) << QStringLiteral("Logo");
            out.endType(39);
            // The thumbnail exists from 449 and the legacy bytes up to 441, so versions 442 to 448
            // carry neither.
            if (version >= 449)
                out << QByteArray("thumb");
            if (version <= 441)
                out << legacy;
            out << QSize(1920, 1080) << true;
            // The stored bit depth starts at 433; older records leave the reader to find it out
            // from the image file.
            if (version >= 433)
                out << true;
            // Up to 434 the record stops here, and the settings below stay at their defaults when
            // it is read.
            if (version <= 434)
                return;
            Spectrel::Targets targets;
            targets.setGamut(Spectrel::RgbTargets::DciP3);
            if (version >= 436)
                writeValueBlock(out, targets);
            // Format, format flag, scaling, override and light level all differ from the defaults
            // 0, 1, 2, 0 and 1000, so a field that was not read is noticed.
            out << quint8(3) << false << quint8(1) << true << qint32(4000);
            Spectrel::Targets native;
            native.setGamut(Spectrel::RgbTargets::Rec709);
            writeValueBlock(out, native);
            // Written as false because the default is true; a 436 record therefore shows last 1
            // and a 437 record last 0.
            if (version >= 437)
                out << false;
        },
        version);
}

TEST(FrameImageMetadataTest, ReadsEveryLayout)
{
    const struct
    {
        // The versions sit on both sides of the layout changes: 432 and 433, 434 to 437, 441 and
        // 442, 448 and 449.
        uint16_t version;
        // In these lines "legacy 6" is the length of the word stored as legacy bytes and "thumb 5"
        // that of the thumbnail. Gamut 3 is the default, 4 the DciP3 and 2 the Rec709 written by
        // oldMetadata.
        std::string read;
    } cases[] = {
        // Before 433 the bit depth comes from the image file the record names (none here).
        {432,
         "'Logo' thumb null size 1920x1080 flag 1 high 0 targets 3 format 0 1 scaling 2 override 0 cll 1000 "
         "native 3 last 1 legacy 6"},
        {433,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 3 format 0 1 scaling 2 override 0 cll 1000 "
         "native 3 last 1 legacy 6"},
        {434,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 3 format 0 1 scaling 2 override 0 cll 1000 "
         "native 3 last 1 legacy 6"},
        // 435 has the format settings but no first colour-target block.
        {435,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 3 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 1 legacy 6"},
        {436,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 1 legacy 6"},
        {437,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 0 legacy 6"},
        {441,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 0 legacy 6"},
        {442,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 0 legacy -"},
        {448,
         "'Logo' thumb null size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 0 legacy -"},
        {449,
         "'Logo' thumb 5 size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 cll 4000 "
         "native 2 last 0 legacy -"},
        {ProjectStreamVersion,
         "'Logo' thumb 5 size 1920x1080 flag 1 high 1 targets 4 format 3 0 scaling 1 override 1 "
         "cll 4000 native 2 last 0 legacy -"},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<FrameImageMetadata> read =
            readObject<FrameImageMetadata>(oldMetadata(c.version), c.version);
        ASSERT_TRUE(read);
        EXPECT_EQ(describe(*read), c.read) << c.version;
    }
}

TEST(FrameImageMetadataTest, NamesAndDefaults)
{
    const FrameImageMetadata defaults;
    EXPECT_EQ(describe(defaults),
              "'' thumb null size -1x-1 flag 0 high 0 targets 3 format 0 1 scaling 2 override 0 "
              "cll 1000 native 3 last 1 legacy -");
    // The temperature is not part of the described line, so it gets its own check.
    EXPECT_EQ(defaults.colourTargets.temperature, 6500);
    EXPECT_EQ(describe(*roundTrip(defaults)), describe(defaults));

    const struct
    {
        // The name holds one of three alternatives: a text, a number or nothing.
        FrameImageMetadata::Name name;
        const char *shown;
    } cases[] = {
        {QStringLiteral("Stage <1>"), "Stage <1>"},
        {quint32(3), "Capture 3"},
        {std::monostate(), "Custom Test Pattern"},
    };
    for (const auto &c : cases) {
        FrameImageMetadata metadata;
        metadata.name = c.name;
        EXPECT_EQ(frameDisplayName(metadata.name), QLatin1String(c.shown));
        const std::unique_ptr<FrameImageMetadata> read = roundTrip(metadata);
        // Compares the alternative itself, not the shown text: the text "Capture 3" and the number
        // 3 would look the same on display.
        EXPECT_TRUE(read->name == c.name) << c.shown;
        EXPECT_TRUE(cloneOf(metadata)->name == c.name) << c.shown;
    }

    // An unknown name alternative leaves the name as it was.
    const QByteArray unknown = streamOf([](OutStream &out) {
        out.beginType(39, true);
        // 9 matches no alternative and no payload follows it, so the closing tag comes next and
        // the remaining fields are still found in their places.
        out << quint32(9);
        out.endType(39);
        out << QByteArray() << QSize(1, 1) << false << false;
        writeValueBlock(out, Spectrel::Targets());
        out << quint8(0) << true << quint8(2) << false << qint32(1000);
        writeValueBlock(out, Spectrel::Targets());
        out << true;
    });
    const std::unique_ptr<FrameImageMetadata> read = readObject<FrameImageMetadata>(unknown, ProjectStreamVersion);
    ASSERT_TRUE(read);
    // The record was read into a new object, whose name starts as an empty text.
    EXPECT_TRUE(read->name == FrameImageMetadata::Name(QString()));

    // The current layout is the newest old layout; clones keep the legacy data.
    const QByteArray newest = oldMetadata(ProjectStreamVersion);
    const std::unique_ptr<FrameImageMetadata> full = readObject<FrameImageMetadata>(newest, ProjectStreamVersion);
    ASSERT_TRUE(full);
    // Reading and writing back must reproduce the hand-written bytes, which ties the writer to the
    // same layout the old versions are described by.
    EXPECT_BYTES(streamOf([&](OutStream &out) { full->write(out); }), newest);
    // Version 440 still has the legacy bytes, so the clone's line shows whether they were carried
    // over.
    const std::unique_ptr<FrameImageMetadata> old = readObject<FrameImageMetadata>(oldMetadata(440), 440);
    EXPECT_EQ(describe(*cloneOf(*old)), describe(*old));
}

TEST(FrameImageMetadataTest, HighBitDepthFormats)
{
    for (int format = 0; format < QImage::NImageFormats; ++format) {
        // Qt numbers its 10-bit RGB formats 19 to 22 and the 64-bit ones 25 to 27; the two between
        // them have 8 bits per pixel. The loop runs to the end of the enum of the Qt in use, so
        // formats after 27 are expected to count as not high.
        const bool high = (format >= 19 && format <= 22) || (format >= 25 && format <= 27);
        EXPECT_EQ(isHighBitDepthFormat(format), high) << format;
    }
    EXPECT_FALSE(isHighBitDepthFormat(24));
    EXPECT_TRUE(isHighBitDepthFormat(21));
    EXPECT_TRUE(isHighBitDepthFormat(26));
    // Numbers outside the enum are answered with false.
    EXPECT_FALSE(isHighBitDepthFormat(-1));
    EXPECT_FALSE(isHighBitDepthFormat(1000));
}

// Records before version 433 name their image file; only a regular file inside the project's own
// folder is opened.
TEST(FrameImageMetadataTest, OldRecordsOpenOnlyImagesInsideTheProjectFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString project = root.filePath("project");
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(QDir().mkpath(project + "/images") && QDir().mkpath(elsewhere));
    // Two kinds of image tell the outcomes apart: deep has 16 bits per channel and must give a
    // high bit depth when opened, flat has 8 and must not.
    QImage deep(8, 8, QImage::Format_RGBA64);
    deep.fill(QColor::fromRgba64(1000, 2000, 3000, 65535));
    QImage flat(8, 8, QImage::Format_RGB32);
    flat.fill(Qt::red);
    ASSERT_TRUE(deep.save(project + "/images/deep.png"));
    ASSERT_TRUE(flat.save(project + "/flat.png"));
    ASSERT_TRUE(deep.save(elsewhere + "/deep.png"));
    // The link itself lies in the project folder, its target does not.
    ASSERT_TRUE(QFile::link(elsewhere + "/deep.png", project + "/link.png"));
    // Makes sure the file on disk is deep, so that a false result further down means it was not
    // opened, not that saving reduced it.
    ASSERT_EQ(QImage(project + "/images/deep.png").depth(), 64) << "PNG did not keep 16 bits";

    const struct
    {
        // The file name ends at the first zero byte, and the first case has more bytes behind it;
        // its length of 21 is given because the literal begins with that zero. Relative names are
        // resolved against the project folder. What counts is where the path leads:
        // images/../images/deep.png is accepted, while the link is refused. A folder and a device
        // are no regular files, and reading /dev/zero would never end.
        QByteArray stored;
        bool high;
        // Refused and missing files are logged. A record without a name is not, as there was
        // nothing to look for.
        bool logged;
    } cases[] = {
        {QFile::encodeName(project + "/images/deep.png") + QByteArray("\0trailing image bytes", 21), true, false},
        {QByteArray("images/deep.png"), true, false},
        {QFile::encodeName(project + "/flat.png"), false, false},
        {QFile::encodeName(project + "/images/../images/deep.png"), true, false},
        {QFile::encodeName(elsewhere + "/deep.png"), false, true},
        {QByteArray("../elsewhere/deep.png"), false, true},
        // A link inside the folder to a file outside it.
        {QByteArray("link.png"), false, true},
        {QFile::encodeName(project + "/images"), false, true},
        {QByteArray("/dev/zero"), false, true},
        {QByteArray("missing.png"), false, true},
        {QByteArray(), false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        // A new capture for each case, so a message from an earlier one cannot satisfy the check.
        LogCapture log;
        FrameImageMetadata metadata;
        BytesInStream in(oldMetadata(432, c.stored), 432);
        // Must be set before read, which looks the folder up while it handles the record.
        in.stream().setContext(ProjectFolderStreamContext, project);
        metadata.read(in.stream());
        EXPECT_EQ(metadata.highBitDepth, c.high);
        // The stored bytes are kept whole, with what follows the zero byte, whether or not the
        // file was opened.
        EXPECT_EQ(metadata.legacyImageData, c.stored);
        EXPECT_EQ(log.text().find("not a file inside the project folder") != std::string::npos, c.logged) << log.text();
    }

    // Without a project folder nothing is opened.
    LogCapture log;
    FrameImageMetadata metadata;
    // The same deep image that gave a high bit depth above; without the stream context it stays
    // unopened, and the log gives a different reason.
    BytesInStream in(oldMetadata(432, QFile::encodeName(project + "/images/deep.png")), 432);
    metadata.read(in.stream());
    EXPECT_FALSE(metadata.highBitDepth);
    EXPECT_NE(log.text().find("the project has no folder"), std::string::npos) << log.text();
}

} // namespace
