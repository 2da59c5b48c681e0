#pragma once
// The order of names that match without regard to case: QString::compare with
// Qt::CaseInsensitive, so two keys that differ only in case are one key of a map ordered by it.
// Stateless; any thread.

#include <QString>

namespace Vortan {

struct OrdererCaseInsensitive
{
    bool operator()(const QString &a, const QString &b) const
    {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    }
};

} // namespace Vortan
