#pragma once
// The colorimetry one fixture type is to reproduce (output_colorimetry array 15, one object per
// template at the id of its FixtureTemplateState): the input colorimetry in force, the output
// target, whether the output follows the input, how far the output primaries are drawn towards the
// input's, the gamuts the fixture type can show, the input's HDR status and the preset's luminance
// settings. From these it derives the fixture type's achievable luminance and the 64-byte
// colorimetry record its panels are sent.
//
// The panel processor calls the setters on every update for every fixture type: each returns at
// once when the value is unchanged (points compared fuzzily, luminances exactly), and otherwise
// drops exactly the caches that depend on it. The matrices of the record are recomputed on the
// first record request after a change; the blend and luminance words are kept current eagerly.
//
// Record, 64 bytes, big-endian: uint16 manufacturer, uint8 family, uint8 product; the conversion
// matrix (target RGB to working RGB) as 9 int32, A/s · 2^26, column by column; the input matrix
// (input RGB to target RGB) as 9 int16, 1024 · B; uint8 s; uint16 blend word (0x8000 = 1.0);
// uint16 PQ scale word (256 · 10000 · scale / peak, saturated at 0xFFFF); uint8 PQ code of the
// peak. For a peak or a scale of 0 the record carries the words of a 1-nit peak (scale word
// 0xFFFF, the PQ code of 1 nit) instead of a division by zero.
//
// Stream form (see write); the derived record is not streamed. A plain value owned by the project
// database; achievableLuminance and hardwareRecord fill caches, so call them on the panel
// processor's writable copy inside its edit, not on a shared committed object.

#include "zentavo_objects/Chromaticities.h"
#include "zentavo_objects/FixTemplateKey.h"
#include "zentavo_objects/HdrStatus.h"
#include "zentavo_objects/PqLuminanceSettings.h"

#include "archive/ObjectBase.h"

#include <QPointF>
#include <QtGlobal>

#include <array>
#include <memory>
#include <optional>
#include <set>

class FixtureTemplate;

// The derived values of the record (not streamed; copied by clone).
struct ColorimetryHardwareBlock
{
    bool computed = false; // the matrices and the scale are current
    std::array<qint32, 9> conversionMatrix{};
    std::array<qint16, 9> inputMatrix{};
    quint8 matrixScale = 0;
    quint16 blendWord = 0;
    quint16 pqScaleWord = 0;
    quint8 pqCode = 0;
};

class OutputColorimetry : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 219; }
    static constexpr int RecordBytes = 64;
    // Streams up to this version hold a format byte in front of the luminance settings.
    static constexpr uint16_t LastVersionWithPqFormatByte = 447;

    // The registry's object: the all-ones key, no luminance, every derived value 0.
    OutputColorimetry() = default;
    // The template's key and the low 16 bits of its luminance, with the blend and luminance words
    // of the default settings already derived.
    explicit OutputColorimetry(const FixtureTemplate &fixtureTemplate);

    // Streams of every version. Afterwards the blend and luminance words are derived from what
    // was read, so that a loaded project sends its panels current words even when the panel
    // processor finds nothing to change.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The white point of the input (matchInput) or the output, moved inside its primaries.
    QPointF effectiveWhitePoint() const;

    // The output's white point is kept at the input's, moved inside the input's primaries.
    void setInputChromaticities(const Chromaticities &chromaticities);
    void setOutputChromaticities(const Chromaticities &chromaticities);
    void setMatchInput(bool matchInput);
    // 0 to 100; a larger value (also one read from a stream) is taken as 100.
    static constexpr quint8 MaximumBlendPercent = 100;
    void setBlendPercent(quint8 percent);
    void setHdrStatus(const HdrStatus &status);
    void setPqSettings(const PqLuminanceSettings &settings);
    void setGamuts(const GamutSet &gamuts);

    // Nits: the integer part of the weakest gamut's luminance at the effective white point with
    // its strongest channel fully driven, saturated at 65535; gamuts whose value is not finite and
    // positive (a singular matrix, a white it cannot make) are left out; templateLuminance when
    // no gamut is left.
    quint16 achievableLuminance();
    void hardwareRecord(quint8 *record);

    const FixTemplateKey &templateKey() const { return m_templateKey; }
    quint16 templateLuminance() const { return m_templateLuminance; }
    const GamutSet &gamuts() const { return m_gamuts; }
    const Chromaticities &input() const { return m_input; }
    const Chromaticities &output() const { return m_output; }
    bool matchInput() const { return m_matchInput; }
    quint8 blendPercent() const { return m_blendPercent; }
    const HdrStatus &hdrStatus() const { return m_hdrStatus; }
    const PqLuminanceSettings &pqSettings() const { return m_pqSettings; }
    const std::optional<std::set<double>> &gamutLuminances() const { return m_gamutLuminances; }
    const ColorimetryHardwareBlock &hardwareBlock() const { return m_hardware; }

private:
    void whitePointChanged(const QPointF &before);
    void updateBlendWord();
    void updateLuminanceWords();
    void updateLuminanceWords(quint16 fixturePeak);
    // The blend and luminance words from the current fields, leaving gamutLuminances as it is.
    void deriveWordsKeepingCaches();
    std::set<double> computeGamutLuminances() const;
    quint16 luminanceOf(const std::set<double> &values) const;
    void computeMatrices();

    FixTemplateKey m_templateKey;
    quint16 m_templateLuminance = 0;
    GamutSet m_gamuts;
    Chromaticities m_input;
    Chromaticities m_output;
    bool m_matchInput = false;
    quint8 m_blendPercent = 0;
    HdrStatus m_hdrStatus;
    PqLuminanceSettings m_pqSettings;
    std::optional<std::set<double>> m_gamutLuminances;
    ColorimetryHardwareBlock m_hardware;
};

// The PQ words for a target peak in nits and the input's scale: trunc(10000 / peak · scale ·
// 256) saturated to 0 ... 0xFFFF, and the code 255 · PQ(peak / scale) truncated (0 to 255). A peak
// or scale of 0 (or a scale that is not finite) gives the words of a 1-nit peak at scale 1.
struct PqWords
{
    quint16 scaleWord = 0;
    quint8 code = 0;
};
PqWords pqWordsFor(double peakNits, double scale);
