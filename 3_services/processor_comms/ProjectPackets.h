#pragma once
// Packets of projects and of the libraries mirrored as item models.
//
//   128 NEW_PROJECT                          new project data element (172)
//   129 OPEN_PROJECT                         QString project name
//   130 PROJECT_OPENED                       uint8 result; QString project file name
//   131 PROJECT_REQUEST                      QString project name (empty: the open project)
//   132 PROJECT_SYNCED                       none
//   133 SAVE_PROJECT_AS                      QString project name
//   134 PROJECT_SAVED                        uint8 result; QString project name; QUuid database id
//   135 PROJECT_CLOSED                       none
//   154 PROJECT_CLOSED_ACK                   none
//   136 PROJECT_IMPORTED                     QString project file name; uint8 result
//   142 DELETE_PROJECTS                      string list element (7) of project names
//   216 PROJECT_LIBRARY_REQUEST              none
//   217 PROJECT_LIBRARY_SENT                 none
//   218 PROCESSOR_FIRMWARE_LIBRARY_REQUEST   none
//   219 PROCESSOR_FIRMWARE_LIBRARY_SENT      none
//   148 SHARED_ITEM_MODEL_EDIT               uint8 model id; uint8 kind; kinds 0 and 1: int32
//                                            first row; kind 1: uint32 rows removed; kinds 0
//                                            and 2: uint32 row count, per row uint32 column
//                                            count and that many item cell elements (8)
//
// A library request is answered with one model reset edit of the whole model and then the
// library's "sent" packet; insert and remove edits follow as the model changes.

#include "processor_comms/PacketElements.h"
#include "processor_comms/ProcessorCommsPacket.h"

#include "archive/InStream.h"
#include "archive/OutStream.h"
#include "zentavo_objects/NewProjectData.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <vector>

// The packets that carry one name.
template<int Type> class NamePacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        in >> name;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << name;
        return true;
    }

    QString name;
};

// The packets that carry a list of names.
template<int Type> class NameListPacket : public TypedPacket<Type>
{
public:
    bool read(InStream &in) override
    {
        names = PacketElements::readStringList(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writeStringList(out, names);
        return true;
    }

    QStringList names;
};

class NewProjectPacket : public TypedPacket<128>
{
public:
    bool read(InStream &in) override
    {
        data = PacketElements::readNewProjectData(in);
        return true;
    }
    bool write(OutStream &out) const override
    {
        PacketElements::writeNewProjectData(out, data);
        return true;
    }

    NewProjectData data;
};

class OpenProjectPacket : public NamePacket<129>
{ };

class ProjectOpenedPacket : public TypedPacket<130>
{
public:
    enum Result : quint8 { Opened = 0, OpenFailed = 1, CreateFailed = 2 };

    bool read(InStream &in) override
    {
        in >> result >> fileName;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << result << fileName;
        return true;
    }

    quint8 result = Opened;
    QString fileName; // the open project's file name for Opened, else empty
};

// An empty name asks for the open project.
class ProjectRequestPacket : public NamePacket<131>
{ };

class ProjectSyncedPacket : public TypedPacket<132>
{ };

class SaveProjectAsPacket : public NamePacket<133>
{ };

class ProjectSavedPacket : public TypedPacket<134>
{
public:
    enum Result : quint8 { AlreadyExists = 0, SaveFailed = 1, Saved = 2 };

    bool read(InStream &in) override
    {
        in >> result >> name >> databaseId;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << result << name << databaseId;
        return true;
    }

    quint8 result = Saved;
    QString name; // the name requested
    QUuid databaseId; // null unless Saved
};

class ProjectClosedPacket : public TypedPacket<135>
{ };

class ProjectClosedAckPacket : public TypedPacket<154>
{ };

class ProjectImportedPacket : public TypedPacket<136>
{
public:
    enum Result : quint8 { ImportFailed = 1, Imported = 2 };

    bool read(InStream &in) override
    {
        in >> fileName >> result;
        return true;
    }
    bool write(OutStream &out) const override
    {
        out << fileName << result;
        return true;
    }

    QString fileName; // without directory
    quint8 result = Imported;
};

class DeleteProjectsPacket : public NameListPacket<142>
{ };

class ProjectLibraryRequestPacket : public TypedPacket<216>
{ };

class ProjectLibrarySentPacket : public TypedPacket<217>
{ };

class ProcessorFirmwareLibraryRequestPacket : public TypedPacket<218>
{ };

class ProcessorFirmwareLibrarySentPacket : public TypedPacket<219>
{ };

// One edit of a mirrored item model. Row and column counts read from a payload are checked
// against the bytes left before anything is sized.
class SharedItemModelEditPacket : public TypedPacket<148>
{
public:
    enum Kind : quint8 { RowsInserted = 0, RowsRemoved = 1, ModelReset = 2 };
    // Each cell maps an item role to its value.
    using Cell = QMap<quint32, QVariant>;
    using Row = std::vector<Cell>;

    bool read(InStream &in) override;
    bool write(OutStream &out) const override;

    quint8 modelId = 0;
    quint8 kind = RowsInserted; // another kind carries nothing after it
    qint32 firstRow = 0; // RowsInserted and RowsRemoved
    quint32 removedCount = 0; // RowsRemoved
    std::vector<Row> rows; // RowsInserted and ModelReset
};
