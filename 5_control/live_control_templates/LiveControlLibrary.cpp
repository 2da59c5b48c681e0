/*
 * Keeps one shared list of control templates and serves it to Qt views as a single-column model.
 * Folder scans and imports parse a file with readTemplateFile and hand the result to
 * insertOrReplace, which alone adds entries and decides by name whether a row is new. Entry i sits
 * at row i + 1, and the conversions in both directions rely on that offset. Code that clears or
 * removes entries must run between beginResetModel and endResetModel, with m_resetting set if
 * templates are inserted there too.
 */
#include "live_control_templates/LiveControlLibrary.h"

#include "live_control_templates/LiveControlProfileTemplateStreamer.h"
#include "vortan_core/Log.h"
#include "vortan_core/MessageHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<LiveControlLibrary> &libraryInstance()
{
    static std::unique_ptr<LiveControlLibrary> library;
    return library;
}

} // namespace

LiveControlLibrary::LiveControlLibrary(const QString &builtInFolder, const QString &userFolder)
    : m_builtInFolder(builtInFolder), m_userFolder(userFolder)
{ }

void LiveControlLibrary::create(const QString &builtInFolder, const QString &userFolder)
{
    auto &library = libraryInstance();
    if (library)
        return;
    library.reset(new LiveControlLibrary(builtInFolder, userFolder));
    library->loadFolders();
}

LiveControlLibrary *LiveControlLibrary::instance()
{
    return libraryInstance().get();
}

void LiveControlLibrary::destroy()
{
    libraryInstance().reset();
}

// m_resetting must stay true while loadFolders runs, since announcing an inserted row inside a
// reset would nest two model changes.
void LiveControlLibrary::reload()
{
    beginResetModel();
    m_resetting = true;
    m_entries.clear();
    loadFolders();
    m_resetting = false;
    endResetModel();
}

// The built-in folder goes first so that a user template of the same name takes over its entry and
// becomes Origin::User.
void LiveControlLibrary::loadFolders()
{
    if (!m_builtInFolder.isEmpty())
        loadDirectory(m_builtInFolder, Origin::BuiltIn);
    if (m_userFolder.isEmpty())
        return;
    if (!QDir(m_userFolder).exists() && !QDir().mkpath(m_userFolder)) {
        logMessage(LogPriorities::Warning, "Could not create %s", qPrintable(m_userFolder));
        return;
    }
    loadDirectory(m_userFolder, Origin::User);
}

void LiveControlLibrary::loadDirectory(const QString &folder, Origin origin)
{
    // Sorting by name fixes the row order and also settles duplicates: if a.xml and b.xml in one
    // folder define the same template name, b.xml is read later and its content wins in the row
    // that a.xml created.
    const auto entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            loadDirectory(entry.absoluteFilePath(), origin);
        else if (entry.suffix().toLower() == QLatin1String("xml"))
            loadFile(entry.absoluteFilePath(), entry.fileName(), origin, false, nullptr);
    }
}

namespace {

// Reads the template file at path; false with the message naming shownName when it does not read,
// false with an empty message when it cannot be opened.
bool readTemplateFile(const QString &path, const QString &shownName, LiveControlProfileTemplate &profileTemplate,
                      QString &error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    LiveControlProfileTemplateStreamer streamer(LiveControlProfileTemplateStreamer::CurrentStreamVersion);
    const auto [ok, reason] = streamer.load(&file, profileTemplate);
    if (!ok)
        error = QCoreApplication::translate("QObject", "Error parsing control profile definition %1: %2")
                    .arg(shownName, reason);
    return ok;
}

} // namespace

bool LiveControlLibrary::loadFile(const QString &path, const QString &shownName, Origin origin, bool quiet,
                                  MessageHandler *handler)
{
    LiveControlProfileTemplate profileTemplate;
    QString error;
    if (!readTemplateFile(path, shownName, profileTemplate, error)) {
        if (error.isEmpty())
            return false;
        if (!quiet)
            logQString(LogPriorities::Error, error);
        if (handler)
            handler->report(error);
        return false;
    }
    insertOrReplace(profileTemplate, origin);
    return true;
}

