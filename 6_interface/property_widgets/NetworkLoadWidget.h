#pragma once
// The load gauge of the panel network: a "System Load" row (while the output model shows it), then
// one row per output port, or on a platform with several trunks one row per trunk, either one bar
// for the whole trunk or one small vertical bar per output of the trunk. A redundant loop shows as
// one row named after both ends ("1&2"). Bars are green, red while overloaded; labels are lit while
// the port is in use or the trunk has link; hovering a bar shows its load ("57%" or "Overloaded").
// Read only: the numbers come from the output property model and the platform definition. Main
// thread only.

#include "property_widgets/AbstractPropertyWidget.h"

#include <QFont>
#include <QRectF>

#include <map>
#include <memory>

class PlatformDefinition;
class QPainter;

class NetworkLoadWidget : public AbstractPropertyWidget
{
    Q_OBJECT

public:
    explicit NetworkLoadWidget(QWidget *parent = nullptr);
    ~NetworkLoadWidget() override;

    // Given before the model is bound; may be empty (then no port or trunk rows).
    void setPlatformDefinition(std::shared_ptr<const PlatformDefinition> definition);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void updatePropertyValue(int property, const QVariant &value) override;
    void updatePropertyFlags(int property, AbstractPropertyModel::Flags flags) override;
    void onModelChanged() override;

private:
    void updateLayoutCounts();
    bool isTrunked() const { return m_trunkCount >= 2; }
    void drawRowBox(QPainter &painter, double y, double height) const;
    void drawBarRow(QPainter &painter, double y, double height, quint32 trunk, quint32 port);
    void drawTrunkRow(QPainter &painter, double y, double height, quint32 trunk);
    void drawRowLabel(QPainter &painter, quint32 trunk, quint32 port, const QRectF &rect) const;
    void drawPortBar(QPainter &painter, const QRectF &rect, double inset, bool vertical, quint32 port) const;
    static void drawBar(QPainter &painter, const QRectF &rect, double inset, bool vertical, bool shown, bool overloaded,
                        double fraction);
    QColor labelColour(bool lit) const;
    void showBarToolTip(const QPoint &globalPos, const QRectF &rect, bool overloaded, double fraction);

    std::shared_ptr<const PlatformDefinition> m_definition;
    QFont m_nameFont;
    QFont m_ampersandFont;
    double m_labelWidth = 0.0;
    double m_lineHeight = 0.0;
    quint32 m_trunkCount = 0;
    quint32 m_outputCount = 0;
    quint32 m_rowCount = 0;
    quint32 m_portsPerTrunk = 0;
    quint32 m_enabledLoops = 0;
    QRectF m_systemBarRect;
    std::map<quint32, QRectF> m_barRects;
};
