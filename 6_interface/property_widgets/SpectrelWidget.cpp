/*
 * Draws the chromaticity chart and supplies the actions that steer it. The chart stacks layers in
 * one scene: the black-body curve, the fixed reference gamuts, and the fixture gamuts and input
 * and output targets whose models come from the platform configuration. The actions exist once for
 * all charts, so triggering one acts on each living chart, and the toolbar only shows them. A
 * focus action collects the valid points of its colour, pads their bounding box and fits the view
 * to it, or leaves the view alone when there are none.
 */
#include "property_widgets/SpectrelWidget.h"

#include "appengine/editing/UndoStack.h"
#include "platform_configurations/PlatformConfiguration.h"
#include "property_models/SpectrelGamutTrianglesLayerModel.h"
#include "vortan_widgets/BlackBodyLayerItem.h"
#include "vortan_widgets/ColourTargetsLayerItem.h"
#include "vortan_widgets/ColourTargetsLayerModel.h"
#include "vortan_widgets/GamutTrianglesLayerItem.h"
#include "vortan_widgets/StaticGamutsLayerModel.h"
#include "vortan_widgets/XYPicker.h"
#include "vortan_widgets/XYPickerScene.h"
#include "zentavo_objects/IconFiles.h"
#include "zentavo_objects/SpectrelTargets.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QPen>
#include <QPointer>
#include <QPolygonF>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The text is the untranslated source string; retranslate looks it up when the language is
// applied.
struct GamutChartAction
{
    const char *icon;
    const char *text;
};

// Indexed by SharedAction, so the order must match that enum. The macro only marks the texts for
// extraction, and its context has to equal the one retranslate passes to translate, or the lookup
// fails.
constexpr std::array<GamutChartAction, SpectrelWidget::SharedActionCount> gamutChartActions{{
    {":/icons/zoom_in_22x22.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Zoom In")},
    {":/icons/zoom_out_22x22.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Zoom Out")},
    {":icons/zoom_to_fit_22x22.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Zoom To Fit")},
    {":icons/zoom_point_cloud_red.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Focus Red Point Cloud")},
    {":icons/zoom_point_cloud_green.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Focus Green Point Cloud")},
    {":icons/zoom_point_cloud_blue.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Focus Blue Point Cloud")},
    {":icons/zoom_point_cloud_white.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Focus White Point Cloud")},
    {":icons/spectrel_show_standard_gamuts_22x22.png", QT_TRANSLATE_NOOP("SpectrelWidget", "Show Standard Gamuts")},
}};

// The shared actions; the application owns them, so they outlive every chart.
std::array<QPointer<QAction>, SpectrelWidget::SharedActionCount> &gamutChartActionStore()
{
    // Guarded pointers: an action that is destroyed reads as null here, and the next chart creates
    // it again.
    static std::array<QPointer<QAction>, SpectrelWidget::SharedActionCount> store;
    return store;
}

// Run by every chart, but it only fills empty slots, so the first chart creates the actions and
// later ones reuse them.
void createGamutChartActions(QObject *fallbackOwner)
{
    // Without an application object the calling chart becomes the owner, and its actions then end
    // with it.
    QObject *owner = QCoreApplication::instance() ? QCoreApplication::instance() : fallbackOwner;
    auto &store = gamutChartActionStore();
    for (int which = 0; which < SpectrelWidget::SharedActionCount; ++which) {
        if (store[which])
            continue;
        auto *action = new QAction(owner);
        action->setIcon(iconFromFiles({QLatin1String(gamutChartActions[which].icon)}));
        // Starts switched on. This is done before any chart connects to the action, and each new
        // chart reads the state for its first visibility.
        if (which == SpectrelWidget::ShowStandardGamuts) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        store[which] = action;
    }
}

// Below this distance from 0 on both axes a position is no target ("none": (0, 0)).
constexpr double NoPosition = 1e-12;

// A point that can stand for a target on the chart: finite, inside the unit square, not (0, 0).
bool isChromaticity(const QPointF &point)
{
    if (!std::isfinite(point.x()) || !std::isfinite(point.y()))
        return false;
    // Both axes must be near 0 to count as no position: (0, 0.3) goes on to the range check, while
    // (0, 0) is refused.
    if (std::abs(point.x()) < NoPosition && std::abs(point.y()) < NoPosition)
        return false;
    return point.x() >= 0 && point.y() >= 0 && point.x() <= 1 && point.y() <= 1;
}

// Gives (0, 0) for a missing model or an index out of range, the value isChromaticity refuses, so
// callers need no separate check. Negative indices are turned away before the cast to an unsigned
// type.
QPointF targetPositionOf(const ColourTargetsLayerModel *model, int colour)
{
    if (!model || colour < 0 || size_t(colour) >= model->count())
        return QPointF();
    return model->position(size_t(colour));
}

} // namespace

// ---- SpectrelWidget ----------------------------------------------------------------------------

