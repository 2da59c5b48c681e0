#pragma once
// The adjustment image that the panels show in Mirel mode: the process-wide owner of the image
// buffer's regions. Every fixture on a visible layer gets a rectangle as large as its pixel grid,
// packed into rows from the top of the 4246 x 2260 image; the panel processor writes the
// rectangle's origin into the fixture's descriptors and transfers the buffer when `imageUpdated`
// is emitted.
//
// This holds the region table, the buffer hand-over and the redraw notification only; drawing the
// marks into the buffer joins it with the seam adjustment.
//
// Engine thread (the panel processor) and the main thread; one mutex guards the table.

#include <QObject>
#include <QPoint>
#include <QRect>

#include <map>
#include <mutex>

class MirelVideoInterface : public QObject
{
    Q_OBJECT

public:
    static constexpr int ImageWidth = 4246;
    static constexpr int ImageHeight = 2260;

    // Made on the first call, never destroyed.
    static MirelVideoInterface &instance();

    // The buffer the marks are drawn into (ImageWidth x ImageHeight bytes, owned by the caller);
    // null detaches it.
    void setImageBuffer(uchar *buffer);
    uchar *imageBuffer() const;

    // The origin of the fixture's region, allocating one of width x height pixels when it has
    // none; (-1, -1) when the size is 0 or the image has no room left for it.
    QPoint allocateRegion(quint32 fixtureId, quint32 width, quint32 height);
    void releaseRegion(quint32 fixtureId);
    // An empty rectangle when the fixture has no region.
    QRect region(quint32 fixtureId) const;
    // Forgets every region.
    void clear();
    // Tells the panel processor that the image changed.
    void redrawImage();

signals:
    void imageUpdated();

private:
    MirelVideoInterface() = default;

    struct Row
    {
        int top = 0;
        int height = 0;
        int used = 0; // columns taken from the left
    };

    mutable std::mutex m_mutex;
    uchar *m_buffer = nullptr;
    std::map<quint32, QRect> m_regions;
    std::map<int, Row> m_rows; // by top
};
