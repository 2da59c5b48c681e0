/*
 * Turns the bytes transferred for the panel scheduler into tables that a test can inspect.
 * Transfers only fill a staging buffer; an announcement decodes it, cross-checks descriptors
 * against outputs and replaces the current tables in one step under the lock. Waiting threads are
 * then woken and the listener is called, both after the lock is released. Faults in the tables
 * become text in the problem list and never stop the decoding.
 */
#include "hardware_simulation/blocks/PanelDescriptorDecoder.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace Simulation {

namespace {

uint32_t wordAt(const uint8_t *bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// A 13-bit two's-complement field.
int32_t signed13(uint32_t field)
{
    // Moves bit 12 of the field up to the sign bit, then shifts back with sign extension: 0x1800
    // becomes -2048 and 0x07FF stays 2047.
    return int32_t(field << 19) >> 19;
}

std::string problem(const char *format, int a, int b = 0, int c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The outputs of the descriptors and what does not fit between the two tables.
void checkTables(PanelDescriptorDecoder::Tables &tables)
{
    const int count = int(tables.descriptors.size());
    for (int i = 0; i < count; ++i)
        if (tables.descriptors[size_t(i)].reservedBits != 0)
            tables.problems.push_back(problem("descriptor %d sets bits 5-0 of word 0 (0x%02x)", i,
                                              int(tables.descriptors[size_t(i)].reservedBits)));
    for (int t = 0; t < PanelDescriptorDecoder::Outputs; ++t) {
        const int start = int(tables.outputs[size_t(t)].start);
        // An output has no length of its own: it ends where the next one starts, and the last ends
        // at the descriptor count. Equal starts make an empty output.
        const int end = t + 1 < PanelDescriptorDecoder::Outputs ? int(tables.outputs[size_t(t) + 1].start) : count;
        if (start > count) {
            tables.problems.push_back(problem("output %d starts at %d, beyond the %d descriptors", t, start, count));
            continue;
        }
        if (end < start) {
            tables.problems.push_back(
                problem("output %d starts at %d, after the next output's start (%d)", t, start, end));
            continue;
        }
        uint32_t pixels = 0;
        // The next output's start may lie beyond the table, so the end is clipped to the
        // descriptors that exist; the next output's own turn reports that start.
        for (int i = start; i < std::min(end, count); ++i) {
            PanelDescriptorDecoder::Descriptor &descriptor = tables.descriptors[size_t(i)];
            descriptor.output = t;
            pixels += descriptor.width * descriptor.height;
            // Only the directly following descriptor within the same output counts, so the last
            // descriptor of an output must have its follow bit clear.
            const bool sameCardNext =
                i + 1 < std::min(end, count) && tables.descriptors[size_t(i) + 1].card == descriptor.card;
            if (descriptor.followed != sameCardNext)
                tables.problems.push_back(problem(descriptor.followed ? "descriptor %d says a descriptor of its card "
                                                                        "follows on output %d, and none does"
                                                                      : "descriptor %d is followed by one of its card "
                                                                        "on output %d without saying so",
                                                  i, t));
        }
        if (pixels != (tables.outputs[size_t(t)].pixels & 0xFFFFFF))
            tables.problems.push_back(problem("output %d holds %d pixels by its descriptors, %d by its entry", t,
                                              int(pixels), int(tables.outputs[size_t(t)].pixels)));
    }
}

} // namespace

PanelDescriptorDecoder::Descriptor PanelDescriptorDecoder::decodedDescriptor(const uint32_t words[4])
{
    Descriptor d;
    d.width = words[0] >> 20 & 0x3FF;
    d.height = words[0] >> 10 & 0x3FF;
    d.quarterTurns = words[0] >> 8 & 3;
    d.followed = (words[0] & 0x80) != 0;
    d.firmwareFlag = (words[0] & 0x40) != 0;
    d.reservedBits = words[0] & 0x3F;
    // The field holds x - 2048, so a raw 0x1800 (-2048) gives x = 0 and a raw 0 gives x = 2048.
    d.x = signed13(words[1] >> 11 & 0x1FFF) + 2048;
    // The upper eleven bits come from word 1 and the lowest two from word 0; y = 2049 is stored as
    // 1, entirely in word 0.
    d.y = signed13((words[1] & 0x7FF) << 2 | words[0] >> 30) + 2048;
    d.red = words[2] >> 16 & 0xFFF;
    d.green = words[2] >> 4 & 0xFFF;
    d.blue = (words[2] & 0xF) << 8 | words[1] >> 24;
    // Port 0xABC arrives as 0xC at the top of word 2 and 0xAB at the bottom of word 3.
    d.port = words[2] >> 28 | (words[3] & 0xFF) << 4;
    d.card = words[3] >> 8;
    return d;
}

PanelDescriptorDecoder::Output PanelDescriptorDecoder::decodedOutput(const uint32_t words[2])
{
    Output output;
    // Start 300 (0x12C) is split into 0x2C in word 0 and 1 in word 1.
    output.start = words[0] >> 24 | (words[1] & 7) << 8;
    output.pixels = words[0] & 0xFFFFFF;
    output.pace = words[1] & ~7u;
    return output;
}

void PanelDescriptorDecoder::written(uint64_t offset, const uint8_t *data, size_t length)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (offset >= Bytes)
        return;
    // A transfer that runs past the output table is cut at its end; the excess is dropped.
    const size_t stored = size_t(std::min<uint64_t>(length, Bytes - offset));
    std::copy(data, data + stored, m_staged.begin() + ptrdiff_t(offset));
    // Keeps the furthest end reached, so a table sent in several pieces counts whole. Writes that
    // begin in the output table do not raise it.
    if (offset < DescriptorTableBytes)
        m_stagedDescriptorBytes =
            std::max(m_stagedDescriptorBytes, size_t(std::min<uint64_t>(offset + stored, DescriptorTableBytes)));
}

void PanelDescriptorDecoder::announced(bool transferred)
{
    Tables copy;
    std::function<void(const Tables &)> listener;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // Starts from empty tables, so an announcement of 0 leaves no descriptors and zeroed
        // outputs while the count still goes up.
        Tables tables;
        tables.announcements = m_tables.announcements + 1;
        if (transferred) {
            // Takes whole descriptors only: 40 staged bytes give two, and the odd 8 are reported
            // as a problem below.
            for (size_t at = 0; at + DescriptorBytes <= m_stagedDescriptorBytes; at += DescriptorBytes) {
                uint32_t words[4];
                for (size_t i = 0; i < 4; ++i)
                    words[i] = wordAt(m_staged.data() + at + 4 * i);
                tables.descriptors.push_back(decodedDescriptor(words));
            }
            for (size_t t = 0; t < size_t(Outputs); ++t) {
                const uint32_t words[2] = {wordAt(m_staged.data() + OutputTableOffset + 8 * t),
                                           wordAt(m_staged.data() + OutputTableOffset + 8 * t + 4)};
                tables.outputs[t] = decodedOutput(words);
            }
            if (m_stagedDescriptorBytes % DescriptorBytes != 0)
                tables.problems.push_back(
                    problem("%d bytes of descriptors are not whole descriptors", int(m_stagedDescriptorBytes)));
            checkTables(tables);
        }
        // Only the length is reset. The staged bytes stay, so an output table that is not sent
        // again is decoded again at the next announcement.
        m_stagedDescriptorBytes = 0;
        m_tables = tables;
        // The listener gets this private copy, because another announcement may replace m_tables
        // once the lock is released.
        copy = std::move(tables);
        listener = m_listener;
    }
    m_announced.notify_all();
    // Runs unlocked, so the listener may call tables() or setListener() without deadlock.
    if (listener)
        listener(copy);
}

