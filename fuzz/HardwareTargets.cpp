// Targets of hardware access: the SDI receivers' microcode file, decoded, encoded again to the
// same bytes, and turned into the load table written to the chips.

#include "FuzzTarget.h"

#include "hardware/SdiRxMicrocode.h"

#include <string>
#include <vector>

namespace fuzz {
namespace {

// ---- sdi-microcode: "/usr/local/zentavo/fpga/sdi_rx.mcode".

void runSdiMicrocode(const uint8_t *data, size_t size)
{
    std::vector<uint16_t> words;
    std::string error;
    const bool decoded = Nerin::SdiRxMicrocode::decode(data, size, words, error);
    if (decoded != error.empty())
        fail("a microcode decode's result disagrees with its reason");
    if (!decoded)
        return;
    if (words.size() != Nerin::SdiRxMicrocode::WordCount)
        fail("a decoded microcode has another word count");
    if (Nerin::SdiRxMicrocode::encode(words) != std::vector<uint8_t>(data, data + size))
        fail("a decoded microcode encodes to other bytes");
    if (Nerin::SdiRxMicrocode::loadTable(words).size() != Nerin::SdiRxMicrocode::LoadEntries)
        fail("a load table of another length");
}

std::vector<NamedInput> sdiMicrocodeSeeds()
{
    std::vector<uint16_t> words(Nerin::SdiRxMicrocode::WordCount);
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = uint16_t(i * 40503u);
    const std::vector<uint8_t> file = Nerin::SdiRxMicrocode::encode(words);
    return {{QStringLiteral("microcode"), QByteArray(reinterpret_cast<const char *>(file.data()), int(file.size()))}};
}

} // namespace

std::vector<Target> hardwareTargets()
{
    return {
        {"sdi-microcode", runSdiMicrocode, sdiMicrocodeSeeds, nullptr},
    };
}

} // namespace fuzz
