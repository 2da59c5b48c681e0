#pragma once
// Random access on byte vectors held through shared pointers: one input vector (location 0) to
// read, or one output vector per location to write. Writes may come in any order; an output
// vector grows with zero bytes, so bytes never written read as zero. An output vector handed out
// by getWriteData outlives the interface.

#include "firmware/AbstractRandomAccessDataInterface.h"

#include <map>
#include <memory>
#include <set>

namespace Firmware::ImageInfoV2 {

class StdVectorRandomAccessDataInterface : public AbstractRandomAccessDataInterface
{
public:
    // Read mode: the vector is location 0.
    explicit StdVectorRandomAccessDataInterface(std::shared_ptr<const ByteVector> input);
    // Write mode: a new empty output vector for location 0.
    StdVectorRandomAccessDataInterface();
    // Write mode: a new empty output vector for each location.
    explicit StdVectorRandomAccessDataInterface(const std::set<uint8_t> &outputLocations);

    // Empties every output vector.
    bool init() override;
    bool finish() override;

    // The location's output vector, or nullptr when the interface writes no such location.
    std::shared_ptr<ByteVector> getWriteData(uint8_t location) const;

protected:
    bool readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location) override;
    bool writeInternal(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location) override;

private:
    std::map<uint8_t, std::shared_ptr<const ByteVector>> m_inputs;
    std::map<uint8_t, std::shared_ptr<ByteVector>> m_outputs;
};

} // namespace Firmware::ImageInfoV2
