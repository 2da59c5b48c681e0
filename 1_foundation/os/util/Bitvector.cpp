/*
 * Edits single bits within bounds, converts the set to and from bytes, and walks its set bits or
 * runs. An index is checked before the base class sees it, because dynamic_bitset only asserts the
 * range. The walks follow find_first and find_next, which end at npos.
 */
#include "os/util/Bitvector.h"

#include <cstring>

namespace {

// True when the index is inside the vector, after growing it to index + 1 bits when allowed.
bool reach(Bitvector &bits, size_t index, bool grow)
{
    if (index < bits.size())
        return true;
    if (!grow)
        return false;
    bits.resize(index + 1);
    return true;
}

} // namespace

bool Bitvector::set(size_t index, bool grow)
{
    if (!reach(*this, index, grow))
        return false;
    Base::set(index);
    return true;
}

bool Bitvector::flip(size_t index, bool grow)
{
    if (!reach(*this, index, grow))
        return false;
    Base::flip(index);
    return true;
}

bool Bitvector::reset(size_t index)
{
    if (index >= size())
        return false;
    Base::reset(index);
    return true;
}

void Bitvector::toBytes(uint8_t *destination) const
{
    const size_t count = byteCount();
    if (count == 0)
        return; // an empty set writes nothing, and its destination may be null
    memset(destination, 0, count);
    for (size_t i = find_first(); i != npos; i = find_next(i))
        destination[i / 8] |= uint8_t(1u << (i % 8));
}

void Bitvector::fromBytes(const uint8_t *source)
{
    // Base::set takes the bit's value second, where this class's set takes the permission to grow.
    // Clear bits are written too, so nothing of the old contents remains.
    for (size_t i = 0; i < size(); ++i)
        Base::set(i, (source[i / 8] >> (i % 8)) & 1u);
}

void Bitvector::forEachRange(const std::function<void(uint32_t, uint32_t)> &callback) const
{
    size_t first = find_first();
    while (first != npos) {
        size_t last = first;
        while (last + 1 < size() && Base::test(last + 1))
            ++last;
        // Bits 2, 3, 4 and 7 give the calls (2, 4) and (7, 7).
        callback(uint32_t(first), uint32_t(last));
        first = find_next(last);
    }
}

Bitvector::SetBitIterator &Bitvector::SetBitIterator::operator++()
{
    // Running out leaves npos, which the end iterator also holds, so the two compare equal.
    m_index = m_bits->find_next(m_index);
    if (m_index == npos)
        m_bits = nullptr;
    return *this;
}

Bitvector::SetBitIterator Bitvector::begin() const
{
    const size_t first = find_first();
    return first == npos ? end() : SetBitIterator(this, first);
}

Bitvector makeBitvector(size_t sizeInBits, uint32_t index)
{
    Bitvector bits(sizeInBits);
    if (index != Bitvector::NoBit)
        bits.set(index);
    return bits;
}
