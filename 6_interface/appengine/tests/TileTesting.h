#pragma once
// What the pipeline tile tests share: a property model of plain values, flags and actions, a tile
// painted into an image the way its host paints it, and pixel reads of that image.

#include "appengine/selection/PropertyWidgetList.h"
#include "pipeline_tiles/PipelineTile.h"
#include "pipeline_tiles/VideoTiles.h"

#include "platform_definitions/PlatformDefinition.h"
#include "property_model_core/AbstractPropertyModel.h"

#include <QAction>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <map>
#include <optional>

namespace tile_test {

class FakePropertyModel : public AbstractPropertyModel
{
public:
    explicit FakePropertyModel(QString title = QStringLiteral("Stage")) : m_title(std::move(title)) { }

    QVariant value(int property) const override
    {
        const auto found = m_values.find(property);
        return found == m_values.end() ? QVariant() : found->second;
    }
    bool setValue(int property, const QVariant &value) override
    {
        m_values[property] = value;
        emit valueChanged(property, value);
        return true;
    }
    QAction *action(int property) override
    {
        const auto found = m_actions.find(property);
        return found == m_actions.end() ? nullptr : found->second;
    }
    QString title() const override { return m_title; }
    void retranslate() override { }
    void refresh() override { }
    Flags flags(int property) const override
    {
        const auto found = m_flags.find(property);
        return found == m_flags.end() ? Flags(Enabled | Visible) : found->second;
    }

    void setFlags(int property, Flags flags)
    {
        m_flags[property] = flags;
        emit flagsChanged(property, flags);
    }
    // A checkable toggle action at property 0, owned by the model.
    QAction *addToggleAction(bool checked = false)
    {
        auto *action = new QAction(QStringLiteral("Toggle"), this);
        action->setCheckable(true);
        action->setChecked(checked);
        m_actions[0] = action;
        return action;
    }

private:
    QString m_title;
    std::map<int, QVariant> m_values;
    std::map<int, Flags> m_flags;
    std::map<int, QAction *> m_actions;
};

// A platform of `outputs` outputs in `trunks` trunks (outputs / trunks each) and `pairs` redundant
// port pairs; trunk t's outputs are t * per trunk onwards, its one direct port is output 100 + t.
// Outputs are named "1", "2" ...; trunks "T1", "T2" ...
class TestDefinition : public PlatformDefinition
{
public:
    TestDefinition(quint32 outputs, quint32 trunks, quint32 pairs, quint64 featureBits = 0)
        : m_outputs(outputs), m_trunks(trunks), m_pairs(pairs)
    {
        features = featureBits;
    }

    PlatformType platformType() const override { return PlatformType::Varro; }
    quint32 outputCount() const override { return m_outputs; }
    quint32 trunkCount() const override { return m_trunks; }
    quint32 outputsPerTrunk() const override { return m_trunks ? m_outputs / m_trunks : 0; }
    quint32 redundantLoopCount() const override { return m_pairs; }
    QString trunkName(quint32 trunk) const override { return QStringLiteral("T%1").arg(trunk + 1); }
    std::optional<std::vector<quint32>> trunkPorts(OutputPortKind kind, quint32 trunk) const override
    {
        if (trunk >= m_trunks)
            return std::nullopt;
        if (kind == OutputPortKind::TrunkDirectPort)
            return std::vector<quint32>{100 + trunk};
        if (kind == OutputPortKind::TrunkOutput && m_trunks > 1) {
            std::vector<quint32> ports;
            for (quint32 i = 0; i < outputsPerTrunk(); ++i)
                ports.push_back(trunk * outputsPerTrunk() + i);
            return ports;
        }
        return PlatformDefinition::trunkPorts(kind, trunk);
    }
    bool isVideoInputSupported(const VideoInputKey &) const override { return false; }
    std::vector<VideoInputKey> videoInputs() const override { return {}; }
    VideoInputKey defaultVideoInput() const override { return VideoInputKey(); }
    double minimumFrameRate() const override { return 23.5; }
    double maximumFrameRate() const override { return 61; }
    quint32 testPatternPixelRate() const override { return 0; }
    std::vector<VideoInputKey> genlockSources() const override { return {}; }
    VideoInputKey defaultGenlockSource() const override { return VideoInputKey(); }
    quint32 maximumFrameRateMultiplier() const override { return 1; }
    CanvasCapacity defaultCanvasCapacity() const override { return CanvasCapacity(); }
    bool isLowLatencyRequired(const CanvasProperties &) const override { return false; }
    quint32 maximumFrameDelay() const override { return 4; }
    quint32 maximumStoredFrames() const override { return 0; }

private:
    quint32 m_outputs;
    quint32 m_trunks;
    quint32 m_pairs;
};

// An item of a colour icon; role Qt::UserRole holds its key, Qt::UserRole + 3 whether it asks for a
// checkerboard behind it.
inline QStandardItem *colourItem(quint32 key, const QColor &colour, bool checkerboard)
{
    QPixmap pixmap(64, 36);
    pixmap.fill(colour);
    auto *item = new QStandardItem(QIcon(pixmap), QString::number(key));
    item->setData(key, Qt::UserRole);
    item->setData(checkerboard, Qt::UserRole + 3);
    return item;
}

inline QModelIndex findKey(const QStandardItemModel &model, quint32 key)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        if (index.data(Qt::UserRole).toUInt() == key)
            return index;
    }
    return QModelIndex();
}

class FakeTestPatternModel : public QStandardItemModel, public TestPatternIndexLookup
{
public:
    QModelIndex indexOf(TestPatternType type) const override { return findKey(*this, quint32(type)); }
};

class FakeFrameStoreModel : public QStandardItemModel, public FrameIndexLookup
{
    Q_OBJECT

public:
    QModelIndex indexOf(quint32 frameId) const override { return findKey(*this, frameId); }

signals:
    void somethingChanged();
};

// The tile painted at its size into a transparent image, with the font on the painter when one
// is given (as a host sets the tile font).
inline QImage paintTile(PipelineTile &tile, const std::optional<QFont> &font = std::nullopt)
{
    const QSize size = tile.size().toSize();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (font)
        painter.setFont(*font);
    tile.paint(&painter);
    return image;
}

inline QColor pixel(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

// Whether some pixel of the rectangle has exactly the colour.
inline bool contains(const QImage &image, const QRect &rect, const QColor &colour)
{
    const QRect bounded = rect.intersected(image.rect());
    for (int y = bounded.top(); y <= bounded.bottom(); ++y) {
        for (int x = bounded.left(); x <= bounded.right(); ++x) {
            if (image.pixelColor(x, y).rgba() == colour.rgba())
                return true;
        }
    }
    return false;
}

// The brightest red, green or blue channel in the rectangle.
inline int brightest(const QImage &image, const QRect &rect)
{
    int best = 0;
    const QRect bounded = rect.intersected(image.rect());
    for (int y = bounded.top(); y <= bounded.bottom(); ++y) {
        for (int x = bounded.left(); x <= bounded.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            best = std::max({best, c.red(), c.green(), c.blue()});
        }
    }
    return best;
}

} // namespace tile_test
