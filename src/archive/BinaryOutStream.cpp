#include "archive/BinaryOutStream.h"

#include "archive/BinaryStreamFormat.h"

#include <QIODevice>

#include <stdexcept>
#include <string>

BinaryOutStream::BinaryOutStream(uint16_t version, bool safeWrite) : OutStream(version, safeWrite)
{
    BinaryStreamFormat::resetDataStream(m_data);
}

BinaryOutStream::~BinaryOutStream()
{
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.finish(written);
}

void BinaryOutStream::openFile(const QString &path, RenameJournal *journal)
{
    close();
    m_device = nullptr;
    m_file.open(path, journal);
    m_data.setDevice(&m_file.device());
    BinaryStreamFormat::resetDataStream(m_data);
}

void BinaryOutStream::open(const QString &path, const QByteArray *userData, RenameJournal *journal)
{
    openFile(path, journal);
    writeHeader(userData);
}

void BinaryOutStream::writeHeader(const QByteArray *userData)
{
    m_data << BinaryStreamFormat::Magic << quint16(version()) << (userData ? *userData : QByteArray());
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    close();
    m_device = device;
    m_data.setDevice(device);
    BinaryStreamFormat::resetDataStream(m_data);
}

void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    const bool written = m_data.status() == QDataStream::Ok;
    m_data.setDevice(nullptr);
    m_file.commit(written);
}

bool BinaryOutStream::isOpen() const
{
    return m_file.isOpen() && m_file.device().isWritable();
}

OutStream &BinaryOutStream::operator<<(qint64 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(qint32 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(qint16 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(qint8 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(quint64 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(quint32 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(quint16 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(quint8 value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(float value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(double value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(bool value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QString &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QPoint &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QPointF &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QByteArray &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QUuid &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QDateTime &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QDate &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QTime &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QRect &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QRectF &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QSize &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QSizeF &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QVariant &value)
{
    m_data << value;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QStringList &value)
{
    m_data << value;
    return *this;
}

void BinaryOutStream::beginType(uint32_t code, bool)
{
    if (code > 0xFFFFu)
        throw std::runtime_error("Type code " + std::to_string(code) + " does not fit a binary stream");
    m_data << quint16(code);
}

void BinaryOutStream::endType(uint32_t) { }

void BinaryOutStream::writeRaw(const char *source, uint32_t length)
{
    if (length)
        m_data.writeRawData(source, int(length));
}

void BinaryOutStream::checkStatus()
{
    if (m_device)
        return;
    if (!m_file.isOpen() || m_file.device().failed() || m_data.status() != QDataStream::Ok)
        throw std::runtime_error("Error writing to file");
}
