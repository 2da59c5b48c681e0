/*
 * Decodes typed values through one QDataStream, m_data, attached either to m_file or to a caller's
 * device, and turns failed reads into exceptions. The plain operators go through readValue, which
 * checks for a device, reads, then checks the stream status. Lists and variants are built on those
 * operators, with element counts checked before the elements are read and nesting depth passed
 * down through readVariant. Whether m_device is set decides if isOpen, checkStatus and bytesLeft
 * answer for the device or for the file, so open and setDevice both close the old file before
 * changing it.
 */
#include "archive/BinaryInStream.h"

#include "archive/BinaryStreamFormat.h"
#include "archive/ClassRegistry.h"
#include "archive/VersionException.h"

#include <QIODevice>
#include <QMetaType>

#include <climits>
#include <stdexcept>

namespace {

// Nested variant containers deeper than this are taken for corrupt data rather than recursed into.
constexpr int MaxVariantDepth = 64;
// The smallest encodings of one element: a variant is its type id and null flag, a string or byte
// array its length.
constexpr uint64_t MinimumVariantBytes = 5;
constexpr uint64_t MinimumLengthPrefixedBytes = 4;

// For when there is nothing to read from: no device attached, or a file that is closed or in
// error. Running out of bytes has its own message.
[[noreturn]] void failRead()
{
    throw std::runtime_error("Error reading from file");
}

[[noreturn]] void failCorrupt()
{
    throw std::runtime_error("Corrupt data in stream");
}

[[noreturn]] void failInvalidFormat()
{
    throw std::runtime_error("Error file not in valid format");
}

} // namespace

BinaryInStream::BinaryInStream()
{
    BinaryStreamFormat::resetDataStream(m_data);
}

BinaryInStream::~BinaryInStream()
{
    close();
}

