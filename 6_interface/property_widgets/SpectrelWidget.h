#pragma once
// The chromaticity chart of the calibration mode: the black-body locus from 2000 K to 11000 K,
// four standard gamuts for reference (Rec. 709, Rec. 2020, DCI-P3, ACES AP1; shown while "Show
// Standard Gamuts" is checked), the gamut triangles of the fixture types in use and the input
// (circles) and output (squares) colour targets of the active configuration.
//
// The zoom actions, the four focus actions and the reference switch exist once in the process
// and belong to an owner that outlives every chart (the application); the chart's tool bar shows
// the same objects. A focus action fits the view onto one primary's input and output targets and
// fixture gamut points, at least 0.1 x 0.1 and 0.01 beyond a larger cloud; points that are no
// chromaticity (no target: (0, 0)) are left out, and with none left the view stays. Every show
// fits the whole chart. Main thread only.

#include "widgets/base/TranslatableWidget.h"

#include <QPointF>
#include <QRectF>
#include <QToolBar>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class BlackBodyLayerItem;
class ColourTargetsLayerItem;
class GamutTrianglesLayerItem;
class PlatformConfiguration;
class QAction;
class StaticGamutsLayerModel;
class XYPicker;

class SpectrelWidget : public TranslatableWidget<QWidget, Ui::NoForm>
{
    Q_OBJECT

public:
    enum SharedAction {
        ZoomIn,
        ZoomOut,
        ZoomToFit,
        FocusRed,
        FocusGreen,
        FocusBlue,
        FocusWhite,
        ShowStandardGamuts,
        SharedActionCount
    };

    explicit SpectrelWidget(QWidget *parent = nullptr);
    ~SpectrelWidget() override;

    // Null until the first chart is made.
    static QAction *sharedAction(SharedAction which);

    // Binds the fixture gamuts and both target layers; none unbinds them.
    void setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration);

    // The area a focus on the colour (0 red, 1 green, 2 blue, 3 white) shows; none without a
    // configuration or without a point.
    std::optional<QRectF> focusRect(int colour) const;
    // The area around points: at least 0.1 on each axis, else 0.01 beyond them; none for no points.
    static std::optional<QRectF> pointCloudRect(const std::vector<QPointF> &points);

    XYPicker *picker() const { return m_picker; }
    GamutTrianglesLayerItem *referenceGamutItem() const { return m_referenceGamutItem; }
    GamutTrianglesLayerItem *fixtureGamutItem() const { return m_fixtureGamutItem; }
    ColourTargetsLayerItem *inputTargetsItem() const { return m_inputTargetsItem; }
    ColourTargetsLayerItem *outputTargetsItem() const { return m_outputTargetsItem; }
    StaticGamutsLayerModel *referenceModel() const { return m_referenceModel; }

    void retranslate() override;

public slots:
    void focusPointCloud(int colour);

protected:
    void showEvent(QShowEvent *event) override;

private:
    XYPicker *m_picker = nullptr;
    StaticGamutsLayerModel *m_referenceModel = nullptr;
    GamutTrianglesLayerItem *m_referenceGamutItem = nullptr;
    GamutTrianglesLayerItem *m_fixtureGamutItem = nullptr;
    ColourTargetsLayerItem *m_inputTargetsItem = nullptr;
    ColourTargetsLayerItem *m_outputTargetsItem = nullptr;
    std::shared_ptr<PlatformConfiguration> m_configuration;
};

// The tool bar of the calibration mode: undo, redo, the zooms, the reference switch and the four
// focus actions of the chart. Made after the first chart, whose shared actions it shows.
class SpectrelToolBar : public QToolBar
{
    Q_OBJECT

public:
    explicit SpectrelToolBar(QWidget *parent = nullptr);
};
