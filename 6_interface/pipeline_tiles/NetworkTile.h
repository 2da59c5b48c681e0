#pragma once
// The panel-network output tile: the output bit depth and frame rate on one line, and a grid of
// cells below, one per output port or, on models whose ports are grouped into trunks, one per
// trunk. Each cell has its label and a load bar per link (one bar for a trunk shown as one port);
// a redundant pair in use joins its two cells by a line, green while its loop cable is found.
// The port layout comes from the platform definition of the configuration. Main thread.

#include "pipeline_tiles/PipelineTile.h"

#include <QStaticText>

#include <memory>
#include <vector>

class PlatformDefinition;

class NetworkTile : public PipelineTile
{
    Q_OBJECT

public:
    struct Cell
    {
        QRectF cellRect;
        QStaticText label;
        QRectF labelRect;
        std::vector<QRectF> bars;
    };

    // The configuration may be null (no cells).
    // A tile of that definition, without a configuration.
    NetworkTile(PropertyWidgetList *propertyWidgets, std::shared_ptr<const PlatformDefinition> definition);

    QString title() const override;
    void retranslate() override;

    // (columns, rows) of the grid of `cells` cells; (0, 0) for none.
    std::pair<unsigned, unsigned> gridSize() const;
    const std::vector<Cell> &cells() const { return m_cells; }
    const QFont &cellFont() const { return m_cellFont; }
    QString bitDepthText() const { return m_bitDepthText.text(); }
    QString rateText() const { return m_rateText.text(); }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    void readPlatform();
    void relayout();
    void setBitDepth(unsigned bits);
    void setRate(double rate);
    void repaintUnlessOffline();
    bool isPairActive(unsigned pair) const;
    std::vector<quint32> linksOfCell(unsigned cell) const;
    std::vector<QRectF> barsOf(const QRectF &area, unsigned cell) const;
    void paintInfoLine(QPainter *painter, const QRectF &content);
    void paintCells(QPainter *painter);
    const PlatformDefinition *definition() const;

    std::shared_ptr<const PlatformDefinition> m_definition;
    bool m_trunked = false;
    bool m_pairs = false;
    unsigned m_linksPerCell = 0;
    unsigned m_cellCount = 0;
    QStaticText m_bitDepthText;
    QStaticText m_rateText;
    QStaticText m_unitText;
    qreal m_rateTextWidth = 0;
    std::vector<Cell> m_cells;
    QFont m_cellFont;
};
