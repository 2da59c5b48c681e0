/*
 * Routes each 32-bit access either to the block attached over its offset or to the plain store of
 * the BAR, and logs it. Attached ranges never overlap, which lets a lookup examine a single
 * candidate. The lock covers the range, stuck-bit and push-source tables and is released before a
 * block runs; the shared pointer copied out keeps the block alive meanwhile.
 */
#include "hardware_simulation/Board.h"

#include <iterator>

namespace Simulation {

Board::Board(const BoardProfile &profile) : m_profile(profile) { }

std::shared_ptr<RegisterBlock> Board::findBlock(unsigned bar, uint64_t offset, uint64_t &base) const
{
    const std::map<uint64_t, Range> &ranges = m_ranges.at(bar);
    // The only range that can hold the offset is the last one starting at or below it, just before
    // upper_bound. With a range of 0x80 bytes at 0x100, offset 0x17F is inside and 0x180 is not.
    auto above = ranges.upper_bound(offset);
    if (above == ranges.begin())
        return nullptr;
    auto range = std::prev(above);
    if (offset - range->first >= range->second.bytes)
        return nullptr;
    base = range->first;
    return range->second.block;
}

uint32_t Board::read(unsigned bar, uint64_t offset)
{
    uint64_t base = 0;
    std::shared_ptr<RegisterBlock> block;
    Stuck stuck;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        block = findBlock(bar, offset, base);
        auto found = m_stuck.find({bar, offset});
        if (found != m_stuck.end())
            stuck = found->second;
    }
    uint32_t value = block ? block->read(offset - base) : m_registers.at(bar).get(offset);
    // Without an entry the mask is 0 and the value passes unchanged. With mask 0x3 and stuck value
    // 0x1, 0xF2 reads as 0xF1. The log gets this final value, as the host sees it.
    value = (value & ~stuck.mask) | (stuck.value & stuck.mask);
    m_log.record(BoardEvent{BoardEvent::Kind::RegisterRead, bar, offset, value, 0, 0});
    return value;
}

void Board::write(unsigned bar, uint64_t offset, uint32_t value)
{
    // Logged before the block runs, so anything the block records while handling the write comes
    // after it.
    m_log.record(BoardEvent{BoardEvent::Kind::RegisterWrite, bar, offset, value, 0, 0});
    uint64_t base = 0;
    std::shared_ptr<RegisterBlock> block;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        block = findBlock(bar, offset, base);
    }
    if (block)
        block->write(offset - base, value);
    else
        m_registers.at(bar).set(offset, value);
}

RegisterStore &Board::registers(unsigned bar)
{
    return m_registers.at(bar);
}

bool Board::attach(unsigned bar, uint64_t offset, uint64_t bytes, std::shared_ptr<RegisterBlock> block)
{
    // The bar is checked before it is used as an index. Subtracting the offset, already known to
    // fit, avoids the overflow that offset + bytes could have.
    if (bar >= NERIN_BAR_COUNT || !block || bytes == 0 || offset > m_profile.barBytes[bar] ||
        bytes > m_profile.barBytes[bar] - offset)
        return false;
    std::lock_guard<std::mutex> lock(m_lock);
    std::map<uint64_t, Range> &ranges = m_ranges[bar];
    auto above = ranges.lower_bound(offset);
    // The next range starts at or above the offset, so the difference cannot wrap; an equal start
    // gives 0 and is refused. Ranges that merely touch are accepted.
    if (above != ranges.end() && above->first - offset < bytes)
        return false;
    if (above != ranges.begin()) {
        auto below = std::prev(above);
        if (offset - below->first < below->second.bytes)
            return false;
    }
    ranges.emplace(offset, Range{bytes, std::move(block)});
    return true;
}

std::vector<std::pair<uint64_t, uint64_t>> Board::blockRanges(unsigned bar) const
{
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    if (bar >= NERIN_BAR_COUNT)
        return ranges;
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto &[offset, range] : m_ranges[bar])
        ranges.emplace_back(offset, range.bytes);
    return ranges;
}

std::shared_ptr<RegisterBlock> Board::blockAt(unsigned bar, uint64_t offset) const
{
    if (bar >= NERIN_BAR_COUNT)
        return nullptr;
    std::lock_guard<std::mutex> lock(m_lock);
    uint64_t base = 0;
    return findBlock(bar, offset, base);
}

void Board::stickBits(unsigned bar, uint64_t offset, uint32_t mask, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces any earlier mask for this register rather than merging with it.
    m_stuck[{bar, offset}] = Stuck{mask, value};
}

void Board::unstickBits(unsigned bar, uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_stuck.erase({bar, offset});
}

void Board::setPushSource(unsigned slot, std::shared_ptr<PushSource> source)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_pushSources.at(slot) = std::move(source);
}

std::shared_ptr<PushSource> Board::pushSource(unsigned slot) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pushSources.at(slot);
}

} // namespace Simulation
