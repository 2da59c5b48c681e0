#pragma once
// The installed fixture packs as files: a working folder of imported bundles, each beside its
// expanded pack folder, and a read-only folder of built-in bundles shipped with the software.
//
// Working folder ("ID" is FixturePack::Id::toString):
//   ID.ldx / ID.ldxz   the installed bundle (a copy of the imported file)
//   ID                 the expanded pack
//   <bundle>.temp      a bundle copy in progress
//   ID.temp            an expansion in progress, or a pack folder on its way out
//   ID.suppress        a built-in pack the user removed; not installed again
//   ID.nonbuiltin      a pack the user added; its built-in flag is cleared on load
//   ID.previous        the pack folder an import replaces, until the new one is in place
//   pack_order.xml, pack_preferences.xml
// Markers are empty files; only their existence counts. Files are installed by writing a
// ".temp" item and renaming it into place, and the file system is flushed after each change.
//
// An import checks the new bundle completely (copied, expanded and loaded as a pack) before it
// touches the installed pack of the same id: a bundle that fails leaves the installed pack, its
// bundle and its markers as they were.
//
// Every operation blocks its caller, reports progress to the ProgressReporter and each
// user-facing failure as one translated text to the MessageHandler (which may be null). The
// manager belongs to the thread that owns the fixture library; it is not thread-safe. The copy
// and the flush run on the global thread pool while the caller waits (the flush in a nested event
// loop that delivers timers and queued calls, but no user input).

#include "fixture_library/FixturePack.h"
#include "fixture_library/FixturePackOrderStreamer.h"
#include "fixture_library/FixturePackPreferenceStreamer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <utility>

class MessageHandler;
class ProgressReporter;

class FixturePackManager : public QObject
{
    Q_OBJECT

public:
    // Takes a loaded pack into the library: its id, the pack (moved), its bundle format.
    using LoadCallback = std::function<void(const FixturePack::Id &, FixturePack &&, FixturePack::BundleFormat)>;
    // Makes written files durable: flushes the C streams and the file-system buffers. Runs on
    // a thread of the global pool.
    using FlushFunction = std::function<void()>;

    // (the pack id read from the bundle, true for an "ldxz" bundle)
    using ImportResult = std::pair<FixturePack::Id, bool>;

    // Scans both folders (not recursive; links and hidden entries are passed over) and creates
    // the working folder when it is missing. Without a flush function the file-system sync of
    // the storage layer is used.
    FixturePackManager(const QString &workingFolder, const QString &builtinFolder, FlushFunction flush = {});
    ~FixturePackManager() override;

    // Hands every installed pack, in id order, to the callback.
    void loadAvailablePacks(const LoadCallback &callback, ProgressReporter &progress, MessageHandler *messages);
    // Loads one installed pack and hands it to the callback; false when the id is not installed
    // or the pack does not load.
    bool loadAvailablePack(const FixturePack::Id &id, const LoadCallback &callback, ProgressReporter &progress,
                           MessageHandler *messages);

    // Imports the bundle and marks it as added by the user; the id, or an invalid id. A bundle of
    // an installed id replaces that pack in place (its bundle of the other format goes).
    FixturePack::Id addPack(const QString &path, ProgressReporter &progress, MessageHandler *messages);
    // Installs the bundle; does not change the list of installed packs. On failure the flag is
    // false and the id is the null id, or the file's own id when that one is invalid.
    ImportResult importPackFile(const QString &path, ProgressReporter &progress, MessageHandler *messages);
    // Uninstalls the pack when it is installed. True when it was not installed or all its files
    // went; false (with the texts reported) when something stayed.
    bool removePack(const FixturePack::Id &id, bool suppressBuiltin, ProgressReporter &progress,
                    MessageHandler *messages);
    // Removes the pack's files and its ".nonbuiltin" marker, with the suppress flag a built-in
    // pack's ".suppress" marker is written. Every step runs; true when none failed.
    bool unimportPackFile(const FixturePack::Id &id, bool suppressBuiltin, ProgressReporter &progress,
                          MessageHandler *messages);
    // Installs each built-in pack that is neither installed nor suppressed; true when at least
    // one was installed.
    bool addMissingBuiltinPacks(ProgressReporter &progress, MessageHandler *messages);
    // Removes everything in the working folder (order and preference files and markers too);
    // true when every entry went.
    bool clean(ProgressReporter &progress, MessageHandler *messages);
    // Forgets every installed pack without touching a file.
    void forgetPacks() { m_availableCache.clear(); }

    // Copies the file on the global pool; true when the copy succeeded.
    bool checkCopyFile(const QString &source, const QString &target, ProgressReporter &progress);
    // Runs the flush function on the global pool, in a nested event loop; shows progress (a stage
    // of 40 steps) only when the flush takes more than a second. A call while a flush runs (from
    // the nested loop) reports a logic error and returns at once.
    void syncFileSystem(ProgressReporter &progress);

    // The pack order and preference files. A save of the value last read or written does
    // nothing; otherwise the file is written as a whole (a temporary file renamed into place),
    // the file system is flushed, and the value is remembered only when the write succeeded.
    // False, with the failure logged, when the file could not be written.
    bool savePackOrder(const FixturePackIdVec &order, ProgressReporter &progress);
    bool savePackPreferences(const FixturePackPreferences &preferences, ProgressReporter &progress);
    // Appends what the file gives (also the entries before a parse error); a missing, empty or
    // unreadable file leaves the value as it is.
    void loadPackOrder(FixturePackIdVec &order);
    void loadPackPreferences(FixturePackPreferences &preferences);

    QString packFolderPath(const FixturePack::Id &id) const;
    QString suppressionFilePath(const FixturePack::Id &id) const;
    QString nonBuiltinFilePath(const FixturePack::Id &id) const;
    QString bundleFilePath(const FixturePack::Id &id, bool compressed) const;
    QString packOrderFilePath() const;
    QString packPreferencesFilePath() const;
    bool makeWorkingDir() const;

    static bool renameFile(MessageHandler *messages, const QString &from, const QString &to);
    static bool removeFile(MessageHandler *messages, const QString &path);
    static bool removeFolder(MessageHandler *messages, const QString &path);

    // A pack id names a pack when its uuid is not null and its firmware version not all ones.
    static bool isValidId(const FixturePack::Id &id);

    QString workingFolderPath() const { return m_workingFolder; }
    const std::map<FixturePack::Id, QString> &builtinFiles() const { return m_builtinFiles; }
    // The installed packs: id to the compressed flag.
    const std::map<FixturePack::Id, bool> &availablePacks() const { return m_availableCache; }
    bool isInstalled(const FixturePack::Id &id) const { return m_availableCache.count(id) != 0; }

private:
    void scanFolders();

    QString m_workingFolder;
    QString m_builtinFolder;
    FlushFunction m_flush;
    std::map<FixturePack::Id, QString> m_builtinFiles;
    FixturePackIdVec m_savedPackOrder;
    FixturePackPreferences m_savedPreferences;
    std::map<FixturePack::Id, bool> m_availableCache;
};
