/*
 * Turns an input colorimetry, an output target and luminance settings into the matrices and words
 * of a panel record. A setter given a new value stores it, drops the caches that depend on it and
 * updates the affected words at once, while the matrices wait until hardwareRecord finds them
 * stale. The luminance path runs from the gamuts and the effective white point through the cached
 * gamut luminances to a fixture peak, which may be capped to the content peak before pqWordsFor
 * encodes it. Reading and the template constructor derive the same words without filling that
 * cache.
 */
#include "zentavo_objects/OutputColorimetry.h"

#include "zentavo_objects/CopyWithoutId.h"
#include "zentavo_objects/FixtureTemplate.h"
#include "zentavo_objects/FuzzyEqual.h"
#include "zentavo_objects/Matrix3.h"
#include "zentavo_objects/PqEncoding.h"
#include "zentavo_objects/ValueStreams.h"

#include "archive/CountedBlock.h"
#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "archive/TypeCodes.h"
#include "os/util/ByteOrder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Full scale of the conversion matrix entries: A / s in units of 2^-26.
constexpr double ConversionUnit = 67108864.0;
constexpr double InputMatrixUnit = 1024.0;
// The content peak assumed when neither the settings nor the signal give one.
constexpr quint16 DefaultContentPeakNits = 1000;

// The working space: XYZ to BT.2020 RGB at D65 and 1000 nits, computed once.
const Matrix3 &workingSpaceMatrix()
{
    static const Matrix3 matrix = matrixInverse(Chromaticities().rgbToXyzMatrix()).matrix;
    return matrix;
}

// Truncation towards zero that stays defined for values the type cannot hold: saturated, and 0
// for NaN.
template<class Int> Int truncated(double value)
{
    // std::clamp would hand a NaN back unchanged, and casting it to an integer is undefined, so it
    // is caught first.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = double(std::numeric_limits<Int>::lowest());
    constexpr double highest = double(std::numeric_limits<Int>::max());
    return Int(std::trunc(std::clamp(value, lowest, highest)));
}

QPointF blended(const QPointF &output, const QPointF &input, double amount)
{
    return QPointF((1.0 - amount) * output.x() + amount * input.x(), (1.0 - amount) * output.y() + amount * input.y());
}

} // namespace

PqWords pqWordsFor(double peakNits, double scale)
{
    // The values 1 and 1 pass this test, so the recursion is one level deep.
    if (peakNits == 0.0 || scale == 0.0 || !std::isfinite(scale))
        return pqWordsFor(1.0, 1.0);
    PqWords words;
    // A 1000-nit peak at scale 1 gives 10000 / 1000 * 256 = 2560; a 39-nit peak would give 65641
    // and is held at 65535.
    const double scaleWord = std::trunc(10000.0 / peakNits * scale * 256.0);
    words.scaleWord = quint16(std::isnan(scaleWord) ? 0xFFFF : std::clamp(scaleWord, 0.0, 65535.0));
    const double r = pqEncode(peakNits / scale);
    words.code = r > 1.0 ? 255 : r > 0.0 ? quint8(std::trunc(255.0 * r)) : 0;
    return words;
}

OutputColorimetry::OutputColorimetry(const FixtureTemplate &fixtureTemplate)
    : m_templateKey(fixtureTemplate.key), m_templateLuminance(quint16(fixtureTemplate.luminance))
{
    deriveWordsKeepingCaches();
}

void OutputColorimetry::read(InStream &in)
{
    readValueBlock(in, m_templateKey);
    in >> m_templateLuminance;
    readGamutSet(in, m_gamuts);
    readValueBlock(in, m_input);
    readValueBlock(in, m_output);
    in >> m_matchInput >> m_blendPercent >> m_hdrStatus;
    m_blendPercent = std::min(m_blendPercent, MaximumBlendPercent);
    m_pqSettings = PqLuminanceSettings();
    if (in.version() > LastVersionWithPqFormatByte) {
        in >> m_pqSettings;
    } else {
        // The format byte of old streams has to be consumed to keep the reading in step; its value
        // is not kept.
        quint8 droppedFormat = 0;
        readPqLuminanceSettingsWithFormat(in, droppedFormat, m_pqSettings);
    }
    in.beginType(Archive::TypeCode::Optional);
    bool present = false;
    in >> present;
    if (present) {
        std::set<double> luminances;
        Archive::readCountedBlock(in, Archive::TypeCode::Set, Archive::minimumBytes<double>(), [&] {
            double luminance = 0.0;
            in >> luminance;
            luminances.insert(luminance);
        });
        m_gamutLuminances = std::move(luminances);
    } else {
        m_gamutLuminances.reset();
    }
    in.endType(Archive::TypeCode::Optional);
    // The record is not in the stream, so matrices left from the object's earlier state must be
    // marked stale.
    m_hardware.computed = false;
    deriveWordsKeepingCaches();
}

