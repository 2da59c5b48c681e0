#pragma once
// The contents of a pack's "revision_log.xml": the pack's name and one entry per issue released,
// each field the document's plain text (nothing is converted or checked).

#include <QString>

#include <list>

struct RevisionLog
{
    struct Entry
    {
        QString firmwareVersion;
        QString issue;
        QString author;
        QString creationDate;
        QString organisation;
        QString machine;
        QString creationNote;

        bool operator==(const Entry &other) const
        {
            return firmwareVersion == other.firmwareVersion && issue == other.issue && author == other.author &&
                creationDate == other.creationDate && organisation == other.organisation && machine == other.machine &&
                creationNote == other.creationNote;
        }
    };

    QString name;
    std::list<Entry> entries;
};
