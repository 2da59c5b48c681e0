#include "archive/ObjectFile.h"

#include "archive/ObjectElement.h"
#include "archive/StreamFiles.h"

#include <QFileInfo>

#include <stdexcept>

namespace Archive {

bool writeObjectFile(const ConstObjectPtr &object, const QString &path, bool binary, uint16_t version)
{
    try {
        std::unique_ptr<OutStream> out = openOutStreamFile(path, binary, version, true);
        out->beginType(TypeCode::ArchiveFileObjectPtr, true);
        writeObjectElement(*out, object.get());
        out->endType(TypeCode::ArchiveFileObjectPtr);
        out->checkStatus();
        out->close();
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

ConstObjectPtr readObjectFile(const QString &path, bool binary, uint16_t maxVersion)
{
    if (!QFileInfo(path).isFile())
        return ConstObjectPtr();
    try {
        std::unique_ptr<InStream> in = openInStreamFile(path, binary, maxVersion);
        in->beginType(TypeCode::ArchiveFileObjectPtr);
        std::shared_ptr<const ObjectBase> object = readSharedObjectElement(*in);
        in->endType(TypeCode::ArchiveFileObjectPtr);
        return ConstObjectPtr(std::move(object));
    } catch (const std::runtime_error &) {
        return ConstObjectPtr();
    }
}

} // namespace Archive
