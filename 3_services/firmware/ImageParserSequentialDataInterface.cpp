#include "firmware/ImageParserSequentialDataInterface.h"

#include "vortan_core/Log.h"

#include <algorithm>

namespace Firmware::ImageInfoV2 {

ImageParserSequentialDataInterface::ImageParserSequentialDataInterface(std::shared_ptr<ImageParser> parser,
                                                                       const SectionId &id, uint32_t length)
    : AbstractSequentialDataInterface(Mode::Read), m_parser(std::move(parser)), m_id(id), m_length(length)
{ }

bool ImageParserSequentialDataInterface::init()
{
    m_position = 0;
    if (!m_parser) {
        logTrace(0, "ImageParserSequentialDataInterface::init() - parser is nullptr\n");
        return false;
    }
    const Result result = m_parser->validateSection(m_id);
    if (result != Result::Ok) {
        logTrace(0,
                 "ImageParserSequentialDataInterface::init() - validateSection() for section (%u, %u, %u) returned "
                 "%s (%x)\n",
                 m_id.type, m_id.index, m_id.subIndex, displayName(result), uint32_t(result));
        return false;
    }
    return true;
}

bool ImageParserSequentialDataInterface::finish()
{
    return m_parser && m_parser->validateSection(m_id) == Result::Ok;
}

uint64_t ImageParserSequentialDataInterface::size()
{
    return m_length;
}

bool ImageParserSequentialDataInterface::read(ByteVector &out)
{
    if (!m_parser)
        return false;
    const uint32_t count = uint32_t(std::min<size_t>(out.size(), m_length - m_position));
    out.resize(count);
    if (count == 0)
        return true;
    const uint32_t position = m_position;
    m_position += count;
    const Result result = m_parser->readSection(m_id, position, out.data(), count);
    if (result != Result::Ok) {
        logTrace(0, "ImageParserSequentialDataInterface::read() - readSection(%u, %u, %u) returned %s (%x)\n",
                 m_id.type, m_id.index, m_id.subIndex, displayName(result), uint32_t(result));
        return false;
    }
    return true;
}

bool ImageParserSequentialDataInterface::write(const uint8_t *, uint32_t)
{
    logTrace(0, "ImageParserSequentialDataInterface::write() - Not supported\n");
    return false;
}

} // namespace Firmware::ImageInfoV2
