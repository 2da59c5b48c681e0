// Targets of hardware access: the SDI receivers' microcode file, decoded, encoded again to the
// same bytes, and turned into the load table written to the chips; a histogram record pushed by
// the board, drawn in every view of the histogram widget.

#include "FuzzTarget.h"

#include "hardware/HistogramData.h"
#include "hardware/SdiRxMicrocode.h"
#include "vortan_widgets/HistogramDrawing.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// ---- histogram-data: a histogram record of push slot 1 (4,112 bytes).

// Every view and scale into images of the widget's heights and of heights below and above them:
// nothing is drawn outside a band (the parade's gaps and the rows under a short image stay black),
// and every pixel stays opaque.
void drawEverywhere(const HistogramData &data, int width)
{
    for (int height : {1, 40, 200}) {
        QImage image(width, height, QImage::Format_ARGB32);
        for (int mode = HistogramDrawing::Luma; mode <= HistogramDrawing::RgbOverlaid + 1; ++mode) {
            for (int scale : {HistogramDrawing::Linear, HistogramDrawing::Logarithmic}) {
                image.fill(0xFF000000);
                HistogramDrawing::draw(image, data, mode, scale, 32, 2);
                for (int y = 0; y < height; ++y) {
                    const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
                    const bool gap =
                        mode == HistogramDrawing::RgbParade && ((y >= 32 && y < 34) || (y >= 66 && y < 68) || y >= 100);
                    const bool none = mode > HistogramDrawing::RgbOverlaid;
                    for (int x = 0; x < width; ++x) {
                        const QRgb pixel = row[x];
                        if (qAlpha(pixel) != 255)
                            fail("a histogram pixel lost its opacity");
                        if ((gap || none) && pixel != 0xFF000000)
                            fail("a histogram bar outside its band");
                    }
                }
            }
        }
    }
}

void runHistogramData(const uint8_t *data, size_t size)
{
    // As the capture takes a push: a buffer of another size is an all-zero record.
    const HistogramDataPtr pushed = HistogramData::fromBuffer(data, size);
    for (uint8_t byte : pushed->bytes)
        if (size != HistogramData::Size && byte != 0)
            fail("a push of the wrong size kept its bytes");
    // The bytes there are, as a record padded with zeros, so that short inputs reach the drawing.
    HistogramData record;
    std::memcpy(record.bytes.data(), data, std::min(size, HistogramData::Size));
    const int width = size > HistogramData::Size ? 1 + data[HistogramData::Size] % 600 : 256;
    drawEverywhere(*pushed, 128);
    drawEverywhere(record, width);
}

HistogramData histogramRecord(uint32_t (*bin)(int channel, int bin), const uint32_t (&largest)[4])
{
    HistogramData record;
    for (int channel = 0; channel < 4; ++channel) {
        for (int n = 0; n < 256; ++n)
            qToLittleEndian<quint32>(bin(channel, n), record.bytes.data() + 4 * (channel * 256 + n));
        qToLittleEndian<quint32>(largest[channel], record.bytes.data() + 4 * (1024 + channel));
    }
    return record;
}

QByteArray histogramBytes(const HistogramData &record, int extra = -1)
{
    QByteArray bytes(reinterpret_cast<const char *>(record.bytes.data()), int(record.bytes.size()));
    if (extra >= 0)
        bytes.append(char(extra));
    return bytes;
}

std::vector<NamedInput> histogramSeeds()
{
    const HistogramData hump =
        histogramRecord([](int channel, int n) { return uint32_t(5000 / (1 + std::abs(n - 60 - 40 * channel))); },
                        {5000, 5000, 5000, 5000});
    return {{QStringLiteral("hump"), histogramBytes(hump)},
            {QStringLiteral("hump-at-511"), histogramBytes(hump, 510)},
            {QStringLiteral("short"), histogramBytes(hump).left(1000)}};
}

std::vector<NamedInput> histogramRegressions()
{
    // What the simulated board's generator pushes for the SDI input: bins of bytes n + 1 + 0x40,
    // far above the largest counts of its trailer (luma 1, the colours 0), which drew bars taller
    // than their band and above the picture.
    HistogramData board;
    for (size_t n = 0; n < HistogramData::BinBytes; ++n)
        board.bytes[n] = uint8_t(n + 1 + 0x40);
    board.bytes[HistogramData::BinBytes] = 1;
    // A largest count of 1 in logarithmic scale divided by log10(1) = 0.
    const HistogramData ones = histogramRecord([](int, int n) { return uint32_t(n); }, {1, 1, 1, 1});
    return {{QStringLiteral("bins-above-largest"), histogramBytes(board)},
            {QStringLiteral("largest-of-one"), histogramBytes(ones, 99)}};
}

} // namespace

std::vector<Target> hardwareTargets()
{
    return {
        {"sdi-microcode", runSdiMicrocode, sdiMicrocodeSeeds, nullptr},
        {"histogram-data", runHistogramData, histogramSeeds, histogramRegressions},
    };
}

} // namespace fuzz
