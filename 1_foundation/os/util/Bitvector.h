#pragma once
// The growable bit set in which the system passes sets of object ids: a dynamic_bitset of
// 64-bit words. The bounds-checked operations below take the place of the base class's
// same-named members; range-for over a Bitvector yields the indices of its set bits.

#include <boost/dynamic_bitset.hpp>

#include <cstdint>
#include <functional>
#include <iterator>

class Bitvector : public boost::dynamic_bitset<uint64_t>
{
public:
    using Base = boost::dynamic_bitset<uint64_t>;
    static constexpr uint32_t NoBit = 0xFFFFFFFFu;

    Bitvector() = default;
    explicit Bitvector(size_t sizeInBits) : Base(sizeInBits) { }
    Bitvector(const Base &bits) : Base(bits) { }

    // False beyond the size.
    bool test(size_t index) const { return index < size() && Base::test(index); }
    // Beyond the size: grows to index + 1 bits when allowed, else returns false unchanged.
    bool set(size_t index, bool grow = false);
    bool flip(size_t index, bool grow = false);
    // Beyond the size returns false; the size never changes.
    bool reset(size_t index);

    // (size + 7) / 8 bytes, bit i in byte i / 8 at position i mod 8 (least significant first).
    size_t byteCount() const { return (size() + 7) / 8; }
    void toBytes(uint8_t *destination) const;
    // Reads byteCount() bytes into the existing size.
    void fromBytes(const uint8_t *source);

    // One call per maximal run of set bits, with its first and last index, ascending.
    void forEachRange(const std::function<void(uint32_t first, uint32_t last)> &callback) const;

    class SetBitIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = uint32_t;
        using difference_type = std::ptrdiff_t;
        using pointer = const uint32_t *;
        using reference = uint32_t;

        SetBitIterator() = default;
        SetBitIterator(const Bitvector *bits, size_t index) : m_bits(bits), m_index(index) { }
        uint32_t operator*() const { return uint32_t(m_index); }
        SetBitIterator &operator++();
        SetBitIterator operator++(int)
        {
            SetBitIterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const SetBitIterator &other) const { return m_index == other.m_index; }
        bool operator!=(const SetBitIterator &other) const { return m_index != other.m_index; }

    private:
        const Bitvector *m_bits = nullptr;
        size_t m_index = npos;
    };

    SetBitIterator begin() const;
    SetBitIterator end() const { return SetBitIterator(); }
};

// A vector of the given size with only the given bit set (NoBit sets none).
Bitvector makeBitvector(size_t sizeInBits, uint32_t index);
