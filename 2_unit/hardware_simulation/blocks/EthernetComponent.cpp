/*
 * Models the registers of one pipeline component and places a set of them on a board. The kind
 * picks a layout once, at construction: which bits the host may write, which offsets start a
 * 64-bit counter, and how long the range is. Host reads and writes are filtered through that
 * layout, while the hardware-side setters bypass the write masks. Both sides meet in the same
 * register store, apart from the counter latches and the multiplexer's current output, which are
 * held separately.
 */
#include "hardware_simulation/blocks/EthernetComponent.h"

#include "hardware_simulation/Board.h"

#include <memory>
#include <utility>
#include <vector>

namespace Simulation {

namespace {

struct ComponentLayout
{
    // Maps a control word's offset to its host-writable bits; an offset that is not listed ignores
    // host writes.
    std::map<uint64_t, uint32_t> controls;
    std::set<uint64_t> counters64;
    uint64_t bytes;
};

ComponentLayout layoutOf(EthernetComponent::Kind kind)
{
    using Kind = EthernetComponent::Kind;
    switch (kind) {
    case Kind::Deserializer:
        return {{}, {0x10, 0x20, 0x28, 0x30, 0x38}, 0x40};
    case Kind::Serializer:
        return {{{0x38, 0xFF}}, {0x10, 0x18, 0x20, 0x28}, 0x40};
    case Kind::Mac:
        // The counters skip 0x78 because its high word would be 0x7C, the control word, and read()
        // would then answer 0x7C from the latch.
        return {{{0x7C, 0xFF}},
                {0x08, 0x10, 0x18, 0x20, 0x28, 0x30, 0x40, 0x48, 0x50, 0x58, 0x60, 0x68, 0x70, 0x80},
                0x100};
    case Kind::TransmitBuffer:
        return {{{0x00, 0xFFFFFF00}}, {}, 0x50};
    case Kind::ReceiveBuffer:
        return {{}, {}, 0x60};
    case Kind::Inspector:
        return {{{0x00, 0xF}}, {}, 0x80};
    case Kind::Tagger:
        return {{{0x00, 0x77}, {0x04, 0xFFFFFFFF}}, {}, 0x10};
    case Kind::Stripper:
        return {{{0x00, 0x7}}, {}, 0x10};
    case Kind::Padder:
        return {{}, {}, 0x10};
    case Kind::Snooper:
        return {{{0x00, 0x7}}, {}, 0x20};
    case Kind::Multiplexer:
        return {{{0x00, 0x7}, {0x08, 0x1}}, {}, 0x10};
    }
    return {{}, {}, 0x10};
}

} // namespace

EthernetComponent::EthernetComponent(Kind kind) : m_kind(kind)
{
    ComponentLayout layout = layoutOf(kind);
    m_controlMasks = std::move(layout.controls);
    m_counters64 = std::move(layout.counters64);
}

uint64_t EthernetComponent::bytes(Kind kind)
{
    return layoutOf(kind).bytes;
}

void EthernetComponent::setStatus(uint64_t offset, uint32_t value)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The current output lives outside the register store, so the hardware can switch it without
    // changing the "next" word at 0x00.
    if (m_kind == Kind::Multiplexer && offset == 0x04)
        m_currentOutput = value;
    else
        m_registers.set(offset, value);
}

void EthernetComponent::setCounter64(uint64_t offset, uint64_t value)
{
    // Both halves change under one lock, so a low-word read cannot latch a high word from another
    // value. For 0x100000002 the low word is 2 and the high word 1.
    std::lock_guard<std::mutex> lock(m_lock);
    m_registers.set(offset, static_cast<uint32_t>(value));
    m_registers.set(offset + 4, static_cast<uint32_t>(value >> 32));
}

uint32_t EthernetComponent::control(uint64_t offset) const
{
    return m_registers.get(offset);
}

uint32_t EthernetComponent::read(uint64_t offset)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_kind == Kind::Multiplexer && offset == 0x04)
        return m_currentOutput;
    if (m_counters64.count(offset)) {
        // If the counter goes from 0xFFFFFFFF to 0x100000000 between the host's two reads, the
        // host still gets 0xFFFFFFFF and 0, which belong together.
        m_latchedHigh[offset + 4] = m_registers.get(offset + 4);
        return m_registers.get(offset);
    }
    // The first test keeps the unsigned subtraction from wrapping for offsets below 4.
    if (offset >= 4 && m_counters64.count(offset - 4))
        return m_latchedHigh[offset];
    return m_registers.get(offset);
}

void EthernetComponent::write(uint64_t offset, uint32_t value)
{
    // The masks do not change after construction, so this lookup needs no lock.
    auto control = m_controlMasks.find(offset);
    if (control == m_controlMasks.end())
        return;
    std::lock_guard<std::mutex> lock(m_lock);
    const uint32_t mask = control->second;
    // Bits outside the mask stay the hardware's: with mask 0xFFFFFF00 and 5 stored, writing
    // 0x12345678 leaves 0x12345605.
    m_registers.set(offset, (m_registers.get(offset) & ~mask) | (value & mask));
    // Writing the same selection again also counts, and overrides an output set through setStatus.
    if (m_kind == Kind::Multiplexer && offset == 0x00)
        m_currentOutput = value & mask;
}

void attachEthernetPipeline(Board &board)
{
    using Kind = EthernetComponent::Kind;
    const uint16_t device = board.profile().pciDevice;
    // The variant comes from the PCI device id alone; an id other than these two gets the Ostrel
    // set.
    const bool brisal = device == 0xE305 || device == 0xE308;
    std::vector<std::pair<uint64_t, Kind>> components = {{0x800080, Kind::Deserializer}, {0x8000C0, Kind::Serializer}};
    if (brisal) {
        components.insert(components.end(),
                          {{0x1000000, Kind::Mac},
                           {0x1000400, Kind::ReceiveBuffer},
                           {0x1000800, Kind::TransmitBuffer},
                           {0x1000C00, Kind::Padder}});
    } else {
        components.insert(components.end(),
                          {{0x0, Kind::TransmitBuffer},
                           {0x400, Kind::ReceiveBuffer},
                           {0x800, Kind::Inspector},
                           {0x880, Kind::Stripper},
                           {0x900, Kind::Padder},
                           {0x1000, Kind::Snooper},
                           {0x1040, Kind::Snooper},
                           {0x1100, Kind::Multiplexer},
                           {0x1120, Kind::Multiplexer}});
        // Ports start at 0x100000, 0x200000, 0x300000 and 0x400000. Within a port the inspector's
        // 0x80 bytes end where the tagger starts, and the tagger's 0x10 where the stripper starts,
        // so larger sizes in layoutOf would overlap.
        for (uint64_t port = 0; port < 4; port++) {
            const uint64_t mac = 0x100000 * (port + 1);
            components.insert(components.end(),
                              {{mac, Kind::Mac},
                               {mac + 0x1000, Kind::Inspector},
                               {mac + 0x1080, Kind::Tagger},
                               {mac + 0x1090, Kind::Stripper}});
        }
    }
    for (const auto &[offset, kind] : components)
        board.attach(EthernetComponent::Bar, offset, EthernetComponent::bytes(kind),
                     std::make_shared<EthernetComponent>(kind));
}

} // namespace Simulation
