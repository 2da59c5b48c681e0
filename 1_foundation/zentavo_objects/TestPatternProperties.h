#pragma once
// The settings of the processor's own test patterns besides the choice of pattern (array 0,
// object 15): the HDR format they are generated in, whether their colours are restricted to
// achievable colours, the colour of the custom-colour pattern and the colours and direction of the
// custom gradient.
//
// Edit it only as the copy of an open transaction.

#include "archive/ObjectBase.h"

#include <QColor>
#include <QtGlobal>

class TestPatternProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 322; }

    // Streams of these versions hold five values after the colours-restricted flag that later
    // versions dropped.
    static constexpr uint16_t FirstVersionWithDroppedValues = 428;
    static constexpr uint16_t LastVersionWithDroppedValues = 434;

    TestPatternProperties() = default;
    TestPatternProperties(const TestPatternProperties &) = default;
    TestPatternProperties &operator=(const TestPatternProperties &) = default;

    // uint8 test pattern, uint8 format, bool restricted, the three colours as four uint16 each, uint8
    // orientation; no base block at any version.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The gradient direction of a stored number: Qt::Horizontal (1) or Qt::Vertical (2); any other
    // number takes the default, Qt::Horizontal, and logs one line.
    static Qt::Orientation orientationFromStored(quint32 stored);

    // A further test-pattern setting (the pattern of old projects); no command here edits it.
    // Stored as one byte.
    quint32 testPattern = 7;
    // HDR format of the patterns: 1 from the input, 2 SDR, 3 PQ, 4 HLG.
    quint8 format = 2;
    bool coloursRestricted = true;
    QColor customColour = QColor::fromRgba64(0, 0, 0, 65535);
    QColor foregroundColour = QColor::fromRgba64(0, 0, 0, 65535);
    QColor backgroundColour = QColor::fromRgba64(65535, 65535, 65535, 65535);
    // Stored as one byte.
    Qt::Orientation gradientOrientation = Qt::Horizontal;
};
