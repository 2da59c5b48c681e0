#pragma once
// Helpers of the firmware package tests: packages built with the real tar and gzip, optionally
// behind a family tag, on the simulated unit's file system of the session data tests.

#include "zentavo_session_data/tests/SessionDataTestSupport.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <utility>

namespace firmware_testing {

using session_data_testing::UnitRoot;

constexpr char VarroOrlenTag[] = "\x16\x07\x16\x2B";
constexpr char SelvinTag[] = "\x06\x06\x06\x2A";

using Entries = QVector<std::pair<QString, QByteArray>>;

// A manifest whose one "version" element holds the text.
QByteArray manifest(const QString &versionText);
// The entries every model requires, with a manifest of the version (first in the archive).
Entries entriesOfModel(int modelId, const QString &versionText);

// Writes the entries in their order into a tar archive compressed by gzip ("tar czf"), after the
// tag bytes when a tag is given, at the path. False when tar fails.
bool writePackage(const QString &path, const Entries &entries, const QByteArray &tag = QByteArray());

// Sets the model id that validation sees while it lives; restores "no provider" at the end.
class ScopedModel
{
public:
    explicit ScopedModel(int modelId);
    ~ScopedModel();
};

} // namespace firmware_testing
