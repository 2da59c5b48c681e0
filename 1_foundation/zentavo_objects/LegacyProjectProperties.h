#pragma once
// The project settings of old projects (array 0, object 6). Only reading old projects creates
// one; opening a project that holds one moves its content into a new ProjectProperties (object
// 14) and TestPatternProperties (object 15) and removes it (migrateLegacyProjectProperties).
// Colours hold four 16-bit components (red, green, blue, alpha).

#include "archive/ObjectBase.h"

#include <QColor>
#include <QtGlobal>

class ProjectProperties;
class TestPatternProperties;

class LegacyProjectProperties : public Archive::ObjectBase
{
public:
    static constexpr uint32_t staticTypeId() { return 137; }

    LegacyProjectProperties() = default;
    LegacyProjectProperties(const LegacyProjectProperties &) = default;
    LegacyProjectProperties &operator=(const LegacyProjectProperties &) = default;

    // Streams before version 404 hold the empty base block first; fields newer than the stream
    // keep their defaults.
    void read(InStream &in) override;
    void write(OutStream &out) const override;
    uint32_t typeId() const override { return staticTypeId(); }
    std::unique_ptr<Archive::ObjectBase> clone() const override;

    // The successors' fields taken from this object, the others at their defaults. The blackout
    // fade was kept in seconds and becomes tenths, at most 255.
    ProjectProperties projectProperties() const;
    TestPatternProperties testPatternProperties() const;

    quint8 testPattern = 7;
    // Read and written, used by nothing.
    bool droppedFlag = true;
    quint8 projectByte = 0;
    quint8 patternByte = 2;
    bool patternFlag = true;
    QColor colour1 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor colour2 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    QColor colour3 = QColor::fromRgba64(0, 0, 0, 0xFFFF);
    // Streamed as its low 8 bits.
    quint32 patternValue = 1;
    quint32 projectFlags = 0;
    quint8 projectLastByte = 2;
};

// Inside the caller's open transaction on the current database: when object 6 of the misc array
// is a LegacyProjectProperties, stores its successors as objects 14 and 15 (replacing what is
// there) and removes it. Returns whether it did.
bool migrateLegacyProjectProperties();