// A version equal to maxVersion is accepted. The header is read in full first, so userData is
// already filled when version_exception is thrown.
void BinaryInStream::open(const QString &path, uint16_t maxVersion, QByteArray *userData)
{
    close();
    m_device = nullptr;
    m_file.setFileName(path);
    if (!m_file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    m_fileSize = m_file.size();
    m_data.setDevice(&m_file);
    BinaryStreamFormat::resetDataStream(m_data);
    readHeader(userData);
    if (version() > maxVersion)
        throw version_exception(maxVersion, version());
}

// The two magic numbers differ in field order: version then user data for Magic, user data then
// version for OldMagic. QDataStream keeps its first error, so one status check after both fields
// covers them.
void BinaryInStream::readHeader(QByteArray *userData)
{
    quint64 magic = 0;
    quint16 streamVersion = 0;
    QByteArray data;
    m_data >> magic;
    if (m_data.status() != QDataStream::Ok)
        failInvalidFormat();
    if (magic == BinaryStreamFormat::Magic)
        m_data >> streamVersion >> data;
    else if (magic == BinaryStreamFormat::OldMagic)
        m_data >> data >> streamVersion;
    else
        failInvalidFormat();
    if (m_data.status() != QDataStream::Ok)
        failInvalidFormat();
    setVersion(streamVersion);
    if (userData)
        *userData = data;
}

void BinaryInStream::setDevice(QIODevice *device)
{
    close();
    m_device = device;
    m_data.setDevice(device);
    BinaryStreamFormat::resetDataStream(m_data);
}

// Acts on the file only: an outside device stays attached and m_device stays set. The stream lets
// go of the file before it is closed.
void BinaryInStream::close()
{
    if (!m_file.isOpen())
        return;
    m_data.setDevice(nullptr);
    m_file.close();
}

void BinaryInStream::setFloatingPointPrecision(QDataStream::FloatingPointPrecision precision)
{
    m_data.setFloatingPointPrecision(precision);
}

QDataStream::FloatingPointPrecision BinaryInStream::floatingPointPrecision() const
{
    return m_data.floatingPointPrecision();
}

bool BinaryInStream::isOpen() const
{
    if (m_device)
        return true;
    return m_file.isOpen() && m_file.isReadable();
}

// The status stays set after a failure, so later reads through readValue throw too until it is
// reset.
void BinaryInStream::throwOnFailedRead()
{
    switch (m_data.status()) {
    case QDataStream::Ok:
        return;
    case QDataStream::ReadPastEnd:
        throw std::runtime_error("Read past the end of the data");
    default:
        failCorrupt();
    }
}

template<class T> InStream &BinaryInStream::readValue(T &value)
{
    // Without a device QDataStream yields a zero and leaves its status Ok, so the check after the
    // read would not notice.
    if (!m_data.device())
        failRead();
    m_data >> value;
    throwOnFailedRead();
    return *this;
}

InStream &BinaryInStream::operator>>(qint64 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(qint32 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(qint16 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(qint8 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(quint64 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(quint32 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(quint16 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(quint8 &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(float &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(double &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(bool &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QString &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QPoint &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QPointF &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QByteArray &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QUuid &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QDateTime &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QDate &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QTime &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QRect &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QRectF &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QSize &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QSizeF &value)
{
    return readValue(value);
}

InStream &BinaryInStream::operator>>(QVariant &value)
{
    readVariant(value, 0);
    return *this;
}

InStream &BinaryInStream::operator>>(QStringList &value)
{
    readStringList(value);
    return *this;
}

QString BinaryInStream::readString()
{
    QString text;
    readValue(text);
    return text;
}

// Fills a local list first, so value loses its old elements on success and is left untouched when
// a read throws.
void BinaryInStream::readStringList(QStringList &value)
{
    QStringList list;
    readCountedList(list, MinimumLengthPrefixedBytes, [this] { return readString(); });
    value = list;
}

template<class List, class ReadElement>
void BinaryInStream::readCountedList(List &list, uint64_t minimumBytesEach, ReadElement readElement)
{
    quint32 count = 0;
    *this >> count;
    // Done before the loop so that a corrupt count fails at once: 1000 variants at 5 bytes each
    // need at least 5000 bytes left. The list then grows only as elements are really read.
    checkCount(count, minimumBytesEach);
    for (quint32 i = 0; i < count; ++i)
        list.append(readElement());
}

// The data-stream form of a QVariant: uint32 type id, int8 null flag, for user types the type's
// name, then the value. Qt's own reader reserves room for a container's element count before it
// reads a single element, so the containers Qt Core can hold are read here with their counts
// checked against the bytes left; every other type goes to Qt's reader of that type.
void BinaryInStream::readVariant(QVariant &value, int depth)
{
    // The outermost variant has depth 0, so depth 64 is still read and depth 65 is refused.
    if (depth > MaxVariantDepth)
        failCorrupt();
    quint32 typeId = 0;
    qint8 isNull = 0;
    *this >> typeId >> isNull;
    if (typeId == QMetaType::User) {
        QByteArray name;
        *this >> name;
        // The numeric id of a user type can differ between processes, so the stream carries its
        // name, which is looked up here. A name not registered in this process is treated as
        // corrupt data.
        typeId = quint32(QMetaType::type(name.constData()));
        if (typeId == QMetaType::UnknownType)
            failCorrupt();
    }
    if (typeId == QMetaType::UnknownType) {
        value = QVariant();
        return;
    }
    if (!QMetaType::isRegistered(int(typeId)))
        failCorrupt();

    // The flag only chooses between a null variant and a default-constructed value; the value's
    // bytes are read in both cases. They are read straight into result's own storage through data,
    // and value is assigned last, so a throw leaves it unchanged.
    QVariant result = isNull ? QVariant(QVariant::Type(typeId)) : QVariant(int(typeId), nullptr);
    void *data = result.data();
    switch (typeId) {
    case QMetaType::QVariantList:
        readCountedList(*static_cast<QVariantList *>(data), MinimumVariantBytes, [this, depth] {
            QVariant element;
            readVariant(element, depth + 1);
            return element;
        });
        break;
    case QMetaType::QStringList:
        readStringList(*static_cast<QStringList *>(data));
        break;
    case QMetaType::QByteArrayList:
        readCountedList(*static_cast<QByteArrayList *>(data), MinimumLengthPrefixedBytes, [this] {
            QByteArray element;
            *this >> element;
            return element;
        });
        break;
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        quint32 count = 0;
        *this >> count;
        // An entry takes at least 4 bytes for the key's length and 5 for the variant, so 100
        // entries need 900 bytes. If a key occurs twice, insert keeps the later element.
        checkCount(count, MinimumLengthPrefixedBytes + MinimumVariantBytes);
        for (quint32 i = 0; i < count; ++i) {
            const QString key = readString();
            QVariant element;
            readVariant(element, depth + 1);
            if (typeId == QMetaType::QVariantMap)
                static_cast<QVariantMap *>(data)->insert(key, element);
            else
                static_cast<QVariantHash *>(data)->insert(key, element);
        }
        break;
    }
    default:
        if (!m_data.device())
            failRead();
        if (!QMetaType::load(m_data, int(typeId), data))
            failCorrupt();
        // load reports whether the type can be streamed, not whether the bytes were there, so the
        // stream status must be checked as well.
        throwOnFailedRead();
        break;
    }
    value = result;
}

// Consumes the two code bytes even on a mismatch; peekType looks at them without consuming. The
// message names the expected tag, not the one found, and the lookup itself throws for an
// unregistered code.
uint32_t BinaryInStream::beginType(uint32_t code)
{
    quint16 found = 0;
    *this >> found;
    if (found != code)
        throw std::runtime_error(QStringLiteral("Tag mismatch when trying to read opening tag %1")
                                     .arg(Archive::ClassRegistry::instance().tagName(code))
                                     .toLatin1()
                                     .toStdString());
    return code;
}

// The binary form has no closing mark, so there is nothing to read.
void BinaryInStream::endType(uint32_t) { }

void BinaryInStream::readRaw(char *destination, uint32_t length)
{
    if (length == 0)
        return;
    if (!m_data.device())
        failRead();
    // readRawData takes an int, so a larger length would turn negative in the cast.
    if (length > uint32_t(INT_MAX))
        failCorrupt();
    checkCount(length, 1);
    if (m_data.readRawData(destination, int(length)) != int(length))
        throw std::runtime_error("Read past the end of the data");
}

uint16_t BinaryInStream::peekType()
{
    checkStatus();
    QIODevice *device = m_data.device();
    if (!device)
        return 0;
    char bytes[2];
    if (device->peek(bytes, 2) != 2)
        return 0;
    // Big-endian, as beginType reads it: bytes 01 02 give 258. The casts to uint8_t stop a signed
    // char of 0x80 or more from setting the upper bits.
    return uint16_t((uint8_t(bytes[0]) << 8) | uint8_t(bytes[1]));
}

// An outside device is not examined here; its failures show up in the reads themselves.
void BinaryInStream::checkStatus()
{
    if (m_device)
        return;
    if (!m_file.isOpen() || m_file.error() != QFileDevice::NoError)
        failRead();
}

uint64_t BinaryInStream::bytesLeft() const
{
    if (m_device) {
        if (m_device->isSequential())
            return UnknownLength;
        const qint64 left = m_device->size() - m_device->pos();
        return left > 0 ? uint64_t(left) : 0;
    }
    if (!m_file.isOpen())
        return 0;
    // Uses the size taken in open, so bytes appended to the file later are not counted. A position
    // past that size gives 0 rather than a huge unsigned number.
    const qint64 left = m_fileSize - m_file.pos();
    return left > 0 ? uint64_t(left) : 0;
}
