/*
 * Collects control profile templates from the XML files of a built-in and a user folder and offers
 * their names as an item model, with one instance for the process. Loading walks each folder down
 * to single files; what they give, like a name added from a project, goes through insertOrReplace,
 * which keeps names unique. Row 0 is a fixed "None", so the entry at position i sits on row i + 1.
 * Until load has run, instance returns null.
 */
#include "servers/LiveControlLibrary.h"

#include "vortan_core/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <memory>

namespace {

std::unique_ptr<LiveControlLibrary> &libraryInstance()
{
    static std::unique_ptr<LiveControlLibrary> library;
    return library;
}

// The template's name: the text of the last "Name" child of the root element (any case); empty
// with the reader's error text, or the reason, in error.
QString readTemplateName(QIODevice &device, QString &error)
{
    QXmlStreamReader reader(&device);
    QString name;
    if (reader.readNextStartElement()) {
        // The root's own name is not checked. Both branches consume the child up to its end tag,
        // so the loop stays on the root's direct children and a Name nested deeper is skipped.
        while (reader.readNextStartElement()) {
            if (reader.name().compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0)
                name = reader.readElementText();
            else
                reader.skipCurrentElement();
        }
    }
    if (reader.hasError()) {
        error = QStringLiteral("Error near line %1: %2").arg(reader.lineNumber()).arg(reader.errorString());
        return QString();
    }
    if (name.isEmpty())
        error = QStringLiteral("The template has no name");
    return name;
}

} // namespace

LiveControlLibrary::LiveControlLibrary(const QString &builtInFolder, const QString &userFolder)
    : m_builtInFolder(builtInFolder), m_userFolder(userFolder)
{ }

void LiveControlLibrary::load(const QString &builtInFolder, const QString &userFolder)
{
    auto &library = libraryInstance();
    // The first call decides the folders; a later one changes nothing, even with other paths.
    if (library)
        return;
    library.reset(new LiveControlLibrary(builtInFolder, userFolder));
    library->loadFolders();
}

LiveControlLibrary *LiveControlLibrary::instance()
{
    return libraryInstance().get();
}

void LiveControlLibrary::reset()
{
    beginResetModel();
    m_resetting = true;
    // Entries of every origin go and only the folders are read again, so names added through
    // addTemplateName do not survive a reset.
    m_entries.clear();
    loadFolders();
    m_resetting = false;
    endResetModel();
}

void LiveControlLibrary::loadFolders()
{
    // Built-in templates go in first, so a user template of the same name takes over that entry,
    // keeping its row.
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
    // Sorted by name, which settles duplicates: of two files giving the same template name, the
    // one visited later wins.
    const auto entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            loadDirectory(entry.absoluteFilePath(), origin);
        else if (entry.suffix().toLower() == QLatin1String("xml"))
            loadFile(entry.absoluteFilePath(), origin);
    }
}

// A file that cannot be opened is passed over silently, one that yields no name is logged.
// loadDirectory ignores the result, so the remaining files still load.
bool LiveControlLibrary::loadFile(const QString &path, Origin origin)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QString error;
    LiveControlProfileTemplate profileTemplate;
    profileTemplate.name = readTemplateName(file, error);
    if (profileTemplate.name.isEmpty()) {
        const QString text = QCoreApplication::translate("QObject", "Error parsing control profile definition %1: %2")
                                 .arg(QFileInfo(path).fileName(), error);
        logQString(LogPriorities::Error, text);
        return false;
    }
    insertOrReplace(profileTemplate, origin);
    return true;
}

// The position in m_entries, not the model row, or -1; the comparison is case-sensitive.
int LiveControlLibrary::entryIndex(const QString &name) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].profileTemplate.name == name)
            return int(i);
    }
    return -1;
}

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
    // With 3 entries, rows 0 to 3 exist and the new one becomes row 4. The insertion is announced
    // before push_back because rowCount follows m_entries.
    const int row = int(m_entries.size()) + 1;
    beginInsertRows(QModelIndex(), row, row);
    m_entries.push_back({profileTemplate, origin});
    endInsertRows();
}

// A name already held keeps its template and origin; only an unknown one is added.
void LiveControlLibrary::addTemplateName(const LiveControlProfileTemplate &profileTemplate)
{
    if (entryIndex(profileTemplate.name) >= 0)
        return;
    insertOrReplace(profileTemplate, Origin::Project);
}

int LiveControlLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size()) + 1;
}

QVariant LiveControlLibrary::data(const QModelIndex &index, int role) const
{
    // A row equal to the entry count is valid: it is the last entry, shifted by "None".
    if (!index.isValid() || index.model() != this || index.column() != 0 || index.row() < 0 ||
        index.row() > int(m_entries.size()))
        return QVariant();
    if (role != Qt::DisplayRole && role != NameRole)
        return QVariant();
    if (index.row() == 0)
        return tr("None");
    const Entry &entry = m_entries[size_t(index.row() - 1)];
    // The asterisk is for display only; NameRole gives the bare name, the form indexOf looks up.
    if (role == Qt::DisplayRole && entry.origin == Origin::User)
        return entry.profileTemplate.name + QLatin1Char('*');
    return entry.profileTemplate.name;
}

QModelIndex LiveControlLibrary::indexOf(const QString &name) const
{
    if (name.isEmpty())
        return index(0, 0);
    const int existing = entryIndex(name);
    // An unknown name gives an invalid index, unlike an empty one, which gives the "None" row.
    return existing < 0 ? QModelIndex() : index(existing + 1, 0);
}