// Refusing a slash and the two dot names keeps the result directly inside the user folder.
// importTemplate treats an empty result as a failed copy.
QString LiveControlLibrary::userFilePath(const QString &fileName) const
{
    if (m_userFolder.isEmpty() || fileName.isEmpty() || fileName.contains(QLatin1Char('/')) ||
        fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return QString();
    return QDir(m_userFolder).absoluteFilePath(fileName);
}

bool LiveControlLibrary::userFileExists(const QString &fileName) const
{
    const QString path = userFilePath(fileName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

bool LiveControlLibrary::importTemplates(const QStringList &paths, MessageHandler *handler)
{
    if (m_userFolder.isEmpty())
        return false;
    bool all = true;
    // importTemplate stands to the left of && so that it runs for each path even after an earlier
    // one failed.
    for (const QString &path : paths)
        all = importTemplate(path, handler) && all;
    return all;
}

// The order is copy, close, parse, rename, list. Until the rename succeeds, a return leaves the
// target untouched and the QTemporaryFile destructor deletes the copy.
bool LiveControlLibrary::importTemplate(const QString &path, MessageHandler *handler)
{
    const auto report = [handler](const QString &text) {
        logQString(LogPriorities::Warning, text);
        if (handler)
            handler->report(text);
    };
    const QString fileName = QFileInfo(path).fileName();
    const QString target = userFilePath(fileName);
    // The copy is read under a name the folder scan skips; only a template that reads takes the
    // old file's place.
    QTemporaryFile copy(QDir(m_userFolder).filePath(QStringLiteral(".import-XXXXXX.tmp")));
    QFile source(path);
    bool copied = !target.isEmpty() && copy.open() && source.open(QIODevice::ReadOnly);
    while (copied && !source.atEnd()) {
        const QByteArray block = source.read(1 << 16);
        copied = !block.isEmpty() && copy.write(block) == block.size();
    }
    copied = copied && copy.flush();
    if (!copied) {
        report(tr("Failed to import %1").arg(path));
        return false;
    }
    copy.close();
    LiveControlProfileTemplate profileTemplate;
    QString error;
    if (!readTemplateFile(copy.fileName(), fileName, profileTemplate, error)) {
        report(error.isEmpty() ? tr("Failed to import %1").arg(path) : error);
        return false;
    }
    // The copy lies in the user folder itself, so the rename stays within one directory and on
    // POSIX systems replaces an existing target in one step.
    if (std::rename(QFile::encodeName(copy.fileName()).constData(), QFile::encodeName(target).constData()) != 0) {
        report(tr("Failed to remove %1").arg(fileName));
        return false;
    }
    // The copy is now the installed file, so automatic removal is switched off. On Unix a
    // temporary file starts out accessible to its owner alone, hence the wider permissions.
    copy.setAutoRemove(false);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    insertOrReplace(profileTemplate, Origin::User);
    return true;
}

int LiveControlLibrary::entryIndex(const QString &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].profileTemplate.name == name)
            return int(i);
    }
    return -1;
}

// The template name is the key. A replacement also takes the new origin, so importing a template
// whose name came from the project turns that entry into a user one, and removeProjectTemplates
// then keeps it.
void LiveControlLibrary::insertOrReplace(const LiveControlProfileTemplate &profileTemplate, Origin origin)
{
    const int existing = entryIndex(profileTemplate.name);
    if (existing >= 0) {
        m_entries[size_t(existing)] = {profileTemplate, origin};
        return;
    }
    // Inside a model reset the rows are announced by the reset itself.
    if (m_resetting) {
        m_entries.push_back({profileTemplate, origin});
        return;
    }
    // Row 0 is "None", so with 3 entries in rows 1 to 3 the new one is row 4. beginInsertRows must
    // come before the vector grows, because rowCount follows its size.
    const int row = int(m_entries.size()) + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back({profileTemplate, origin});
    endInsertRows();
}

void LiveControlLibrary::addProjectTemplate(const LiveControlProfileTemplate &profileTemplate)
{
    // Tested here because insertOrReplace would overwrite a folder template with the project's
    // version.
    if (entryIndex(profileTemplate.name) >= 0)
        return;
    insertOrReplace(profileTemplate, Origin::Project);
}

void LiveControlLibrary::removeProjectTemplates()
{
    beginResetModel();
    removeTemplatesOfOrigin(Origin::Project);
    endResetModel();
}

// The remaining entries keep their order but their rows shift without notice to the views, so the
// caller must hold a model reset open.
void LiveControlLibrary::removeTemplatesOfOrigin(Origin origin)
{
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [origin](const Entry &entry) { return entry.origin == origin; }),
                    m_entries.end());
}

int LiveControlLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size()) + 1;
}

int LiveControlLibrary::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

// The highest valid row equals m_entries.size(), since row 0 has no entry. NameRole leaves out the
// star, which gives the form that indexOf can look up.
QVariant LiveControlLibrary::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 0 ||
        index.row() > int(m_entries.size()))
        return QVariant();
    if (role != Qt::DisplayRole && role != NameRole)
        return QVariant();
    if (index.row() == 0)
        return tr("None");
    const Entry &entry = m_entries[size_t(index.row() - 1)];
    if (role == Qt::DisplayRole && entry.origin == Origin::User)
        return entry.profileTemplate.name + QLatin1Char('*');
    return entry.profileTemplate.name;
}

// The pointer leads into m_entries, so it must not be kept across a call that adds or removes
// entries or reloads the list.
const LiveControlProfileTemplate *LiveControlLibrary::templateAt(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 1 ||
        index.row() > int(m_entries.size()))
        return nullptr;
    return &m_entries[size_t(index.row() - 1)].profileTemplate;
}

QModelIndex LiveControlLibrary::indexOf(const QString &name) const
{
    if (name.isEmpty())
        return index(0, 0);
    const int existing = entryIndex(name);
    return existing < 0 ? QModelIndex() : index(existing + 1, 0);
}