PanelDescriptorDecoder::Tables PanelDescriptorDecoder::tables() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tables;
}

int PanelDescriptorDecoder::announcements() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_tables.announcements;
}

bool PanelDescriptorDecoder::waitForAnnouncement(int seen, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_lock);
    // Take the count from announcements() before triggering the write and pass it as seen; an
    // announcement made before the wait begins then still satisfies it.
    return m_announced.wait_for(lock, timeout, [&] { return m_tables.announcements > seen; });
}

void PanelDescriptorDecoder::setListener(std::function<void(const Tables &)> listener)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An announcement that has already copied the previous listener may still call it after this
    // returns.
    m_listener = std::move(listener);
}

std::string describedTables(const PanelDescriptorDecoder::Tables &tables)
{
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "tables %d fixtures %zu problems %zu\n", tables.announcements,
                  tables.descriptors.size(), tables.problems.size());
    text += line;
    for (const PanelDescriptorDecoder::Descriptor &d : tables.descriptors) {
        // The output column reads -1 for a descriptor that no output's range covers.
        std::snprintf(line, sizeof line,
                      "descriptor %d %06" PRIx32 " %" PRId32 " %" PRId32 " %" PRIu32 " %" PRIu32 " %" PRIu32
                      " %03" PRIx32 "\n",
                      d.output, d.card, d.x, d.y, d.width, d.height, d.quarterTurns, d.port);
        text += line;
    }
    // Problems are appended as strings, so the line buffer's 160 characters do not limit them
    // here.
    for (const std::string &problem : tables.problems)
        text += "problem " + problem + "\n";
    return text;
}

} // namespace Simulation
