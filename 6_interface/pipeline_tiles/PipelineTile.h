#pragma once
// One stage of the video pipeline strip: not a widget but a QObject that its host widget asks for
// its size and status tip, lets paint itself into a painter (origin at the tile's top-left) and
// tells of a double click (activate). A tile is bound to the property model of its stage, caches
// what it draws and emits repaintRequested when that changes; every change of the property widget
// list repaints it too, since its background shows whether its own property widget (propertyId)
// is open. stateChanged tells the host whether the stage is available. StackingTile adds the badge
// of the stage's processor stacking (properties 1 to 3 of its model).
//
// Lengths are in units (dpiScaled); a tile is 76 units square, or 106 wide when oblong. Images and
// the tile font ("FreeSans" 9 pt bold in capitals; the toolkit's font matching stands in where
// that family is not installed) are loaded once and shared. A tile has no QObject parent; its
// platform configuration holds it. Main thread.

#include "pipeline_tiles/AbstractPropertyView.h"

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <optional>
#include <utility>

class PropertyWidgetList;
class QPainter;

class PipelineTile : public AbstractPropertyView<QObject>
{
    Q_OBJECT

public:
    explicit PipelineTile(PropertyWidgetList *propertyWidgets);
    ~PipelineTile() override;

    PropertyWidgetList *propertyWidgets() const { return m_propertyWidgets; }
    qint32 propertyId() const { return m_propertyId; }
    bool isEnabled() const { return m_enabled; }
    // Emits stateChanged when the state changes.
    void setEnabled(bool enabled);
    QAction *action() const { return m_action; }
    // The action's checked state; false without one.
    bool isChecked() const;

    virtual bool isSquare() const { return true; }
    // The model's title; empty without a model.
    virtual QString title() const;
    virtual QString statusTip() const { return QString(); }
    virtual void retranslate() { emit repaintRequested(); }

    QSizeF size() const;
    void paint(QPainter *painter);
    // The double click: triggers the action when there is one and it is enabled.
    void activate();

    // The tile's rectangle less 3 units on each side.
    QRectF contentRect() const;
    // The rectangle paintTitle's default would draw the title into, measured without drawing.
    QRectF titleBoundingRect() const;
    const QFont &tileFont() const { return m_font; }

    static const QFont &sharedTileFont();
    // The recess frame for a picture of size 20, 64 or (any other) 96 units.
    static QPixmap recessPixmap(int size);
    // The image of the path (its "@2x" file on a dense screen); null when it does not load.
    static QPixmap loadPixmap(const char *path);
    // Plain text prepared with the font.
    static QStaticText plainText(const QString &text, const QFont &font);
    // Draws the recess frame around the picture rectangle, grown by 1 unit on each side.
    static void drawRecess(QPainter *painter, const QPixmap &frame, const QRectF &picture);

signals:
    void stateChanged(bool enabled);
    void repaintRequested();

protected:
    void onModelChanged() override { emit repaintRequested(); }

    void setPropertyId(qint32 id) { m_propertyId = id; }
    // Listens to the action's toggled signal instead of the earlier action's.
    void setAction(QAction *action);

    // Draws the title and returns its height.
    virtual qreal paintTitle(QPainter *painter);
    virtual void paintContent(QPainter *painter, const QRectF &content) = 0;
    virtual void paintIndicator(QPainter *painter);
    // The on or off image by isChecked.
    virtual QPixmap indicatorPixmap() const;
    static QPixmap indicatorImage(bool on);

    // The title in the tile font, white when checked, else light grey; the bounding rectangle.
    QRectF drawTitle(QPainter *painter, const QRectF &rect, int flags) const;
    // "Offline" in white at the bottom centre of the rectangle; the bounding rectangle.
    QRectF drawOfflineText(QPainter *painter, const QRectF &rect) const;

    // Typed reads of the model's values with the fallbacks of an invalid value (the default) and
    // of a failed conversion (false, 0).
    bool valueAsBool(int property, bool defaultValue) const;
    double valueAsDouble(int property, double defaultValue) const;
    // (value byte, presence byte): (default, 1) without a value, (0, 0) when it does not convert.
    std::pair<quint8, quint8> valueAsLoopCableRedundancyState(int property, quint8 defaultFirst) const;

private:
    PropertyWidgetList *m_propertyWidgets;
    qint32 m_propertyId = 0;
    bool m_enabled = true;
    QPointer<QAction> m_action;
    QMetaObject::Connection m_actionConnection;
    QFont m_font;
};

// A registered enumeration (or integer) value read from a property value: the type itself, or a
// conversion to int; empty when the value is invalid or does not convert.
template<class Enum> std::optional<Enum> variantAsEnum(const QVariant &value)
{
    if (!value.isValid())
        return std::nullopt;
    if (value.userType() == qMetaTypeId<Enum>())
        return value.value<Enum>();
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return Enum(number);
}

class StackingTile : public PipelineTile
{
    Q_OBJECT

public:
    explicit StackingTile(PropertyWidgetList *propertyWidgets) : PipelineTile(propertyWidgets) { }

protected:
    // Properties 1, 2 and 3 repaint; subclasses call this first.
    void updatePropertyValue(int property, const QVariant &value) override;
    // The default indicator, then the stacking badge at the content rectangle's bottom-right.
    void paintIndicator(QPainter *painter) override;
};
