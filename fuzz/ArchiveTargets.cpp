// Targets of the object database's readers: one variant, one object element, an array's block of
// slot records, and the single-object stream files in both encodings as a project load reads them.

#include "FuzzStreams.h"
#include "FuzzTarget.h"
#include "StoredObjects.h"

#include "archive/Archive.h"
#include "archive/Array.h"
#include "archive/BinaryInStream.h"
#include "archive/Database.h"
#include "archive/ObjectBase.h"
#include "archive/ObjectElement.h"
#include "archive/ObjectFile.h"
#include "archive/TypeCodes.h"
#include "archive/VariantReader.h"
#include "os/files/RenameJournal.h"
#include "zentavo_objects/ProjectStreamVersion.h"
#include "zentavo_objects/TypeRegistry.h"
#include "zentavo_objects/VideoSnapshotState.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRect>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <stdexcept>

namespace fuzz {
namespace {

// Big-endian fields as Qt's data stream writes them, for inputs no writer of the system makes.
QByteArray crafted(const std::function<void(QDataStream &)> &writer)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    writer(stream);
    return data;
}

// ---- variant: one variant after another, as a property map or a parameter value holds them.

QByteArray writtenVariant(const QVariant &value)
{
    return writtenBytes([&](OutStream &out) { out << value; });
}

void runVariant(const uint8_t *data, size_t size)
{
    BytesInStream input(bytesOf(data, size), ProjectStreamVersion);
    BinaryInStream &in = input.stream();
    try {
        while (in.bytesLeft() > 0) {
            QVariant value;
            VariantReader::read(in, value);
            // What was read is a stored type, and it writes and reads back as the same bytes.
            if (!VariantReader::isStoredType(value.userType()))
                fail("the reader returned a type it does not read");
            const QByteArray first = writtenVariant(value);
            BytesInStream reread(first, ProjectStreamVersion);
            QVariant back;
            try {
                VariantReader::read(reread.stream(), back);
            } catch (const std::runtime_error &) {
                fail("a variant read from the stream does not read back once written");
            }
            // A hash that is read again may iterate in another order: then the values count.
            if (writtenVariant(back) != first && back != value)
                fail("a variant read from the stream writes back differently");
        }
    } catch (const std::runtime_error &) { }
}

std::vector<NamedInput> variantSeeds()
{
    const QDateTime local(QDate(2024, 3, 9), QTime(10, 11, 12, 13));
    const std::vector<std::pair<const char *, QVariant>> values = {
        {"invalid", QVariant()},
        {"bool", QVariant(true)},
        {"int", QVariant(-123456)},
        {"uint", QVariant(4000000000u)},
        {"longlong", QVariant(qlonglong(-1234567890123LL))},
        {"ulonglong", QVariant(qulonglong(12345678901234ULL))},
        {"double", QVariant(3.25)},
        {"float", QVariant(1.5f)},
        {"short", QVariant::fromValue<short>(-7)},
        {"uchar", QVariant::fromValue<uchar>(200)},
        {"char", QVariant::fromValue<char>('c')},
        {"qchar", QVariant(QChar(0x263A))},
        {"string", QVariant(QStringLiteral("Stage left \u00e9"))},
        {"null-string", QVariant(QString())},
        {"bytes", QVariant(QByteArray("\x01\x02\x03", 3))},
        {"string-list", QVariant(QStringList{QStringLiteral("a"), QStringLiteral("bc")})},
        {"variant-list", QVariant(QVariantList{1, QStringLiteral("two"), QVariantList{3.0}})},
        {"variant-map", QVariant(QVariantMap{{QStringLiteral("gain"), 0.5}, {QStringLiteral("on"), true}})},
        {"variant-hash", QVariant(QVariantHash{{QStringLiteral("k"), QByteArray("v")}})},
        {"date", QVariant(QDate(2023, 12, 31))},
        {"time", QVariant(QTime(23, 59, 58, 999))},
        {"date-time-local", QVariant(local)},
        {"date-time-utc", QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC))},
        {"date-time-offset", QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, 3600))},
        {"date-time-zone",
         QVariant(QDateTime(QDate(2020, 6, 2), QTime(3, 4), QTimeZone(QByteArrayLiteral("Europe/London"))))},
        {"uuid", QVariant(QUuid(QStringLiteral("{12345678-9abc-def0-1234-56789abcdef0}")))},
        {"point", QVariant(QPoint(-3, 4))},
        {"pointf", QVariant(QPointF(0.25, -8.5))},
        {"size", QVariant(QSize(1920, 1080))},
        {"sizef", QVariant(QSizeF(1.5, 2.5))},
        {"rect", QVariant(QRect(1, 2, 3, 4))},
        {"rectf", QVariant(QRectF(0.5, 1.5, 2.5, 3.5))},
    };
    std::vector<NamedInput> seeds;
    QByteArray all;
    for (const auto &[name, value] : values) {
        const QByteArray bytes = writtenVariant(value);
        seeds.push_back({QLatin1String(name), bytes});
        all += bytes;
    }
    seeds.push_back({QStringLiteral("all-in-a-row"), all});
    return seeds;
}

