#pragma once
// The transfer function of a video input or a still image: 1 follow the input, 2 SDR, 3 PQ,
// 4 HLG; any other value is unknown (0 is what the pipeline reports for a signal it cannot
// classify). One byte on streams.

#include <QMetaType>
#include <QString>

#include <cstdint>

enum class HdrFormat : uint8_t { Unknown = 0, FromInput = 1, Sdr = 2, Pq = 3, Hlg = 4 };

// Translated: "From Input", "SDR", "PQ", "HLG", or "Unknown".
QString transferFunctionName(HdrFormat format);
// PQ and HLG: the formats whose signal carries more than SDR's range.
bool isHdrTransferFunction(HdrFormat format);

Q_DECLARE_METATYPE(HdrFormat)
