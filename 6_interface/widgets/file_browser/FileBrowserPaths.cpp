/*
 * Turns a dialog filter into name patterns, cleans single entry names and compares paths.
 * isInsideRoot resolves links on disk and hands the results to isUnderPath, which looks at the
 * text alone.
 */
#include "widgets/file_browser/FileBrowserPaths.h"

#include "os/files/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace FileBrowserPaths {

QStringList nameFiltersFromFilter(const QString &filter)
{
    const QString first = filter.split(QStringLiteral(";;"), Qt::KeepEmptyParts).value(0);
    // The first ".*" is greedy, so the last parentheses count: "Show (old) (*.a *.b)" gives "*.a"
    // and "*.b".
    static const QRegularExpression inParentheses(QStringLiteral("\\A(?:.*\\((.*)\\))\\z"),
                                                  QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = inParentheses.match(first);
    if (match.hasMatch())
        return match.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return {first};
}

QString cleanEntryName(const QString &name)
{
    QString cleaned = name;
    sanitiseFileName(cleaned);
    if (!isPlainFileName(cleaned))
        return QString();
    return cleaned;
}

bool isUnderPath(const QString &path, const QString &root)
{
    const QString cleanPath = QDir::cleanPath(path);
    const QString cleanRoot = QDir::cleanPath(root);
    if (cleanPath == cleanRoot)
        return true;
    // The closing slash keeps "/usb2" from passing as below "/usb"; the root "/" already has one.
    const QString prefix = cleanRoot.endsWith(QLatin1Char('/')) ? cleanRoot : cleanRoot + QLatin1Char('/');
    return cleanPath.startsWith(prefix);
}

bool isInsideRoot(const QString &path, const QString &root)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
    // A missing path resolves to an empty string, and two empty strings would compare as equal.
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return false;
    return isUnderPath(canonicalPath, canonicalRoot);
}

} // namespace FileBrowserPaths
