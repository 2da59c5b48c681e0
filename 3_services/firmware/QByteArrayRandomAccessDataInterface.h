#pragma once
// Random access, reading only, on one shared QByteArray as location 0 (the fixture library keeps
// its panel firmware images as byte arrays). The only part of the container that uses Qt.

#include "firmware/AbstractRandomAccessDataInterface.h"

#include <QByteArray>

namespace Firmware::ImageInfoV2 {

class QByteArrayRandomAccessDataInterface : public AbstractRandomAccessDataInterface
{
public:
    // Shares the array; the caller may drop its copy.
    explicit QByteArrayRandomAccessDataInterface(const QByteArray &data);

    bool init() override;
    bool finish() override;

protected:
    bool readInternal(uint8_t *buffer, uint32_t length, uint64_t offset, uint8_t location) override;
    bool writeInternal(const uint8_t *data, uint32_t length, uint64_t offset, uint8_t location) override;

private:
    const QByteArray m_data;
};

} // namespace Firmware::ImageInfoV2
