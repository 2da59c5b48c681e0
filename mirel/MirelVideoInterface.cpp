/*
 * Shares one image among fixtures by giving each fixture id a rectangle of it. allocateRegion()
 * fills rows of equal height from left to right, region() looks a rectangle up, and clear() drops
 * regions and rows together so that packing starts again from the top. The buffer is only a stored
 * pointer, neither allocated nor freed here. One mutex guards the pointer, the regions and the
 * rows.
 */
#include "mirel/MirelVideoInterface.h"

MirelVideoInterface &MirelVideoInterface::instance()
{
    static MirelVideoInterface *interface = new MirelVideoInterface;
    return *interface;
}

void MirelVideoInterface::setImageBuffer(uchar *buffer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_buffer = buffer;
}

uchar *MirelVideoInterface::imageBuffer() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_buffer;
}

QPoint MirelVideoInterface::allocateRegion(quint32 fixtureId, quint32 width, quint32 height)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An id that already has a region gets the same corner back, even if the size asked for now
    // differs.
    const auto found = m_regions.find(fixtureId);
    if (found != m_regions.end())
        return found->second.topLeft();
    if (width == 0 || height == 0 || width > quint32(ImageWidth) || height > quint32(ImageHeight))
        return QPoint(-1, -1);
    const int w = int(width);
    const int h = int(height);
    // A row of the same height with room left, else a new row below the lowest one.
    Row *row = nullptr;
    for (auto &entry : m_rows) {
        if (entry.second.height == h && entry.second.used + w <= ImageWidth) {
            row = &entry.second;
            break;
        }
    }
    if (!row) {
        // Rows are keyed by their top, so the last entry is the lowest: top 64 and height 32 put
        // the next row at 96.
        const int top = m_rows.empty() ? 0 : m_rows.rbegin()->second.top + m_rows.rbegin()->second.height;
        if (top + h > ImageHeight)
            return QPoint(-1, -1);
        row = &m_rows[top];
        row->top = top;
        row->height = h;
    }
    const QRect rect(row->used, row->top, w, h);
    row->used += w;
    m_regions[fixtureId] = rect;
    return rect.topLeft();
}

void MirelVideoInterface::releaseRegion(quint32 fixtureId)
{
    // The columns stay taken until the next clear: the packing is rebuilt when the image is.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regions.erase(fixtureId);
}

QRect MirelVideoInterface::region(quint32 fixtureId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_regions.find(fixtureId);
    return found == m_regions.end() ? QRect() : found->second;
}

void MirelVideoInterface::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_regions.clear();
    m_rows.clear();
}

void MirelVideoInterface::redrawImage()
{
    // Emitted without the mutex held, so a directly connected slot can call the locking methods.
    emit imageUpdated();
}
