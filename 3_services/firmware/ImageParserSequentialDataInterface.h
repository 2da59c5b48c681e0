#pragma once
// One section of a parsed image as a byte stream: the merger hands these to the builder. The
// whole section is verified before its first byte is delivered; the stream keeps its parser
// alive.

#include "firmware/AbstractSequentialDataInterface.h"
#include "firmware/ImageParser.h"

#include <memory>

namespace Firmware::ImageInfoV2 {

class ImageParserSequentialDataInterface : public AbstractSequentialDataInterface
{
public:
    ImageParserSequentialDataInterface(std::shared_ptr<ImageParser> parser, const SectionId &id, uint32_t length);

    // Goes back to the first byte and verifies the section (once per parser).
    bool init() override;
    bool finish() override;
    uint64_t size() override;
    bool read(ByteVector &out) override;
    // Refused: a section is read only.
    bool write(const uint8_t *data, uint32_t length) override;

private:
    const std::shared_ptr<ImageParser> m_parser;
    const SectionId m_id;
    const uint32_t m_length;
    uint32_t m_position = 0;
};

} // namespace Firmware::ImageInfoV2