// A variant header: type id and null flag.
void variantHead(QDataStream &stream, quint32 typeId)
{
    stream << typeId << qint8(0);
}

std::vector<NamedInput> variantRegressions()
{
    // Types whose Qt readers reserve the count they read: each with a count far beyond the data.
    std::vector<NamedInput> inputs;
    const std::vector<std::pair<const char *, quint32>> countedTypes = {
        {"huge-polygon", QMetaType::QPolygon},
        {"huge-polygonf", QMetaType::QPolygonF},
        {"huge-string-list", QMetaType::QStringList},
        {"huge-variant-list", QMetaType::QVariantList},
        {"huge-variant-map", QMetaType::QVariantMap},
        {"huge-variant-hash", QMetaType::QVariantHash},
        {"huge-byte-array-list", QMetaType::QByteArrayList},
        {"huge-string", QMetaType::QString},
        {"huge-byte-array", QMetaType::QByteArray},
    };
    for (const auto &[name, typeId] : countedTypes) {
        inputs.push_back({QLatin1String(name), crafted([typeId = typeId](QDataStream &s) {
                              variantHead(s, typeId);
                              s << quint32(0x7FFFFFF0) << quint32(1) << quint32(2);
                          })});
    }
    // A brush of a texture pattern with an image of huge size; a palette, an easing curve and a
    // user type that Qt's own readers would take.
    inputs.push_back({QStringLiteral("brush-texture"), crafted([](QDataStream &s) {
                          variantHead(s, QMetaType::QBrush);
                          s << quint8(Qt::TexturePattern) << qint8(1) << quint16(0xFFFF) << quint16(0) << quint16(0)
                            << quint16(0) << quint16(0) << quint8(0) << quint32(0x7FFFFFFF);
                      })});
    inputs.push_back({QStringLiteral("palette"), crafted([](QDataStream &s) {
                          variantHead(s, QMetaType::QPalette);
                          s << quint32(0x7FFFFFFF) << quint32(0xFFFFFFFF);
                      })});
    inputs.push_back({QStringLiteral("easing-curve"), crafted([](QDataStream &s) {
                          variantHead(s, QMetaType::QEasingCurve);
                          s << quint8(45) << double(1) << double(1) << double(1) << qint8(1) << quint32(0x7FFFFFFF);
                      })});
    inputs.push_back({QStringLiteral("user-type"), crafted([](QDataStream &s) {
                          variantHead(s, QMetaType::User + 7);
                          s << quint32(0x7FFFFFFF);
                      })});
    inputs.push_back({QStringLiteral("unknown-type"), crafted([](QDataStream &s) {
                          variantHead(s, 0x00FFFFFF);
                          s << quint32(0);
                      })});
    // Date-times with a time kind out of range and with a zone name that points at a file.
    const auto dateTime = [](qint8 timeKind, const std::function<void(QDataStream &)> &tail) {
        return crafted([&](QDataStream &s) {
            variantHead(s, QMetaType::QDateTime);
            s << qint64(2459000) << quint32(1000) << timeKind;
            tail(s);
        });
    };
    inputs.push_back({QStringLiteral("date-time-kind-9"), dateTime(9, [](QDataStream &) {})});
    inputs.push_back({QStringLiteral("date-time-kind-negative"), dateTime(-1, [](QDataStream &) {})});
    inputs.push_back({QStringLiteral("date-time-zone-path"),
                      dateTime(3, [](QDataStream &s) { s << QStringLiteral("../../../../etc/passwd"); })});
    inputs.push_back({QStringLiteral("date-time-zone-huge-name"),
                      dateTime(3, [](QDataStream &s) { s << quint32(0x7FFFFFF0) << quint32(0); })});
    // Containers nested far deeper than anything stored.
    inputs.push_back({QStringLiteral("deep-list"), crafted([](QDataStream &s) {
                          for (int i = 0; i < 1000; ++i) {
                              variantHead(s, QMetaType::QVariantList);
                              s << quint32(1);
                          }
                      })});
    return inputs;
}

