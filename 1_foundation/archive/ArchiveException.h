#pragma once
// The one failure type of the object database: an error code (0 to 31) with the database, array
// and object concerned (0xFFFFFFFF where one does not apply).

#include "archive/ArchiveTypes.h"

#include <QString>

#include <stdexcept>
#include <string>

namespace Archive {

enum ErrorCode : int {
    InternalError = 0,
    CommitFailure = 1,
    DatabaseAlreadyPresent = 2,
    DatabaseNotPresent = 3,
    DatabaseNotInitialised = 4,
    FileOpenError = 5,
    UnknownArray = 6,
    FileSaveError = 7,
    ArrayNotPresent = 8,
    ArrayLoadError = 9,
    RecoverIdFailed = 10,
    SwapError = 11,
    FindError = 12,
    TransactionAlreadyStarted = 13,
    TransactionNotStarted = 14,
    TransactionCallingTransponders = 15,
    IdAllocationFailedOnAdd = 16,
    AddedObjectAlreadyExists = 17,
    SequenceMismatchOnAdd = 18,
    RemovedInvalidObject = 19,
    SequenceMismatchOnRemove = 20,
    RestoredObjectHasPendingEdits = 21,
    RestoredObjectAlreadyExists = 22,
    RestoredInvalidObject = 23,
    IdAllocationFailedOnRestore = 24,
    ReplacedObjectHasPendingEdits = 25,
    ReplacedInvalidObject = 26,
    SequenceMismatchOnReplace = 27,
    DirectoryNumberAlreadyUsed = 28,
    DirectoryRestoredInvalidObject = 29,
    DirectoryNumberAlreadyUsedAgain = 30,
    DirectoryNumberNotUsed = 31,
};

class archive_exception : public std::runtime_error
{
public:
    archive_exception(int code, DatabaseId databaseId = INVALID_ID, ArrayId arrayId = INVALID_ID,
                      ObjectId objectId = INVALID_ID);

    int code() const { return m_code; }
    DatabaseId databaseId() const { return m_databaseId; }
    ArrayId arrayId() const { return m_arrayId; }
    ObjectId objectId() const { return m_objectId; }

    // "Archive error <code> (ObjId <object>, ArrayId <array>, dbId <database>)", rebuilt per call.
    const char *what() const noexcept override;

private:
    int m_code;
    DatabaseId m_databaseId;
    ArrayId m_arrayId;
    ObjectId m_objectId;
    mutable std::string m_text;
};

// The translated text of a code, translated once at start-up; "Unknown error" outside 0 to 31.
QString errorText(int code);

} // namespace Archive