SpectrelWidget::SpectrelWidget(QWidget *parent) : TranslatableWidget(parent)
{
    setObjectName(QStringLiteral("SpectrelWidget"));
    // Must come first: the code below dereferences the shared actions and connects to them.
    createGamutChartActions(this);

    m_picker = new XYPicker(this);
    m_picker->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    m_picker->setMinimumWidth(int(dpiScaled(500)));
    XYPickerScene *scene = m_picker->pickerScene();

    // The scene takes ownership of each item added to it, so the items have no parent here and are
    // not deleted by this class.
    auto *locus = new BlackBodyLayerItem;
    locus->setMinimumTemperature(2000);
    locus->setMaximumTemperature(11000);
    scene->addItem(locus);

    // The reference gamuts: a faint white fill under a brighter white hairline.
    using Rgb = Spectrel::RgbTargets;
    m_referenceModel = new StaticGamutsLayerModel(this);
    // The item's opacity of 0.5 set below multiplies these alphas: the fill of 32 of 255 ends near
    // 6 percent, the outline of 64 near 13 percent.
    m_referenceModel->setDefaultBrush(QBrush(QColor(255, 255, 255, 32), Qt::SolidPattern));
    QPen outline(QBrush(QColor(255, 255, 255, 64)), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    // Scene units are chromaticities, where a width of 1 would span the whole chart. A cosmetic
    // pen of width 0 stays one pixel wide at any zoom.
    outline.setCosmetic(true);
    m_referenceModel->setDefaultPen(outline);
    // The corners are the xy primaries of each standard in the order red, green, blue.
    m_referenceModel->entries = {
        {colourSpaceTargetName(Rgb::Rec709), QPolygonF({{0.64, 0.33}, {0.30, 0.60}, {0.15, 0.06}})},
        {colourSpaceTargetName(Rgb::Rec2020), QPolygonF({{0.708, 0.292}, {0.17, 0.797}, {0.131, 0.046}})},
        {colourSpaceTargetName(Rgb::DciP3), QPolygonF({{0.68, 0.32}, {0.265, 0.69}, {0.15, 0.06}})},
        {colourSpaceTargetName(Rgb::AcesAp1), QPolygonF({{0.713, 0.293}, {0.165, 0.83}, {0.128, 0.044}})},
    };
    m_referenceGamutItem = new GamutTrianglesLayerItem;
    m_referenceGamutItem->setModel(m_referenceModel);
    // Takes the current state of the shared action, so a chart opened after the gamuts were
    // switched off starts without them; the toggled connection below follows later changes.
    m_referenceGamutItem->setVisible(sharedAction(ShowStandardGamuts)->isChecked());
    m_referenceGamutItem->setOpacity(0.5);
    // Lifts the outlines above items left at the default height of 0, whatever the order of
    // adding.
    m_referenceGamutItem->setZValue(1.0);
    scene->addItem(m_referenceGamutItem);

    m_fixtureGamutItem = new GamutTrianglesLayerItem;
    m_inputTargetsItem = new ColourTargetsLayerItem;
    m_outputTargetsItem = new ColourTargetsLayerItem;
    m_outputTargetsItem->setTargetShape(1);
    scene->addItem(m_fixtureGamutItem);
    scene->addItem(m_inputTargetsItem);
    scene->addItem(m_outputTargetsItem);

    connect(sharedAction(ZoomIn), &QAction::triggered, m_picker, &XYPicker::zoomIn);
    connect(sharedAction(ZoomOut), &QAction::triggered, m_picker, &XYPicker::zoomOut);
    connect(sharedAction(ZoomToFit), &QAction::triggered, m_picker, &XYPicker::zoomToFit);
    // Relies on the four focus actions following each other in the enum as red, green, blue,
    // white, so that FocusRed + 3 is white. The colour is captured by value because the loop
    // variable is gone when the action fires.
    for (int colour = 0; colour < 4; ++colour) {
        connect(sharedAction(SharedAction(FocusRed + colour)), &QAction::triggered, this,
                [this, colour] { focusPointCloud(colour); });
    }
    connect(sharedAction(ShowStandardGamuts), &QAction::toggled, this,
            [this](bool shown) { m_referenceGamutItem->setVisible(shown); });

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_picker);
    // The actions were created without text, so they get it here.
    retranslate();
}

SpectrelWidget::~SpectrelWidget() = default;

// Null for a value out of range, and also before the first chart has created the actions.
QAction *SpectrelWidget::sharedAction(SharedAction which)
{
    if (which < 0 || which >= SharedActionCount)
        return nullptr;
    return gamutChartActionStore()[which];
}