// ---- object-element: the element of any stored class, as objects stand in array and
// replication streams. The first two bytes choose the stream version (at most the project's).

uint16_t elementVersion(const uint8_t *data)
{
    const uint16_t version = uint16_t((data[0] << 8) | data[1]);
    return version > ProjectStreamVersion ? ProjectStreamVersion : version;
}

std::unique_ptr<Archive::ObjectBase> readElement(const QByteArray &bytes, uint16_t version)
{
    BytesInStream in(bytes, version);
    return Archive::readObjectElement(in.stream());
}

void runObjectElement(const uint8_t *data, size_t size)
{
    ZentavoObjects::registerTypes();
    if (size < 2)
        return;
    std::unique_ptr<Archive::ObjectBase> object;
    try {
        object = readElement(bytesOf(data + 2, size - 2), elementVersion(data));
    } catch (const std::runtime_error &) {
        return;
    }
    if (!object)
        return;
    // A project saved after it loaded loads again, and saves as much again.
    QByteArray first;
    try {
        first = objectElementBytes(*object);
    } catch (const std::runtime_error &) {
        return; // a stand-in class that refuses to be written
    }
    std::unique_ptr<Archive::ObjectBase> back;
    try {
        back = readElement(first, ProjectStreamVersion);
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "corvane_fuzz: %s\n", e.what());
        fail("an object read from the stream does not read back once written");
    }
    // As long again: a hash held in a variant may iterate in another order once read again, so
    // the bytes may differ. A snapshot's image is stored as JPEG, whose every encoding loses a
    // little.
    if (!back ||
        (object->typeId() != VideoSnapshotState::staticTypeId() && objectElementBytes(*back).size() != first.size()))
        fail("an object read from the stream writes back differently");
}

std::vector<NamedInput> objectElementSeeds()
{
    std::vector<NamedInput> seeds;
    for (const StoredObject &stored : storedObjects()) {
        try {
            seeds.push_back({stored.name, withProjectVersion(objectElementBytes(*stored.object))});
        } catch (const std::runtime_error &) {
            // a stand-in class that refuses to be written
        }
    }
    return seeds;
}

// ---- array-contents: the block of slot records of one array, as a project load reads each array
// file of its database. The first byte picks the array: bit 0 one of run-time state, else a
// saved one, both of a project's largest capacity. A block that reads writes back as itself.

constexpr Archive::ArrayId SavedArray = 1;
constexpr Archive::ArrayId StateArray = 2;
constexpr uint64_t ArrayCapacity = 2200;

Archive::Database &arrayDatabase()
{
    static const Archive::DatabaseId id = [] {
        ZentavoObjects::registerTypes();
        Archive::DatabaseSettings settings;
        settings.name = QStringLiteral("array-contents");
        settings.streamVersion = ProjectStreamVersion;
        return Archive::createDatabase(settings,
                                       {{SavedArray, 0x80000000u, QStringLiteral("saved"), ArrayCapacity},
                                        {StateArray, 0x3FFFFFFFu, QStringLiteral("state"), ArrayCapacity},
                                        {Archive::ArrayDefinition::EndOfTable, 0, QString(), 0}});
    }();
    return Archive::database(id);
}