void OutputColorimetry::write(OutStream &out) const
{
    writeValueBlock(out, m_templateKey);
    out << m_templateLuminance;
    writeGamutSet(out, m_gamuts);
    writeValueBlock(out, m_input);
    writeValueBlock(out, m_output);
    out << m_matchInput << m_blendPercent << m_hdrStatus << m_pqSettings;
    out.beginType(Archive::TypeCode::Optional, true);
    out << m_gamutLuminances.has_value();
    if (m_gamutLuminances) {
        Archive::writeCountedBlock(out, Archive::TypeCode::Set, *m_gamutLuminances,
                                   [&](double luminance) { out << luminance; });
    }
    out.endType(Archive::TypeCode::Optional);
}

std::unique_ptr<Archive::ObjectBase> OutputColorimetry::clone() const
{
    return copyWithoutId(*this);
}

QPointF OutputColorimetry::effectiveWhitePoint() const
{
    return (m_matchInput ? m_input : m_output).whitePointInside();
}

void OutputColorimetry::setInputChromaticities(const Chromaticities &chromaticities)
{
    if (sameChromaticities(chromaticities, m_input))
        return;
    // Taken before the fields change, because whitePointChanged compares it with the new white to
    // decide whether the gamut luminances still hold.
    const QPointF before = effectiveWhitePoint();
    m_input = chromaticities;
    m_output.setWhitePoint(m_input.whitePointInside());
    whitePointChanged(before);
}

void OutputColorimetry::setOutputChromaticities(const Chromaticities &chromaticities)
{
    // Compared as it would be stored, with the input's white: a target whose own white differs
    // is no change as long as its primaries and luminance stay.
    Chromaticities stored = chromaticities;
    stored.setWhitePoint(m_input.whitePointInside());
    if (sameChromaticities(stored, m_output))
        return;
    const QPointF before = effectiveWhitePoint();
    m_output = stored;
    whitePointChanged(before);
}

void OutputColorimetry::setMatchInput(bool matchInput)
{
    if (matchInput == m_matchInput)
        return;
    const QPointF before = effectiveWhitePoint();
    m_matchInput = matchInput;
    // The percentage stays stored while the output follows the input, so switching back restores
    // its blend word.
    updateBlendWord();
    whitePointChanged(before);
}

void OutputColorimetry::setBlendPercent(quint8 percent)
{
    // Beyond 100 the blend word would pass 0x8000 and wrap above 200.
    percent = std::min(percent, MaximumBlendPercent);
    if (percent == m_blendPercent)
        return;
    m_blendPercent = percent;
    updateBlendWord();
}

void OutputColorimetry::setHdrStatus(const HdrStatus &status)
{
    if (status.fuzzyEquals(m_hdrStatus))
        return;
    m_hdrStatus = status;
    updateLuminanceWords();
}

void OutputColorimetry::setPqSettings(const PqLuminanceSettings &settings)
{
    if (settings == m_pqSettings)
        return;
    m_pqSettings = settings;
    updateLuminanceWords();
}

void OutputColorimetry::setGamuts(const GamutSet &gamuts)
{
    if (sameGamutSet(gamuts, m_gamuts))
        return;
    m_gamuts = gamuts;
    // The gamuts feed neither matrix, so computed stays as it is; the luminance cache is refilled
    // by the next call.
    m_gamutLuminances.reset();
    updateLuminanceWords();
}

void OutputColorimetry::whitePointChanged(const QPointF &before)
{
    // The gamut luminances depend on the effective white but not directly on the input or output
    // primaries, so they survive a change that leaves the white in place. The matrices do use
    // those primaries and are marked stale either way.
    if (!fuzzyEqual(effectiveWhitePoint(), before))
        m_gamutLuminances.reset();
    m_hardware.computed = false;
    updateLuminanceWords();
}

std::set<double> OutputColorimetry::computeGamutLuminances() const
{
    std::set<double> luminances;
    const QPointF white = effectiveWhitePoint();
    for (const Chromaticities &gamut : m_gamuts) {
        const double Y = gamut.luminance();
        // Chromaticity and luminance become XYZ: a white of (0.3127, 0.3290) at Y = 1000 gives
        // about X = 950.5 and Z = 1089.1.
        const CieXyz xyz{white.x() * Y / white.y(), Y, (1.0 - white.x() - white.y()) * Y / white.y()};
        const double value = peakLuminanceAt(gamut.rgbToXyzMatrix(), xyz);
        if (std::isfinite(value) && value > 0.0)
            luminances.insert(value);
    }
    return luminances;
}

quint16 OutputColorimetry::luminanceOf(const std::set<double> &values) const
{
    // A cache read from a file may hold what the computation leaves out.
    for (double value : values) {
        // The set is in ascending order, so the first usable value is that of the weakest gamut.
        if (std::isfinite(value) && value > 0.0)
            return quint16(std::min(std::trunc(value), 65535.0));
    }
    return m_templateLuminance;
}

