// Targets of the project model's readers of outside data: .cube files, panel network frames, the
// Mirel colour blob, raw parameter values, the fixture template key text and the file name a
// stored frame is exported under.

#include "FuzzStreams.h"
#include "FuzzTarget.h"

#include "archive/BinaryInStream.h"
#include "archive/BinaryOutStream.h"
#include "archive/VariantReader.h"
#include "zentavo_objects/CubeLutReader.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/FrameImageMetadata.h"
#include "zentavo_objects/MirelColourData.h"
#include "zentavo_objects/PanelMessage.h"
#include "zentavo_objects/Parameter.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"

#include <QBuffer>

#include <array>
#include <stdexcept>

namespace fuzz {
namespace {

// ---- cube-file

void runCubeFile(const uint8_t *data, size_t size)
{
    // The reader is kept in a variable because its status is half of the verdict. The two checks
    // below make table and status agree both ways: a malformed file passes as long as it gives no
    // table and any status but Complete.
    CubeLutReader reader;
    const std::shared_ptr<ColourLutData> table = readColourLutData(reader, bytesOf(data, size));
    if (table && reader.status != CubeLutReader::Complete)
        fail("a table from a parse that did not complete");
    if (!table && reader.status == CubeLutReader::Complete)
        fail("a complete parse without a table");
}

std::vector<NamedInput> cubeSeeds()
{
    // The grid has 2 x 2 x 2 = 8 rows, and red must run innermost because a .cube table varies red
    // fastest: 0 0 0, then 1 0 0, then 0 1 0, up to 1 1 1. Each row equals its own grid position,
    // which makes the table an identity; another loop order would swap channels.
    QByteArray identity3d = "# identity\nTITLE \"Identity 2\"\nDOMAIN_MIN 0 0 0\nDOMAIN_MAX 1 1 1\nLUT_3D_SIZE 2\n";
    for (int b = 0; b < 2; ++b)
        for (int g = 0; g < 2; ++g)
            for (int r = 0; r < 2; ++r)
                identity3d += QByteArray::number(r) + ' ' + QByteArray::number(g) + ' ' + QByteArray::number(b) + '\n';
    // The last seed covers what the others do not: CRLF line ends, an empty line, a number with an
    // exponent and a domain that reaches below 0 and above 1.
    return {
        {QStringLiteral("3d-identity"), identity3d},
        {QStringLiteral("1d-ramp"), "TITLE \"Ramp\"\nLUT_1D_SIZE 3\n0.0 0.0 0.0\n0.5 0.25 0.125\n1.0 1.0 1.0\n"},
        {QStringLiteral("1d-domain"),
         "LUT_1D_SIZE 2\r\nDOMAIN_MIN -0.5 0 0\r\nDOMAIN_MAX 2 1e0 1.5\r\n\r\n-0.5 0 0\r\n2 1 1.5\r\n"},
    };
}

// ---- panel-frame: every field reader over one received frame.

void runPanelFrame(const uint8_t *data, size_t size)
{
    // The result is dropped, here and for other calls below: the call only has to survive input of
    // any length, including none.
    panelFrameVersion(data, size);
    const int length = panelFrameLength(data, size);
    if (length > PanelFrame::MaximumLength)
        fail("a frame length beyond 11 bits");
    // The count is the raw byte of the frame, so it can claim up to 255 items whatever the frame
    // really holds. A frame too short to have that byte counts as 0 instead of being read past its
    // end.
    const int count = size > PanelFrame::ItemCountByte ? data[PanelFrame::ItemCountByte] : 0;
    std::array<quint8, 300> item{};
    // The bound is inclusive on purpose of coverage: the index just past the claimed count is
    // asked for too, so a count of 0 still makes one round and 255 makes 256.
    for (int i = 0; i <= count; ++i) {
        const int offset = panelMessageItemOffset(data, size, i);
        // A negative offset is accepted as an answer and has to be tested first, since cast to
        // size_t it would become huge and fail. An offset equal to the size passes, because it
        // lies just behind the last byte and not beyond it.
        if (offset >= 0 && size_t(offset) > size)
            fail("an item offset beyond the received bytes");
        // These readers run even when the offset above was negative, so each of them has to cope
        // by itself with an index that has no item.
        panelMessageItemId(data, size, i);
        panelMessageItemSubIndex(data, size, i);
        panelMessageItemLength(data, size, i);
        panelMessageItemByte(data, size, i);
        panelMessageItemData(data, size, i, item.data(), item.size());
    }
    // Every entry counted reads (version 1 frames repeat one entry), and none past them.
    const int entries = announcementEntryCount(data, size);
    // This has to come before the loop: a negative count would skip the loop unnoticed and then
    // serve as the index of the last check.
    if (entries < 0)
        fail("a negative number of announcement entries");
    for (int i = 0; i < entries; ++i) {
        if (!announcementEntry(data, size, i))
            fail("an announcement entry counted but not read");
    }
    if (announcementEntry(data, size, entries))
        fail("an announcement entry read past the count");
    // Both values of the last argument are tried on the same bytes, so one input covers both ways
    // of reading the flags.
    announcementFlags(data, size, false);
    announcementFlags(data, size, true);
}

std::vector<NamedInput> panelFrameSeeds()
{
    std::vector<NamedInput> seeds;
    // Starts a frame in a zeroed buffer of 2048 bytes, with room for the appends that follow. The
    // version goes into the upper four bits of byte 1, so version 2 is stored as 0x20, and the
    // length starts at 8 before anything is appended.
    const auto frame = [](int version, PanelItemKind kind) {
        std::array<quint8, 2048> bytes{};
        bytes[0] = 0x7E;
        bytes[1] = quint8(version << 4);
        setPanelFrameLength(bytes.data(), bytes.size(), 8);
        bytes[PanelFrame::ItemKindByte] = quint8(kind);
        return bytes;
    };
    // Cuts the buffer at the length the frame itself states, so the unused zeros behind it stay
    // out of the seed. Appended bytes get into the seed only as far as that length covers them.
    const auto taken = [](const std::array<quint8, 2048> &bytes) {
        return QByteArray(reinterpret_cast<const char *>(bytes.data()), panelFrameLength(bytes.data(), bytes.size()));
    };
    // Each version gives the same five kinds of frame, 15 seeds in all, so every kind starts with
    // an example in each of the three versions.
    for (int version : {1, 2, 4}) {
        auto ids = frame(version, PanelItemKind::Ids);
        panelMessageAppendId(ids.data(), ids.size(), 0x31, 0);
        panelMessageAppendId(ids.data(), ids.size(), 0x1234, 2);
        seeds.push_back({QStringLiteral("ids-v%1").arg(version), taken(ids)});
        auto values = frame(version, PanelItemKind::Values);
        const quint8 value[] = {1, 2, 3, 4};
        panelMessageAppendData(values.data(), values.size(), 0x40, 1, value, sizeof value);
        panelMessageAppendByte(values.data(), values.size(), 0x41, 0, 9);
        seeds.push_back({QStringLiteral("values-v%1").arg(version), taken(values)});
        auto acks = frame(version, PanelItemKind::IdsWithByte);
        panelMessageAppendByte(acks.data(), acks.size(), 0x42, 0, 0);
        seeds.push_back({QStringLiteral("acks-v%1").arg(version), taken(acks)});
        auto announcement = frame(version, PanelItemKind::Ids);
        // The pattern makes neighbouring bytes differ, so a shifted or swapped byte shows. The
        // cast keeps only the low eight bits: an index of 37 would give 259, stored as 3.
        PanelFrameBlock block{};
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = quint8(i * 7);
        // Replaces the starting length of 8 and has to precede the two appends, since setting it
        // afterwards would overwrite whatever length they leave.
        setPanelFrameLength(announcement.data(), announcement.size(), 32);
        announcementAppendBlock(announcement.data(), announcement.size(), block);
        announcementAppendTaggedBlock(announcement.data(), announcement.size(), 3, block);
        seeds.push_back({QStringLiteral("announcement-v%1").arg(version), taken(announcement)});
        auto transfer = frame(version, PanelItemKind::Ids);
        blockFrameInit(transfer.data(), transfer.size(), 5, 1);
        blockFrameSetVersion(transfer.data(), transfer.size(), version);
        blockFrameSetPayload(transfer.data(), transfer.size(), value, sizeof value);
        seeds.push_back({QStringLiteral("block-v%1").arg(version), taken(transfer)});
    }
    return seeds;
}

// ---- mirel-colour-data

void runMirelColourData(const uint8_t *data, size_t size)
{
    QString error;
    const MirelColourValues values = readMirelColourData(bytesOf(data, size), error);
    // No values means a refused blob or one with nothing in it, and neither has anything to
    // compare. Past this point the values are not empty, so a second read that yields none also
    // fails the comparison below.
    if (values.empty())
        return;
    QString again;
    if (readMirelColourData(writeMirelColourData(values), again) != values)
        fail("a blob read back differs once written");
}

std::vector<NamedInput> mirelSeeds()
{
    // The seeds come from the writer itself, so they follow the format the reader expects. The
    // second one holds a pair whose value has no bytes, which has to survive as a pair and not
    // vanish.
    return {
        {QStringLiteral("two-pairs"),
         writeMirelColourData({{PID(0x31, 2), QByteArray("\x01\x02", 2)}, {PID(0x500, 0), QByteArray(16, 'x')}})},
        {QStringLiteral("empty-value"), writeMirelColourData({{PID(1, 0), QByteArray()}})},
    };
}

// ---- parameter-value: a definition from the first bytes, then a raw value to decode, or a
// variant to encode (as a client's value is).
//   byte 0 size, 1 type, 2 unit, 3 mode (even: decode, odd: encode), 4-7 minimum, 8-11 maximum

constexpr size_t ParameterHeader = 12;

quint32 word(const uint8_t *bytes)
{
    // Reads four bytes, highest first: 00 00 01 02 gives 258. The bytes are widened before the
    // shift because a byte of 0x80 or more, shifted by 24 as a plain int, would not fit. Nothing
    // is checked here, so the caller must own four bytes.
    return quint32(bytes[0]) << 24 | quint32(bytes[1]) << 16 | quint32(bytes[2]) << 8 | bytes[3];
}

void runParameterValue(const uint8_t *data, size_t size)
{
    // The header is read without further checks, so this guard covers all of it. Exactly 12 bytes
    // go on, with an empty value behind the header.
    if (size < ParameterHeader)
        return;
    // The remainders bring any byte into range: a type byte of 9 becomes 1, a unit byte of 18
    // becomes 2. The size byte is used as it is, so sizes from 0 to 255 occur.
    Parameter parameter =
        Parameter::define(PID(0x31, 0), data[0], Parameter::Access::ReadWrite, Parameter::Type(data[1] % 8),
                          Parameter::Unit(data[2] % 16), 0, Parameter::Scope::All);
    // The limits are taken unordered, so a minimum above the maximum is a legal input that the
    // parameter has to bear.
    parameter.minimum = word(data + 4);
    parameter.maximum = word(data + 8);
    const QByteArray rest = bytesOf(data + ParameterHeader, size - ParameterHeader);
    if (data[3] % 2 == 0) {
        const QVariant value = parameter.decodeValue(rest);
        // An invalid variant is how a refused raw value shows, and it ends the run quietly. Only
        // the size of the encoded value is compared, not its bytes.
        if (value.isValid() && parameter.encodeValue(value).size() != parameter.size)
            fail("an encoded value of another size than the parameter's");
        return;
    }
    BytesInStream in(rest, ProjectStreamVersion);
    QVariant value;
    // Bytes that are no variant are expected and end the run. Any exception other than a
    // runtime_error is not caught here.
    try {
        VariantReader::read(in.stream(), value);
    } catch (const std::runtime_error &) {
        return;
    }
    // Unlike the decode branch, this one does not ask whether the value is valid: whatever variant
    // was read, even of an unsuitable type, has to encode to exactly the parameter's size.
    if (parameter.encodeValue(value).size() != parameter.size)
        fail("an encoded value of another size than the parameter's");
}

QByteArray parameterInput(quint8 size, Parameter::Type type, Parameter::Unit unit, bool encode, const QByteArray &rest)
{
    QByteArray bytes;
    bytes += char(size);
    bytes += char(type);
    bytes += char(unit);
    bytes += char(encode ? 1 : 0);
    // Minimum 0 and maximum 1 for every seed. The length is given because the text starts with a
    // zero byte and would otherwise count as empty; with the four bytes before it, it fills the 12
    // bytes of the header.
    bytes += QByteArray("\x00\x00\x00\x00\x00\x00\x00\x01", 8);
    return bytes + rest;
}

QByteArray variantBytes(const QVariant &value)
{
    // Writes the variant in the stream form that the encode branch reads back.
    return writtenBytes([&](OutStream &out) { out << value; });
}

std::vector<NamedInput> parameterSeeds()
{
    using Type = Parameter::Type;
    using Unit = Parameter::Unit;
    // The signed seed 0xFF38 is -200 in 16 bits, so a negative number is covered from the start.
    // In the encode seeds the value is a streamed variant, not raw bytes, and the check state is
    // cast to int so that the variant holds a plain number.
    return {
        {QStringLiteral("decode-unsigned-2"),
         parameterInput(2, Type::UnsignedInt, Unit::Dimensionless, false, QByteArray("\x12\x34", 2))},
        {QStringLiteral("decode-signed-temperature"),
         parameterInput(2, Type::SignedInt, Unit::DeciCelcius, false, QByteArray("\xFF\x38", 2))},
        {QStringLiteral("decode-volts"), parameterInput(4, Type::UnsignedInt, Unit::Volts, false, bigEndian32(3300))},
        {QStringLiteral("decode-hertz"),
         parameterInput(4, Type::UnsignedInt, Unit::HertzRes16, false, bigEndian32(60 << 16))},
        {QStringLiteral("decode-string"), parameterInput(8, Type::String, Unit::Dimensionless, false, "Panel\0\0\0")},
        {QStringLiteral("decode-boolean"),
         parameterInput(1, Type::Boolean, Unit::Dimensionless, false, QByteArray("\x01", 1))},
        {QStringLiteral("encode-double"),
         parameterInput(2, Type::SignedInt, Unit::DeciCelcius, true, variantBytes(21.5))},
        {QStringLiteral("encode-string"),
         parameterInput(6, Type::String, Unit::Dimensionless, true, variantBytes(QStringLiteral("abc")))},
        {QStringLiteral("encode-check-state"),
         parameterInput(1, Type::Boolean, Unit::Dimensionless, true, variantBytes(int(Qt::Checked)))},
        {QStringLiteral("encode-bytes"),
         parameterInput(3, Type::ByteArray, Unit::Dimensionless, true, variantBytes(QByteArray("\x01\x02\x03", 3)))},
    };
}

std::vector<NamedInput> parameterRegressions()
{
    // A number that is no check state, for a boolean parameter.
    return {{QStringLiteral("encode-check-state-7"),
             parameterInput(1, Parameter::Type::Boolean, Parameter::Unit::Dimensionless, true, variantBytes(7))}};
}

// ---- template-key-text

void runTemplateKeyText(const uint8_t *data, size_t size)
{
    // Bytes that are not valid UTF-8 become replacement characters, so every input yields some
    // text to parse.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const FixTemplateKey key = FixTemplateKey::fromHexString(text);
    // Keys are compared, not texts, because several spellings may stand for one key. Whatever key
    // unreadable text gives has to pass as well.
    if (FixTemplateKey::fromHexString(key.toHexString()) != key)
        fail("a key does not read back from its own text");
    key.toString();
}

std::vector<NamedInput> templateKeySeeds()
{
    FixTemplateKey key;
    key.manufacturerId = 0x032C;
    key.familyId = 5;
    key.productId = 0xA7;
    return {{QStringLiteral("key"), key.toHexString().toUtf8()}, {QStringLiteral("upper"), QByteArray("032CFFFF")}};
}

} // namespace

// ---- frame-export-name: the file name a stored frame of a project is offered under when it is
// exported on its own. Whatever the stored name, the name stays in the chosen folder and holds
// no control character.

void runFrameExportName(const uint8_t *data, size_t size)
{
    // Runs for every input, ahead of the read, so that the types are registered before anything is
    // streamed.
    ZentavoObjects::registerTypes();
    BytesInStream in(bytesOf(data, size), ProjectStreamVersion);
    FrameImageMetadata metadata;
    try {
        metadata.read(in.stream());
    } catch (const std::runtime_error &) {
        return;
    }
    const QString base = frameFileBaseName(metadata);
    if (base.contains(QLatin1Char('/')))
        fail("a base name that leaves the folder");
    // The loop goes by UTF-16 unit, so a lone surrogate cannot hide the character behind it:
    // 0xD900 passes, and a zero after it still fails.
    for (const QChar c : base)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            fail("a base name with a control character");
}

QByteArray metadataBytes(const QString &name, const QByteArray &format)
{
    FrameImageMetadata metadata;
    metadata.name = name;
    metadata.imageFormat = format;
    return writtenBytes([&](OutStream &out) { metadata.write(out); });
}

std::vector<NamedInput> frameExportSeeds()
{
    FrameImageMetadata capture;
    // The name here is a number instead of text, which metadataBytes cannot build, so this seed is
    // written directly.
    capture.name = quint32(12);
    capture.imageFormat = "jpeg";
    return {
        {QStringLiteral("png"), metadataBytes(QStringLiteral("logo.png"), "png")},
        {QStringLiteral("capture"), writtenBytes([&](OutStream &out) { capture.write(out); })},
    };
}

std::vector<NamedInput> frameExportRegressions()
{
    // The first two entries bring the slash in by different ways, the image format and the name.
    // The explicit length of 6 keeps the bytes behind the zero in "png\0/x", which would otherwise
    // end at "png".
    return {
        {QStringLiteral("format-path"), metadataBytes(QStringLiteral("x"), "../../x")},
        {QStringLiteral("name-path"), metadataBytes(QStringLiteral("../../etc/passwd"), QByteArray("png\0/x", 6))},
        // A zero character would cut the path short where the file is opened.
        {QStringLiteral("control-character-name"),
         metadataBytes(QStringLiteral("pa") + QChar(0) + QStringLiteral("ss\twd"), "png")},
        // The same behind a lone surrogate, which is not valid UTF-16.
        {QStringLiteral("control-character-after-lone-surrogate"),
         metadataBytes(QStringLiteral("c") + QChar(0xD900) + QChar(0) + QStringLiteral("s"), "png")},
    };
}

std::vector<Target> objectTargets()
{
    // Each row ties a target's name to its runner, its seeds and its regressions, with nullptr
    // where there are no regressions.
    return {
        {"cube-file", runCubeFile, cubeSeeds, nullptr},
        {"panel-frame", runPanelFrame, panelFrameSeeds, nullptr},
        {"mirel-colour-data", runMirelColourData, mirelSeeds, nullptr},
        {"parameter-value", runParameterValue, parameterSeeds, parameterRegressions},
        {"template-key-text", runTemplateKeyText, templateKeySeeds, nullptr},
        {"frame-export-name", runFrameExportName, frameExportSeeds, frameExportRegressions},
    };
}

} // namespace fuzz