QByteArray arrayContentsBytes(const Archive::Array &array)
{
    return writtenBytes([&array](OutStream &out) { array.writeContents(out, 0, Archive::INVALID_OBJECT, nullptr); });
}

void runArrayContents(const uint8_t *data, size_t size)
{
    if (size < 1)
        return;
    Archive::Array &array = arrayDatabase().array((data[0] & 1) ? StateArray : SavedArray);
    array.clear();
    try {
        BytesInStream in(bytesOf(data + 1, size - 1), ProjectStreamVersion);
        array.readContents(in.stream());
    } catch (const std::runtime_error &) {
        array.clear();
        return;
    }
    if (array.slotCount() > ArrayCapacity)
        fail("a block gave an array more slots than its capacity");
    QByteArray first;
    try {
        first = arrayContentsBytes(array);
    } catch (const std::runtime_error &) {
        array.clear();
        return; // a stand-in class that refuses to be written
    }
    array.clear();
    try {
        BytesInStream again(first, ProjectStreamVersion);
        array.readContents(again.stream());
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "corvane_fuzz: %s\n", e.what());
        fail("an array block read from the stream does not read back once written");
    }
    // As long again (a hash held in a variant may iterate in another order once read again).
    if (arrayContentsBytes(array).size() != first.size())
        fail("an array block read from the stream writes back differently");
    array.clear();
}

// One block of two objects of every stored class (in slots 0 and 2, an empty one between), in a
// saved array, and the first also in one of run-time state.
std::vector<NamedInput> arrayContentsSeeds()
{
    std::vector<NamedInput> seeds;
    Archive::Array &array = arrayDatabase().array(SavedArray);
    for (const StoredObject &stored : storedObjects()) {
        array.clear();
        for (const Archive::ObjectId index : {Archive::ObjectId(0), Archive::ObjectId(2)})
            array.setLoadedSlot(index, std::shared_ptr<Archive::ObjectBase>(stored.object->clone()), 1, 0);
        try {
            const QByteArray block = arrayContentsBytes(array);
            if (seeds.empty())
                seeds.push_back({stored.name + QStringLiteral("-state"), char(1) + block});
            seeds.push_back({stored.name, char(0) + block});
        } catch (const std::runtime_error &) {
            // a stand-in class that refuses to be written
        }
    }
    array.clear();
    return seeds;
}

// Slot records whose index lies at the capacity or far beyond it: refused before the slots grow.
std::vector<NamedInput> arrayContentsRegressions()
{
    std::vector<NamedInput> inputs;
    for (const quint32 index : {quint32(ArrayCapacity), 0xFFFFFFF0u}) {
        const QByteArray block = crafted([index](QDataStream &out) {
            out << quint16(Archive::TypeCode::ArchiveArray) << quint32(1) << quint16(Archive::TypeCode::ObjectBase)
                << index << quint32(1) << quint32(0) << quint16(Archive::TypeCode::Null);
        });
        inputs.push_back({QStringLiteral("slot-index-%1").arg(index), char(0) + block});
    }
    return inputs;
}

// ---- object-file-binary and object-file-text: a whole single-object file, as a project's
// object files are read from a USB stick.

QString scratchFile()
{
    return scratchFolder() + QStringLiteral("/object-file");
}

void runObjectFile(const uint8_t *data, size_t size, bool binary)
{
    ZentavoObjects::registerTypes();
    const QString path = scratchFile();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the scratch file");
    file.close();
    Archive::readObjectFile(path, binary, ProjectStreamVersion);
}

void runObjectFileBinary(const uint8_t *data, size_t size)
{
    runObjectFile(data, size, true);
}

void runObjectFileText(const uint8_t *data, size_t size)
{
    runObjectFile(data, size, false);
}

std::vector<NamedInput> objectFileSeeds(bool binary)
{
    std::vector<NamedInput> seeds;
    const QString path = scratchFile();
    for (const StoredObject &stored : storedObjects()) {
        Archive::ConstObjectPtr handle(std::shared_ptr<const Archive::ObjectBase>(stored.object->clone()));
        if (!Archive::writeObjectFile(handle, path, binary, ProjectStreamVersion))
            continue; // a stand-in class that refuses to be written
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            fail("cannot read the scratch file");
        seeds.push_back({stored.name, file.readAll()});
    }
    return seeds;
}

