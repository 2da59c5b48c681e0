#include "hardware/Edid.h"
#include "hardware/CeaExtensionBlock.h"
#include "hardware/EdidBaseBlock.h"
#include "hardware/EdidBlock.h"

#include <QDir>
#include <QFile>

namespace {

constexpr int blockSize = int(EdidBlock::Size);
constexpr int edidSize = 2 * blockSize;

// The caller has checked that the block is in the data.
bool blockIsConsistent(const QByteArray &edid, int block)
{
    return edidBlockSum(reinterpret_cast<const uint8_t *>(edid.constData()) + block * blockSize) == 0;
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Truncated: a longer file left from before would otherwise keep its tail behind ours.
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate))
        return;
    file.write(content);
}

QByteArray binText(const QByteArray &edid)
{
    QByteArray text;
    for (int i = 0; i < edid.size(); ++i) {
        text += "0x" + QByteArray(1, edid[i]).toHex();
        if (i + 1 < edid.size()) {
            text += ", ";
            if ((i + 1) % 16 == 0)
                text += '\n';
        }
    }
    return text;
}

QByteArray xmlText(const QByteArray &edid)
{
    QByteArray text;
    text += "<?xml version = \"1.0\" encoding = \"UTF-8\" standalone = \"no\"?>\n";
    text += "    <DATAOBJ>\n";
    text += "    <HEADER TYPE=\"DID\" VERSION=\"1.0\"/>\n";
    text += "    <DATA>\n";
    text += "        <BLOCK0>" + edid.left(blockSize).toHex() + "</BLOCK0>\n";
    text += "        <BLOCK1>" + edid.mid(blockSize, blockSize).toHex() + "</BLOCK1>\n";
    text += "    </DATA>\n";
    text += "</DATAOBJ>";
    return text;
}

} // namespace

QByteArray edidBytes(const EdidBaseBlock &base, const CeaExtensionBlock &extension)
{
    QByteArray edid(reinterpret_cast<const char *>(base.data()), int(EdidBaseBlock::Size));
    edid.append(reinterpret_cast<const char *>(extension.data()), int(CeaExtensionBlock::Size));
    return edid;
}

bool isValidEdid(const QByteArray &edid)
{
    if (edid.size() < blockSize || !blockIsConsistent(edid, 0))
        return false;
    const int extensions = uint8_t(edid[126]);
    if (edid.size() < (1 + extensions) * blockSize)
        return false;
    for (int block = 1; block <= extensions; ++block) {
        if (!blockIsConsistent(edid, block))
            return false;
    }
    return true;
}

std::pair<int, int> edidScreenSize(const QByteArray &edid)
{
    if (edid.size() < blockSize || !blockIsConsistent(edid, 0))
        return {-1, -1};
    return {uint8_t(edid[21]), uint8_t(edid[22])};
}

bool smallerArea(const QSize &a, const QSize &b)
{
    return int64_t(a.width()) * a.height() < int64_t(b.width()) * b.height();
}

int singleFlagGroup(uint32_t mask)
{
    if (mask == 0 || (mask & (mask - 1)) != 0)
        return 0;
    if (mask <= 0x80)
        return 1;
    if (mask <= 0x8000)
        return 2;
    return mask == 0x800000 ? 3 : 0;
}

void writeEdidFiles(const QByteArray &edid, const QString &directory, const QString &prefix, unsigned index)
{
    if (edid.size() != edidSize)
        return;
    const QDir folder(QDir(directory).absolutePath());
    writeFile(folder.filePath(QStringLiteral("%1_edid%2.bin").arg(prefix, QString::number(index))), binText(edid));
    writeFile(folder.filePath(QStringLiteral("%1_edid%2.xml").arg(prefix, QString::number(index))), xmlText(edid));
}