void SpectrelWidget::setPlatformConfiguration(const std::shared_ptr<PlatformConfiguration> &configuration)
{
    // A configuration that is missing, or a model of another type, gives null and so detaches the
    // layer from its former model.
    m_inputTargetsItem->setModel(
        configuration ? dynamic_cast<ColourTargetsLayerModel *>(configuration->inputColourSpaceTargets()) : nullptr);
    m_outputTargetsItem->setModel(
        configuration ? dynamic_cast<ColourTargetsLayerModel *>(configuration->outputColourSpaceTargets()) : nullptr);
    m_fixtureGamutItem->setModel(
        configuration ? dynamic_cast<GamutTrianglesLayerModel *>(configuration->gamutTriangles()) : nullptr);
    // Stored last, so the former configuration is still held while the layers let go of its
    // models.
    m_configuration = configuration;
}

// Bounding box of the points with a margin, or nothing for an empty list. An axis spanning less
// than 0.1 is widened to 0.1 around its middle, which keeps a single point from giving an empty
// rectangle: (0.3, 0.3) yields 0.25 to 0.35 on both axes. A wider axis gets 0.01 on each side, so
// a span of 0.2 becomes 0.22.
std::optional<QRectF> SpectrelWidget::pointCloudRect(const std::vector<QPointF> &points)
{
    if (points.empty())
        return std::nullopt;
    double minX = points.front().x(), maxX = minX;
    double minY = points.front().y(), maxY = minY;
    for (const QPointF &point : points) {
        minX = std::min(minX, point.x());
        maxX = std::max(maxX, point.x());
        minY = std::min(minY, point.y());
        maxY = std::max(maxY, point.y());
    }
    const auto margin = [](double span) { return span < 0.1 ? (0.1 - span) / 2 : 0.01; };
    const double marginX = margin(maxX - minX);
    const double marginY = margin(maxY - minY);
    return QRectF(QPointF(minX - marginX, minY - marginY), QPointF(maxX + marginX, maxY + marginY));
}

// Colours are 0 to 3 for red, green, blue and white. Gives nothing without a configuration or when
// no usable point is found.
std::optional<QRectF> SpectrelWidget::focusRect(int colour) const
{
    if (!m_configuration || colour < 0 || colour > 3)
        return std::nullopt;
    std::vector<QPointF> points;
    // A missing target reads as (0, 0): left out, so the view does not swing to the origin.
    const QPointF input = targetPositionOf(m_inputTargetsItem->model(), colour);
    if (isChromaticity(input))
        points.push_back(input);
    // White is framed by its input target and its point cloud alone; the output target counts only
    // for the primaries.
    if (colour != 3) {
        const QPointF output = targetPositionOf(m_outputTargetsItem->model(), colour);
        if (isChromaticity(output))
            points.push_back(output);
    }
    // Only this model type has point clouds. With any other, or none, the cast gives null and the
    // targets alone decide the rectangle.
    if (const auto *gamuts =
            dynamic_cast<const SpectrelGamutTrianglesLayerModel *>(m_configuration->gamutTriangles())) {
        for (const QPointF &point : gamuts->pointCloud(colour)) {
            if (isChromaticity(point))
                points.push_back(point);
        }
    }
    return pointCloudRect(points);
}

// Keeping the aspect ratio shows the whole rectangle undistorted, with extra room along one axis
// where the shapes differ.
void SpectrelWidget::focusPointCloud(int colour)
{
    if (const std::optional<QRectF> rect = focusRect(colour))
        m_picker->fitInView(*rect, Qt::KeepAspectRatio);
}

// Resets the view each time the chart is shown, so a zoom or focus chosen earlier does not survive
// hiding it.
void SpectrelWidget::showEvent(QShowEvent *event)
{
    TranslatableWidget::showEvent(event);
    m_picker->zoomToFit();
}

// Writes to the shared actions, so one chart updates the texts for all of them and a repeat by
// another chart changes nothing.
void SpectrelWidget::retranslate()
{
    for (int which = 0; which < SharedActionCount; ++which) {
        if (QAction *action = sharedAction(SharedAction(which))) {
            const QString text = QCoreApplication::translate("SpectrelWidget", gamutChartActions[which].text);
            action->setText(text);
            action->setToolTip(text);
        }
    }
}

// ---- SpectrelToolBar ---------------------------------------------------------------------------

SpectrelToolBar::SpectrelToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("SpectrelToolBar"));
    // Skips actions that do not exist yet. They are not added later, so a chart must have been
    // created before the toolbar for its buttons to appear.
    const auto add = [this](QAction *action) {
        if (action)
            addAction(action);
    };
    add(UndoStack::undoAction);
    add(UndoStack::redoAction);
    addSeparator();
    add(SpectrelWidget::sharedAction(SpectrelWidget::ZoomIn));
    add(SpectrelWidget::sharedAction(SpectrelWidget::ZoomOut));
    add(SpectrelWidget::sharedAction(SpectrelWidget::ZoomToFit));
    addSeparator();
    add(SpectrelWidget::sharedAction(SpectrelWidget::ShowStandardGamuts));
    addSeparator();
    // Adds the focus buttons in enum order: red, green, blue, white.
    for (int colour = 0; colour < 4; ++colour)
        add(SpectrelWidget::sharedAction(SpectrelWidget::SharedAction(SpectrelWidget::FocusRed + colour)));
}
