#pragma once
// The tiles of the colour stages, each a small picture of its stage's settings: the two colours of
// colour replace, which of the fourteen colour vectors the correction changes (a ring of hues with
// a white and a black dot), the colour curves, the project's 3D LUT applied to a colour cube (grey
// while the stage is off) and the global brightness with its four gains. All but the LUT tile show
// the stacking badge. Main thread.

#include "pipeline_tiles/PipelineTile.h"

#include "vortan_widgets/AbstractCurveModel.h"

#include <QColor>
#include <QImage>

#include <array>

class ColourReplaceTile : public StackingTile
{
    Q_OBJECT

public:
    explicit ColourReplaceTile(PropertyWidgetList *propertyWidgets);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    QColor m_source;
    QColor m_target;
};

class ColourCorrectTile : public StackingTile
{
    Q_OBJECT

public:
    explicit ColourCorrectTile(PropertyWidgetList *propertyWidgets);
    QString title() const override;

    // Vector 0 white, 1 black, 2 to 13 the hues 0° to 330°: bits 0 to 2 tell which of its three
    // values are not 0.
    const std::array<quint8, 14> &vectors() const { return m_vectors; }

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    std::array<quint8, 14> m_vectors{};
};

class ColourCurvesTile : public StackingTile
{
    Q_OBJECT

public:
    explicit ColourCurvesTile(PropertyWidgetList *propertyWidgets);
    QString title() const override;

    // Not owned; its count and curve changes repaint.
    void setCurveModel(AbstractCurveModel *curves);
    AbstractCurveModel *curveModel() const { return m_curves; }

protected:
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    QPointer<AbstractCurveModel> m_curves;
};

class ColourLutTile : public PipelineTile
{
    Q_OBJECT

public:
    explicit ColourLutTile(PropertyWidgetList *propertyWidgets);

    // Rebuilds the live preview from the committed LUT object (array 16) of the current project.
    void updatePreview();
    const QPixmap &livePreview() const { return m_livePreview; }
    const QPixmap &dimPreview() const { return m_dimPreview; }

    // The cube with the LUT applied at the mix (0 to 1): each pixel's colour is taken out of its
    // premultiplied alpha, mapped, and put back, each channel kept to 0 to 255.
    static QImage applyLut(const QImage &cube, const class ColourCorrector &corrector);
    // The cube greyed for a stage that is off.
    static QImage dimmed(const QImage &cube);

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    float m_mix = 1.0f;
    int m_lutId = -1;
    QImage m_cube;
    QPixmap m_dimPreview;
    QPixmap m_livePreview;
};

class GlobalColourTile : public StackingTile
{
    Q_OBJECT

public:
    explicit GlobalColourTile(PropertyWidgetList *propertyWidgets);
    QString title() const override;
    // "<the smaller of the two brightness values> Nits".
    QString brightnessText() const;

protected:
    void updatePropertyValue(int property, const QVariant &value) override;
    void onModelChanged() override;
    void paintContent(QPainter *painter, const QRectF &content) override;

private:
    quint16 m_level4 = 0;
    quint16 m_level6 = 0;
    // White, red, green, blue.
    std::array<quint16, 4> m_gains{65535, 65535, 65535, 65535};
};
