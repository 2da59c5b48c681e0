/*
 * Supplies the base-class writers for composite values and for the platform's long types. They use
 * only the virtual operations, so each encoding gets them without code of its own.
 */
#include "archive/OutStream.h"

#include "archive/TypeCodes.h"

#include <vector>

OutStream::OutStream(uint16_t version, bool safeWrite) : m_version(version), m_safeWrite(safeWrite) { }

OutStream::~OutStream() = default;

bool OutStream::isValid() const
{
    return true;
}

void OutStream::close() { }

OutStream &OutStream::operator<<(const Bitvector &value)
{
    beginType(Archive::TypeCode::Bitvector, true);
    *this << quint32(value.size());
    std::vector<uint8_t> bytes(value.byteCount());
    value.toBytes(bytes.data());
    // An empty vector is stored as its size 0 with no raw part, so a reader has to skip the raw
    // read in that case.
    if (!bytes.empty())
        writeRaw(reinterpret_cast<const char *>(bytes.data()), uint32_t(bytes.size()));
    endType(Archive::TypeCode::Bitvector);
    return *this;
}

OutStream &OutStream::operator<<(const DateTime &value)
{
    beginType(Archive::TypeCode::DateTime, true);
    *this << value.year << value.month << value.day << value.hour << value.minute << value.second << value.hundredths;
    endType(Archive::TypeCode::DateTime);
    return *this;
}

// long has 32 bits on some platforms and 64 on others; the cast gives it one stored form.
OutStream &OutStream::operator<<(long value)
{
    return *this << qint64(value);
}

OutStream &OutStream::operator<<(unsigned long value)
{
    return *this << qint64(value);
}
