/*
 * Stores one compressed image in the frame data array and registers its metadata in the frame
 * store directory, all within a single committed edit, so the two parts appear in the project
 * together.
 */
#include "commands/tests/FrameStoreProject.h"

#include "command_helpers/FrameStoreDirectory.h"
#include "commands/tests/CommandHarness.h"

#include "zentavo_objects/FrameImageData.h"

#include "archive/Archive.h"

#include <memory>

namespace command_test {

Archive::ObjectId storeCommittedFrame(double number, const QByteArray &image,
                                      const std::function<void(FrameImageMetadata &)> &change)
{
    Archive::ObjectId id = Archive::INVALID_OBJECT;
    commitEdit([&] {
        Archive::ObjectPtr holder;
        FrameStoreDirectory &directory = editedFrameStoreDirectory(holder);
        auto metadata = std::make_unique<FrameImageMetadata>();
        metadata->name = QStringLiteral("frame");
        if (change)
            change(*metadata);
        auto data = std::make_unique<FrameImageData>();
        data->compressedImageData = *compressFrameImage(image);
        data->originalSize = image.size();
        // The id goes in as INVALID_OBJECT and comes back as the one the array assigned. The
        // directory entry and the return value both use it, so the image is added before the
        // metadata.
        Archive::addObject(FRAME_STORE_DATA_ARRAY_ID, id, Archive::ObjectPtr(std::move(data)));
        directory.addAs(Archive::ObjectPtr(std::move(metadata)), id, Archive::CURRENT_DATABASE, number);
    });
    return id;
}

} // namespace command_test
