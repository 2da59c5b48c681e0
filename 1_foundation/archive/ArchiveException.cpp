/*
 * Builds the archive's exceptions and gives the translated text of an error code. An exception
 * carries only numbers, and what() formats them on demand for logs, while errorText() looks a code
 * up in a table that is translated once and then only read.
 */
#include "archive/ArchiveException.h"

#include <QObject>

#include <cstdio>
#include <map>

namespace Archive {

namespace {

// The texts are the system's own, misspellings included; codes 29 and 30 repeat 23 and 28.
std::map<int, QString> buildErrorTexts()
{
    return {
        {0, QObject::tr("Internal error")},
        {1, QObject::tr("Commit failure")},
        {2, QObject::tr("Database already present")},
        {3, QObject::tr("Database not present")},
        {4, QObject::tr("Database not initialised")},
        {5, QObject::tr("File open error")},
        {6, QObject::tr("Unknown array")},
        {7, QObject::tr("File save error")},
        {8, QObject::tr("Array not present")},
        {9, QObject::tr("Array load error")},
        {10, QObject::tr("Recover ID failed")},
        {11, QObject::tr("Swap error")},
        {12, QObject::tr("Find error")},
        {13, QObject::tr("Edit transaction already started")},
        {14, QObject::tr("Edit transaction not started")},
        {15, QObject::tr("Edit transaction calling transponders")},
        {16, QObject::tr("ID allocation failed on add")},
        {17, QObject::tr("Added object already exists")},
        {18, QObject::tr("Sequence number mismatch on add")},
        {19, QObject::tr("Removed invalid object")},
        {20, QObject::tr("Sequence number mismatch on remove")},
        {21, QObject::tr("Restored object has pending edits")},
        {22, QObject::tr("Restored object already esixts")},
        {23, QObject::tr("Restored invalid object")},
        {24, QObject::tr("ID allocation failed on restore")},
        {25, QObject::tr("Replaced object has pending edits")},
        {26, QObject::tr("Replaced invalid object")},
        {27, QObject::tr("Sequence number mismatch on replace")},
        {28, QObject::tr("Directory number already used")},
        {29, QObject::tr("Restored invalid object")},
        {30, QObject::tr("Directory number already used")},
        {31, QObject::tr("Directory number not used")},
    };
}

// A local static, so a call from another file's static initialisation still finds the table built.
const std::map<int, QString> &errorTexts()
{
    static const std::map<int, QString> texts = buildErrorTexts();
    return texts;
}

// Translate at static initialisation, so a translator installed later changes nothing.
const bool errorTextsBuilt = !errorTexts().empty();

} // namespace

// The base class gets an empty message because what() is overridden and makes its text from the
// members.
archive_exception::archive_exception(int code, DatabaseId databaseId, ArrayId arrayId, ObjectId objectId)
    : std::runtime_error(std::string()),
      m_code(code),
      m_databaseId(databaseId),
      m_arrayId(arrayId),
      m_objectId(objectId)
{ }

// The returned pointer is into m_text, so it holds until the next what() call on this exception or
// its destruction.
const char *archive_exception::what() const noexcept
{
    // The longest text, with a negative ten-digit code and three ten-digit ids, takes 81
    // characters, so 128 bytes hold it.
    char buffer[128];
    snprintf(buffer, sizeof buffer, "Archive error %d (ObjId %u, ArrayId %u, dbId %u)", m_code, m_objectId, m_arrayId,
             m_databaseId);
    // The assignment can run out of memory, and an exception leaving a noexcept function would end
    // the program, so a fixed text is returned then.
    try {
        m_text = buffer;
    } catch (...) {
        return "Archive error";
    }
    return m_text.c_str();
}

QString errorText(int code)
{
    (void)errorTextsBuilt;
    const auto &texts = errorTexts();
    auto found = texts.find(code);
    if (found == texts.end())
        return QObject::tr("Unknown error");
    return found->second;
}

} // namespace Archive
