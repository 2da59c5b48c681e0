#pragma once
// The cache of the images shown on the panels: the source image and one entry per fixture. The
// engine record owns one, empty, and uses nothing else of it yet. Main thread.

#include <QImage>

#include <map>

class PanelImageCache
{
public:
    PanelImageCache() = default;
    virtual ~PanelImageCache() = default;

    bool isEmpty() const { return sourceImage.isNull() && fixtureImages.empty(); }

    QImage sourceImage;
    // By fixture id.
    std::map<quint32, QImage> fixtureImages;
};
