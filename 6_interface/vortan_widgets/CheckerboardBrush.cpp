#include "vortan_widgets/CheckerboardBrush.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>

namespace {

struct TextureKey
{
    QColor colour1;
    QColor colour2;
    int cellSize;
};

// Equal colours compare equal; others by their rgba values as unsigned numbers.
bool colourLess(const QColor &a, const QColor &b)
{
    return a != b && a.rgba() < b.rgba();
}

struct TextureKeyLess
{
    bool operator()(const TextureKey &a, const TextureKey &b) const
    {
        if (colourLess(a.colour1, b.colour1))
            return true;
        if (colourLess(b.colour1, a.colour1))
            return false;
        if (colourLess(a.colour2, b.colour2))
            return true;
        if (colourLess(b.colour2, a.colour2))
            return false;
        return unsigned(a.cellSize) < unsigned(b.cellSize);
    }
};

struct TextureEntry
{
    std::unique_ptr<QPixmap> pixmap;
    int references = 0;
};

// Set by the cache's destructor at exit; constant-initialised, so it is valid at any time.
bool cacheDead = false;

struct TextureCache
{
    ~TextureCache()
    {
        cacheDead = true;
        // Pixmaps must not be freed after the application object is gone.
        for (auto &entry : entries)
            (void)entry.second.pixmap.release();
    }

    std::map<TextureKey, TextureEntry, TextureKeyLess> entries;
};

// Made during static initialisation of the program, before main.
TextureCache textureCache;

QPixmap drawTexture(const QColor &colour1, const QColor &colour2, int cellSize)
{
    const int cell = std::max(cellSize, 1);
    // Drawn as an image, so that translucent colours keep their alpha.
    QImage image(2 * cell, 2 * cell, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour1);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(0, 0, cell, cell, colour2);
        painter.fillRect(cell, cell, cell, cell, colour2);
    }
    if (colour1.alpha() == 255 && colour2.alpha() == 255)
        image = image.convertToFormat(QImage::Format_RGB32);
    return QPixmap::fromImage(image);
}

} // namespace

CheckerboardBrush::CheckerboardBrush(int cellSize)
    : CheckerboardBrush(QColor(128, 128, 128), QColor(192, 192, 192), cellSize)
{ }

CheckerboardBrush::CheckerboardBrush(const QColor &colour1, const QColor &colour2, int cellSize)
    : m_colour1(colour1), m_colour2(colour2), m_cellSize(cellSize)
{
    if (cacheDead) {
        setTexture(drawTexture(colour1, colour2, cellSize));
        return;
    }
    TextureEntry &entry = textureCache.entries[TextureKey{colour1, colour2, cellSize}];
    if (!entry.pixmap)
        entry.pixmap = std::make_unique<QPixmap>(drawTexture(colour1, colour2, cellSize));
    ++entry.references;
    setTexture(*entry.pixmap);
}

CheckerboardBrush::~CheckerboardBrush()
{
    if (cacheDead)
        return;
    const auto found = textureCache.entries.find(TextureKey{m_colour1, m_colour2, m_cellSize});
    if (found == textureCache.entries.end())
        return;
    if (--found->second.references <= 0)
        textureCache.entries.erase(found);
}

size_t CheckerboardBrush::cachedTextureCount()
{
    return cacheDead ? 0 : textureCache.entries.size();
}