quint16 OutputColorimetry::achievableLuminance()
{
    // An empty set still counts as a filled cache: it records that no gamut gave a usable value,
    // and luminanceOf then falls back to the template's luminance.
    if (!m_gamutLuminances)
        m_gamutLuminances = computeGamutLuminances();
    return luminanceOf(*m_gamutLuminances);
}

void OutputColorimetry::deriveWordsKeepingCaches()
{
    updateBlendWord();
    // Going through achievableLuminance would fill the cache, and a loaded object would then be
    // written with a set its stream did not hold. A set computed here is used once and dropped.
    updateLuminanceWords(m_gamutLuminances ? luminanceOf(*m_gamutLuminances) : luminanceOf(computeGamutLuminances()));
}

void OutputColorimetry::updateBlendWord()
{
    // 25 percent gives 25 * 32768 / 100 = 8192. When the input is matched, the target is already
    // the input and nothing is left to blend.
    m_hardware.blendWord = m_matchInput ? 0 : quint16(m_blendPercent * 32768 / 100);
    m_hardware.computed = false;
}

void OutputColorimetry::updateLuminanceWords()
{
    updateLuminanceWords(achievableLuminance());
}

void OutputColorimetry::updateLuminanceWords(quint16 fixturePeak)
{
    quint16 contentPeak = DefaultContentPeakNits;
    if (m_pqSettings.overrideMaxCll)
        contentPeak = m_pqSettings.maxCll;
    else if (m_hdrStatus.maxContentLightLevel != 0)
        contentPeak = m_hdrStatus.maxContentLightLevel;
    // The cap can only lower the peak: a fixture peak of 1500 with a content peak of 1000 gives
    // 1000 with capToContent and 1500 without. An override of 0 under the cap makes the target 0,
    // for which pqWordsFor uses 1 nit.
    const quint16 targetPeak = m_pqSettings.capToContent && fixturePeak > contentPeak ? contentPeak : fixturePeak;
    const PqWords words = pqWordsFor(targetPeak, m_pqSettings.scale);
    m_hardware.pqScaleWord = words.scaleWord;
    m_hardware.pqCode = words.code;
}

void OutputColorimetry::computeMatrices()
{
    Chromaticities target = m_matchInput ? m_input : m_output;
    if (!m_matchInput && m_blendPercent != 0) {
        const double amount = m_blendPercent / 100.0;
        target.setRed(blended(m_output.red(), m_input.red(), amount));
        target.setGreen(blended(m_output.green(), m_input.green(), amount));
        target.setBlue(blended(m_output.blue(), m_input.blue(), amount));
    }
    const Matrix3 targetToXyz = target.rgbToXyzMatrix();
    const Matrix3 conversion = matrixProduct(workingSpaceMatrix(), targetToXyz);
    // The divisor is the largest entry magnitude rounded up: 2.4 gives 3, and that entry is then
    // stored as trunc(2.4 / 3 * 2^26) = 53687091.
    double scale = 1.0;
    for (double entry : conversion)
        scale = std::max(scale, std::ceil(std::fabs(entry)));
    // 1 is sent as 2; beyond 255 the entries would not fit (they do not occur).
    scale = scale == 1.0 ? 2.0 : std::min(scale, 255.0);
    const Matrix3 inputToTarget = matrixProduct(matrixInverse(targetToXyz).matrix, m_input.rgbToXyzMatrix());

    m_hardware.matrixScale = quint8(scale);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) {
            // The matrices are indexed row by row here but sent column by column: k = 1 is row 1
            // of column 0, taken from entry 3.
            const int k = 3 * column + row;
            m_hardware.conversionMatrix[k] = truncated<qint32>(conversion[3 * row + column] / scale * ConversionUnit);
            // Kept to its low 16 bits.
            m_hardware.inputMatrix[k] =
                qint16(quint16(truncated<qint64>(InputMatrixUnit * inputToTarget[3 * row + column])));
        }
    }
    m_hardware.computed = true;
}

void OutputColorimetry::hardwareRecord(quint8 *record)
{
    if (!m_hardware.computed)
        computeMatrices();
    // The caller's buffer must hold 64 bytes. The offsets leave no gap: the key in 0 to 3, the
    // conversion matrix in 4 to 39, the input matrix in 40 to 57, then the scale and the words.
    writeBigEndian16(record, m_templateKey.manufacturerId);
    record[2] = m_templateKey.familyId;
    record[3] = m_templateKey.productId;
    for (int k = 0; k < 9; ++k) {
        writeBigEndian32(record + 4 + 4 * k, quint32(m_hardware.conversionMatrix[k]));
        writeBigEndian16(record + 40 + 2 * k, quint16(m_hardware.inputMatrix[k]));
    }
    record[58] = m_hardware.matrixScale;
    writeBigEndian16(record + 59, m_hardware.blendWord);
    writeBigEndian16(record + 61, m_hardware.pqScaleWord);
    record[63] = m_hardware.pqCode;
}
