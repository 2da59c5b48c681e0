#include "archive/InStream.h"

#include "archive/TypeCodes.h"

#include <stdexcept>
#include <string>

InStream::~InStream() = default;

bool InStream::isValid() const
{
    return true;
}

InStream &InStream::operator>>(Bitvector &value)
{
    beginType(Archive::TypeCode::Bitvector);
    quint32 bitCount = 0;
    *this >> bitCount;
    const uint64_t byteCount = (uint64_t(bitCount) + 7) / 8;
    checkCount(byteCount, 1);
    std::vector<uint8_t> bytes(byteCount);
    if (byteCount)
        readRaw(reinterpret_cast<char *>(bytes.data()), uint32_t(byteCount));
    value.clear();
    value.resize(bitCount);
    value.fromBytes(bytes.data());
    endType(Archive::TypeCode::Bitvector);
    return *this;
}

InStream &InStream::operator>>(DateTime &value)
{
    beginType(Archive::TypeCode::DateTime);
    *this >> value.year >> value.month >> value.day >> value.hour >> value.minute >> value.second >> value.hundredths;
    endType(Archive::TypeCode::DateTime);
    return *this;
}

InStream &InStream::operator>>(long &value)
{
    qint64 wide = 0;
    *this >> wide;
    value = long(wide);
    return *this;
}

InStream &InStream::operator>>(unsigned long &value)
{
    qint64 wide = 0;
    *this >> wide;
    value = static_cast<unsigned long>(wide);
    return *this;
}

uint64_t InStream::bytesLeft() const
{
    return UnknownLength;
}

void InStream::checkCount(uint64_t count, uint64_t minimumBytesEach) const
{
    const uint64_t left = bytesLeft();
    if (left == UnknownLength || minimumBytesEach == 0)
        return;
    if (count > left / minimumBytesEach)
        throw std::runtime_error("Count " + std::to_string(count) + " exceeds the data left in the stream");
}

void InStream::setContext(int index, const QVariant &value)
{
    if (index < 0)
        return;
    if (size_t(index) >= m_context.size())
        m_context.resize(size_t(index) + 1);
    m_context[size_t(index)] = value;
}

QVariant InStream::context(int index) const
{
    if (index < 0 || size_t(index) >= m_context.size())
        return QVariant();
    return m_context[size_t(index)];
}
