#pragma once
// A byte stream on a vector: reads an input vector that the caller keeps alive, or appends to the
// interface's own output vector.

#include "firmware/AbstractSequentialDataInterface.h"

#include <memory>

namespace Firmware::ImageInfoV2 {

class StdVectorSequentialDataInterface : public AbstractSequentialDataInterface
{
public:
    // Read mode over `readData`, which is not owned and must outlive the reads.
    explicit StdVectorSequentialDataInterface(const ByteVector *readData);
    // Write mode into a new output vector.
    StdVectorSequentialDataInterface();

    // Goes back to the first byte and empties the output vector.
    bool init() override;
    bool finish() override;
    uint64_t size() override;
    bool read(ByteVector &out) override;
    bool write(const uint8_t *data, uint32_t length) override;

    // The output vector in Write mode, nullptr in Read mode.
    std::shared_ptr<ByteVector> getWriteData() const;

private:
    const ByteVector *m_readData = nullptr;
    std::shared_ptr<ByteVector> m_writeData;
    uint32_t m_position = 0;
};

} // namespace Firmware::ImageInfoV2
