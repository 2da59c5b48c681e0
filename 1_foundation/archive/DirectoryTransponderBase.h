#pragma once
// Watches a directory object (an ArchiveDirectory stored in an array): besides the object
// signal of ObjectTransponder, each change of the directory emits objectChanged once for every
// id whose number changed, in ascending id, with the new and the old number; +infinity on a side
// means the id was not in the directory on that side.

#include "archive/DirectoryBase.h"
#include "archive/ObjectTransponder.h"

class DirectoryTransponderBase : public Archive::ObjectTransponder
{
    Q_OBJECT

public:
    using ObjectTransponder::ObjectTransponder;

    // Emits the directory signal for the differences between the two directories (either may
    // be null: an empty directory).
    static void emitDirectoryChanges(DirectoryTransponderBase *transponder, Archive::ArrayId arrayId,
                                     const DirectoryBase *oldDirectory, const DirectoryBase *newDirectory);

    void receive(const Transponder::Signal &signal) override;

signals:
    void objectChanged(Archive::ArrayId arrId, Archive::ObjectId objId, decimal newNum, decimal oldNum);
};