std::vector<NamedInput> objectFileBinarySeeds()
{
    return objectFileSeeds(true);
}

std::vector<NamedInput> objectFileTextSeeds()
{
    return objectFileSeeds(false);
}

// ---- save-journal: the journal a save cut by a power loss leaves in a database's folder, read
// when the folder is opened again. Whatever it names, recovery touches nothing outside the folder.

constexpr quint32 SaveJournalMagic = 0x434A524E; // "CJRN"

QString journalScratch()
{
    return scratchFolder() + QStringLiteral("/journal");
}

void runSaveJournal(const uint8_t *data, size_t size)
{
    const QString folder = journalScratch() + QStringLiteral("/database");
    const QString beside = journalScratch() + QStringLiteral("/beside");
    QDir(journalScratch()).removeRecursively();
    if (!QDir().mkpath(folder))
        fail("cannot make the database folder");
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            fail("cannot write a scratch file");
    };
    write(beside, "beside");
    write(folder + QStringLiteral("/index.dat"), "old index");
    write(folder + QStringLiteral("/index.dat.A1b2C3.tmp"), "new index");
    write(folder + QStringLiteral("/save.journal"), bytesOf(data, size));
    RenameJournal::recover(folder, QStringLiteral("save.journal"));
    QFile kept(beside);
    if (!kept.open(QIODevice::ReadOnly) || kept.readAll() != "beside")
        fail("recovery changed a file outside the database's folder");
    const QStringList around = QDir(journalScratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (around != QStringList{QStringLiteral("beside"), QStringLiteral("database")})
        fail("recovery left a file beside the database's folder");
}

// A journal of the layout the save writes: its renames (with what each staged file was), then
// its removals.
QByteArray saveJournal(quint32 version, const std::vector<std::pair<QString, QString>> &renames,
                       const QStringList &removals)
{
    QByteArray bytes;
    QDataStream data(&bytes, QIODevice::WriteOnly);
    data << SaveJournalMagic << version << quint32(renames.size());
    for (const auto &[from, to] : renames) {
        data << from << to;
        if (version >= 2)
            data << true << qint64(9) << qint64(0);
    }
    data << quint32(removals.size());
    for (const QString &removal : removals)
        data << removal;
    return bytes;
}

std::vector<NamedInput> saveJournalSeeds()
{
    const std::pair<QString, QString> index{QStringLiteral("index.dat.A1b2C3.tmp"), QStringLiteral("index.dat")};
    return {
        {QStringLiteral("rename"), saveJournal(2, {index}, {})},
        {QStringLiteral("rename-and-removal"), saveJournal(2, {index}, {QStringLiteral("chunks.old")})},
        {QStringLiteral("first-layout"), saveJournal(1, {index}, {})},
        {QStringLiteral("nothing"), saveJournal(2, {}, {})},
    };
}

std::vector<NamedInput> saveJournalRegressions()
{
    return {
        {QStringLiteral("rename-out-of-the-folder"),
         saveJournal(2, {{QStringLiteral("index.dat.A1b2C3.tmp"), QStringLiteral("../beside")}}, {})},
        {QStringLiteral("removal-out-of-the-folder"), saveJournal(2, {}, {QStringLiteral("../beside")})},
        {QStringLiteral("rename-of-the-folder-itself"),
         saveJournal(2, {{QStringLiteral("."), QStringLiteral("x")}}, {})},
    };
}

} // namespace

std::vector<Target> archiveTargets()
{
    return {
        {"variant", runVariant, variantSeeds, variantRegressions},
        {"object-element", runObjectElement, objectElementSeeds, storedObjectRegressions},
        {"array-contents", runArrayContents, arrayContentsSeeds, arrayContentsRegressions},
        {"object-file-binary", runObjectFileBinary, objectFileBinarySeeds, nullptr},
        {"object-file-text", runObjectFileText, objectFileTextSeeds, nullptr},
        {"save-journal", runSaveJournal, saveJournalSeeds, saveJournalRegressions},
    };
}

} // namespace fuzz
