// Target of the file browser's names from outside: a name typed, given in a rename or reported as
// a disk, and a filter text turned into name patterns. A cleaned name must be one entry of its
// folder, and a filter without parentheses is its own pattern.

#include "FuzzTarget.h"

#include "widgets/file_browser/FileBrowserPaths.h"

#include <QDir>

namespace fuzz {
namespace {

// ---- browser-names: the input's first line is a name, the rest a filter.

void runBrowserNames(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(bytesOf(data, size));
    const int lineEnd = text.indexOf(QLatin1Char('\n'));
    const QString name = lineEnd < 0 ? text : text.left(lineEnd);
    const QString filter = lineEnd < 0 ? QString() : text.mid(lineEnd + 1);

    const QString cleaned = FileBrowserPaths::cleanEntryName(name);
    if (!cleaned.isNull()) {
        if (cleaned.isEmpty() || cleaned.contains(QLatin1Char('/')) || cleaned.contains(QChar(0)) ||
            cleaned == QLatin1String(".") || cleaned == QLatin1String(".."))
            fail("a cleaned name is not one entry of its folder");
        const QString folder = QStringLiteral("/usb/folder");
        const QString joined = QDir(folder).absoluteFilePath(cleaned);
        if (QDir::cleanPath(joined + QStringLiteral("/..")) != folder || !FileBrowserPaths::isUnderPath(joined, folder))
            fail("a cleaned name leaves its folder");
        if (cleaned.startsWith(QLatin1Char('.')))
            fail("a cleaned name is hidden");
        if (FileBrowserPaths::cleanEntryName(cleaned) != cleaned)
            fail("a cleaned name is not its own cleaned form");
    }

    const QStringList patterns = FileBrowserPaths::nameFiltersFromFilter(filter);
    if (patterns.isEmpty() && !filter.split(QStringLiteral(";;")).value(0).contains(QLatin1Char('(')))
        fail("a filter without parentheses gives no pattern");
}

std::vector<NamedInput> browserNamesSeeds()
{
    return {
        {QStringLiteral("plain"), QByteArray("tour.zvb\nProject (*.zvb)")},
        {QStringLiteral("images"), QByteArray("holiday:1.png\nImages (*.bmp *.gif *.jpg *.jpeg *.png *.tif *.tiff)")},
        {QStringLiteral("parent"), QByteArray("...\n*.xml")},
        {QStringLiteral("separators"), QByteArray("../../etc/passwd\nPacks (*.ldx *.ldxz);;All (*)")},
        {QStringLiteral("disk"), QByteArray("sdb1")},
    };
}

// Names of leading dots whose cleaning kept one: "...." gave "...", then "..", which is refused;
// "..a" gave ".a", then "a".
std::vector<NamedInput> browserNamesRegressions()
{
    return {
        {QStringLiteral("four-dots"), QByteArray("....")},
        {QStringLiteral("two-dots-and-a-name"), QByteArray("..a\n*.zvb")},
        {QStringLiteral("dots-after-a-replaced-character"), QByteArray("...:..")},
    };
}

} // namespace

std::vector<Target> fileBrowserTargets()
{
    return {{"browser-names", runBrowserNames, browserNamesSeeds, browserNamesRegressions}};
}

} // namespace fuzz
