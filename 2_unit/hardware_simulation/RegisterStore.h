#pragma once
// Sparse 32-bit registers: every offset reads what was last written there, 0 before. Offsets are
// byte offsets; each offset is one word of its own (the blocks' registers are aligned words, and
// an unaligned access reads the word stored at that offset). Thread-safe.

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace Simulation {

class RegisterStore
{
public:
    uint32_t get(uint64_t offset) const;
    void set(uint64_t offset, uint32_t value);
    // Read-modify-write of the bits in mask.
    void setBits(uint64_t offset, uint32_t mask, uint32_t value);
    void clear();

private:
    mutable std::mutex m_lock;
    std::unordered_map<uint64_t, uint32_t> m_words;
};

} // namespace Simulation
