/*
 * Draws the tiles for the video inputs, the scaler, the test pattern, freeze and blackout, and
 * keeps the state they paint from. Model values arrive through updatePropertyValue, which stores
 * them and asks for a repaint; some values are not stored but read from the model while painting.
 * The test pattern tile gathers from further models: a change there either repaints or runs
 * updatePreview, which renders a pixmap that paintContent later only crops and places. A setter
 * that swaps a model first cuts the old connections, so one tile does not listen to two models of
 * the same role.
 */
#include "pipeline_tiles/VideoTiles.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "appengine/tools/CanvasActiveArea.h"
#include "vortan_core/Geometry.h"
#include "vortan_widgets/CheckerboardBrush.h"
#include "widgets/style/ZentavoStyle.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QIcon>
#include <QPainter>

#include <cmath>

namespace {

// The capability bit of platforms that show a checkerboard behind previews that ask for one.
constexpr quint64 CheckerboardPreviews = quint64(1) << 38;

// The fixed data of one kind of input. The strings point to literals, so a copy of the struct
// stays valid. A null objectName marks a kind without a tile, a null connector one without a
// picture.
struct InputTileKind
{
    const char *objectName;
    qint32 propertyId;
    const char *connector;
};

// Maps a key to its constants. SDI is the one kind that looks at the index: 0 gives the A tile
// with property id 8, any other index the B tile with 9.
InputTileKind inputTileKind(const VideoInputKey &key)
{
    switch (key.kind) {
    case VideoInputKey::Dvi:
        return {"dviVideoInputTile", 7, ":/images/tiles/dvi_connector_grey.png"};
    case VideoInputKey::Sdi:
        return key.index == 0 ? InputTileKind{"sdiAVideoInputTile", 8, ":/images/tiles/sdi_connector_grey.png"}
                              : InputTileKind{"sdiBVideoInputTile", 9, ":/images/tiles/sdi_connector_grey.png"};
    // Screen capture has a name and an id but no connector picture, so paintContent tests
    // m_connector for null before it places one.
    case VideoInputKey::ScreenCapture:
        return {"screenCaptureVideoInputTile", 10, nullptr};
    case VideoInputKey::Hdmi:
        return {"hdmiVideoInputTile", 11, ":/images/tiles/hdmi_connector_grey.png"};
    default:
        return {nullptr, 0, nullptr};
    }
}

// A level of 0 to 1; empty for an invalid value.
std::optional<double> levelValue(const QVariant &value)
{
    // No value differs from a level of 0: without a value the bar is left out, while a level of 0
    // for property 53 paints its bar red over the full width.
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double level = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // Clamping keeps the bars inside the picture: 1.2 becomes 1.0, -0.1 becomes 0.0.
    return std::clamp(level, 0.0, 1.0);
}

} // namespace

VideoInputTile::VideoInputTile(const VideoInputKey &key, PropertyWidgetList *propertyWidgets)
    : StackingTile(propertyWidgets), m_key(key)
{
    const InputTileKind kind = inputTileKind(key);
    // A kind without a tile keeps the default object name but still gets property id 0.
    if (kind.objectName)
        setObjectName(QString::fromLatin1(kind.objectName));
    setPropertyId(kind.propertyId);
    m_connector = loadPixmap(kind.connector);
}

// The letter is counted up from 'A' by the index, so index 0 reads "SDI A" and index 1 "SDI B".
// Kinds without a case here fall back to the key's own text.
QString VideoInputTile::label() const
{
    switch (m_key.kind) {
    case VideoInputKey::Dvi:
        return QStringLiteral("DVI");
    case VideoInputKey::Sdi:
        return QStringLiteral("SDI ") + QChar(QLatin1Char('A').unicode() + m_key.index);
    case VideoInputKey::Hdmi:
        return QStringLiteral("HDMI");
    default:
        return videoInputKeyText(m_key);
    }
}

QString VideoInputTile::statusTip() const
{
    return modelValue(56).toString();
}

// The status text is stored as received, so it is fetched again for the new language. The separate
// repaint covers the case where the text comes back unchanged and updatePropertyValue stays quiet.
void VideoInputTile::retranslate()
{
    refreshPropertyValue(18);
    emit repaintRequested();
}

// Properties 7 and 18 repaint only on a real change. 52 and 53 are not stored at all: paintContent
// reads them from the model, so a repaint is enough.
void VideoInputTile::updatePropertyValue(int property, const QVariant &value)
{
    StackingTile::updatePropertyValue(property, value);
    switch (property) {
    case 7:
        if (value.toBool() != m_signalPresent) {
            m_signalPresent = value.toBool();
            emit repaintRequested();
        }
        break;
    case 18:
        if (value.toString() != m_statusText) {
            m_statusText = value.toString();
            emit repaintRequested();
        }
        break;
    case 52:
    case 53:
        emit repaintRequested();
        break;
    case 54: {
        // A copy, because QVariant::convert works in place and the parameter is const. A value
        // that cannot become an image clears the preview, which makes hasPicture false and brings
        // back the connector and status text.
        QVariant image = value;
        const bool converted = image.userType() == QMetaType::QImage || image.convert(QMetaType::QImage);
        m_preview = converted ? image.value<QImage>() : QImage();
        emit repaintRequested();
        break;
    }
    default:
        break;
    }
}

void VideoInputTile::onModelChanged()
{
    emit repaintRequested();
    if (model()) {
        refreshPropertyValue(7);
        refreshPropertyValue(18);
    }
    setAction(propertyAction(0));
}

// With a picture the title takes no height here, leaving the room to the picture; paintIndicator
// then draws the title over it.
qreal VideoInputTile::paintTitle(QPainter *painter)
{
    return hasPicture() ? 0 : StackingTile::paintTitle(painter);
}

// Paints one of two layouts, chosen by hasPicture: the preview with its level bars, or the
// connector above the offline or status text. Pen and brush are put back at the end for whatever
// is painted next.
void VideoInputTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    if (hasPicture()) {
        // The box is 96 by 54 units, centred as if 98 wide so that one unit stays free on either
        // side. At scale 1 and a content width of 110 its left edge lies at 6 + 1 = 7.
        const QRectF box(content.x() + (content.width() - dpiScaled(98)) / 2 + dpiScaled(1), content.y() + dpiScaled(2),
                         dpiScaled(96), dpiScaled(54));
        // Starts as the bare image size; applyScaleMode turns it into the target rectangle inside
        // the box, which the recess, the image and the bars then share.
        QRectF picture(0, 0, m_preview.width(), m_preview.height());
        applyScaleMode(box, Vortan::ScaleMode::FitInside, picture);
        drawRecess(painter, recessPixmap(96), picture);
        painter->drawImage(picture, m_preview, QRectF(m_preview.rect()));

        const std::optional<double> level52 = levelValue(modelValue(52));
        const std::optional<double> level53 = levelValue(modelValue(53));
        if (level52 || level53) {
            painter->setPen(Qt::NoPen);
            // A strip along the bottom of the picture, inset by one pixel left and right. It
            // starts 14 units above the lower edge and is one pixel less high, so one row of
            // picture stays visible below it.
            const QRectF bar(picture.x() + 1, picture.y() + picture.height() - dpiScaled(14), picture.width() - 2,
                             dpiScaled(14) - 1);
            painter->fillRect(bar, QColor(255, 255, 255, 128));
            const QColor red(Qt::red);
            // Level 52 grows green from the left; level 53 leaves its share free and fills the
            // rest red up to the right edge. In a bar 94 wide, 0.5 for 52 gives 47 of green, and
            // 0.75 for 53 gives red from 70.5 on, 23.5 wide. With both present, red takes the
            // upper half and green the lower; a single level uses the full height.
            if (level52 && level53) {
                painter->fillRect(QRectF(bar.x() + *level53 * bar.width(), bar.y(),
                                         bar.width() - *level53 * bar.width(), bar.height() / 2),
                                  red);
                painter->fillRect(QRectF(bar.x(), bar.y() + bar.height() / 2, *level52 * bar.width(), bar.height() / 2),
                                  colours.green);
            } else if (level52) {
                painter->fillRect(QRectF(bar.x(), bar.y(), *level52 * bar.width(), bar.height()), colours.green);
            } else {
                painter->fillRect(QRectF(bar.x() + *level53 * bar.width(), bar.y(),
                                         bar.width() - *level53 * bar.width(), bar.height()),
                                  red);
            }
        }
    } else {
        // Receives the bounds of whichever text is drawn; the connector's position below depends
        // on its height, so the text has to be drawn first.
        QRectF text;
        if (valueAsBool(4, false)) {
            text = drawOfflineText(painter, content);
        } else {
            const QString status =
                painter->fontMetrics().elidedText(m_statusText, Qt::ElideRight, int(content.width()));
            painter->setPen(colours.inactiveText);
            painter->drawText(content, Qt::AlignBottom | Qt::AlignHCenter, status, &text);
        }
        if (!m_connector.isNull()) {
            // Centres the connector in the space the text leaves above itself: content 60 high,
            // connector 30 and text 12 give an offset of (60 - 30 - 12) / 2 = 9.
            drawPixmap(*painter, content.x() + (content.width() - m_connector.width()) / 2,
                       content.y() + (content.height() - m_connector.height() - text.height()) / 2, m_connector);
        }
    }
    painter->setPen(pen);
    painter->setBrush(brush);
}

// Supplies the title that paintTitle left out, in the bottom 12 units of the content. Both test
// hasPicture, so the title is drawn in one place or the other.
void VideoInputTile::paintIndicator(QPainter *painter)
{
    StackingTile::paintIndicator(painter);
    if (!hasPicture())
        return;
    const QRectF rect = contentRect();
    drawTitle(painter, QRectF(rect.x(), rect.bottom() - dpiScaled(12), rect.width(), dpiScaled(12)),
              Qt::AlignVCenter | Qt::AlignLeft);
}

// Moving the area needs no handler of its own: paintContent reads fractionRect afresh, so the
// signal is passed straight on as a repaint request.
ScalerTile::ScalerTile(CanvasActiveArea *activeArea, PropertyWidgetList *propertyWidgets)
    : PipelineTile(propertyWidgets), m_activeArea(activeArea)
{
    setObjectName(QStringLiteral("scalerTile"));
    setPropertyId(12);
    if (activeArea)
        connect(activeArea, &CanvasActiveArea::geometryChanged, this, &PipelineTile::repaintRequested);
}

// Stores nothing. The size in property 0 is read from the model during painting.
void ScalerTile::updatePropertyValue(int property, const QVariant &)
{
    if (property == 0 || property == 3)
        emit repaintRequested();
}

void ScalerTile::onModelChanged()
{
    PipelineTile::onModelChanged();
    setAction(propertyAction(0));
}

void ScalerTile::paintContent(QPainter *painter, const QRectF &content)
{
    const QPen pen = painter->pen();
    const QRectF box(content.x() + (content.width() - dpiScaled(66)) / 2 + dpiScaled(1), content.y() + dpiScaled(2),
                     dpiScaled(64), dpiScaled(36));
    // Only the proportions of this size matter, since the rectangle is fitted into the 64 by 36
    // box.
    const QSize size = modelValue(0).toSize();
    QRectF picture(QPointF(0, 0), QSizeF(size));
    applyScaleMode(box, Vortan::ScaleMode::FitInside, picture);
    drawRecess(painter, recessPixmap(64), picture);
    painter->setClipRect(QRect(int(picture.x()), int(picture.y()), int(picture.width()), int(picture.height())));
    // Fractions of the picture, from 0 to 1. Without an area, or once it has been destroyed and
    // the QPointer is null, the whole picture counts as active.
    const QRectF area = m_activeArea ? m_activeArea->fractionRect() : QRectF(0, 0, 1, 1);
    const QColor grey = ZentavoStyle::colours().lightGrey;
    painter->setPen(grey);
    QColor fill = grey;
    fill.setAlpha(128);
    painter->setBrush(fill);
    // One is taken off width and height because the outline is drawn one pixel beyond the
    // rectangle's size. An area of 0.25, 0.25, 0.5, 0.5 on a 64 by 36 picture gives x 16, y 9,
    // width 31 and height 17.
    painter->drawRect(QRectF(picture.x() + area.x() * picture.width(), picture.y() + area.y() * picture.height(),
                             area.width() * picture.width() - 1, area.height() * picture.height() - 1));
    painter->setClipping(false);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(pen);
}

// Both scroll badges are loaded once here; scrollBadge hands out pointers to these members.
TestPatternTile::TestPatternTile(PropertyWidgetList *propertyWidgets,
                                 std::shared_ptr<const PlatformDefinition> definition)
    : StackingTile(propertyWidgets), m_definition(std::move(definition))
{
    setObjectName(QStringLiteral("testPatternTile"));
    setPropertyId(17);
    m_diagonalBadge =
        pixmapFromFile(QStringLiteral(":/images/test_patterns/test_pattern_scroll_diagonal_22x22.png"), 22);
    m_rightBadge = pixmapFromFile(QStringLiteral(":/images/test_patterns/test_pattern_scroll_right_22x22.png"), 22);
}

QString TestPatternTile::title() const
{
    return QCoreApplication::translate("TestPatternTile", "Pattern");
}

// The lookup behind previewIndex changes with the model, so onModelChanged is run to refresh the
// selection and, through it, the preview.
void TestPatternTile::setTestPatternModel(QAbstractItemModel *model)
{
    if (m_testPatternModel)
        disconnect(m_testPatternModel, nullptr, this, nullptr);
    m_testPatternModel = model;
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, &TestPatternTile::updatePreview);
    onModelChanged();
}

// Stored frames and the fallback frame are both looked up in this model, so the selection and the
// fallback values are applied again after the change.
void TestPatternTile::setFrameStoreModel(QAbstractItemModel *model)
{
    if (m_frameStoreModel)
        disconnect(m_frameStoreModel, nullptr, this, nullptr);
    m_frameStoreModel = model;
    // The signal is not part of QAbstractItemModel, so it is found by name at run time; the test
    // spares models without it a failed connect. updatePreview has to remain a declared slot for
    // the SLOT string to find it.
    if (model && model->metaObject()->indexOfSignal("somethingChanged()") >= 0)
        connect(model, SIGNAL(somethingChanged()), this, SLOT(updatePreview()));
    onModelChanged();
    for (int property : {4, 5, 6})
        fallbackValueChanged(property, m_fallbackModel ? m_fallbackModel->value(property) : QVariant());
}

// Setting the same model again returns at once. For a new one, values 4, 5 and 6 are pulled by
// hand, as the connection reports later changes only.
void TestPatternTile::setFallbackFrameModel(AbstractPropertyModel *model)
{
    if (model == m_fallbackModel)
        return;
    if (m_fallbackModel)
        disconnect(m_fallbackModel, nullptr, this, nullptr);
    m_fallbackModel = model;
    if (model)
        connect(model, &AbstractPropertyModel::valueChanged, this, &TestPatternTile::fallbackValueChanged);
    for (int property : {4, 5, 6})
        fallbackValueChanged(property, model ? model->value(property) : QVariant());
}

void TestPatternTile::setFrameModel(AbstractPropertyModel *model)
{
    if (m_frameModel)
        disconnect(m_frameModel, nullptr, this, nullptr);
    m_frameModel = model;
    if (model)
        connect(model, &AbstractPropertyModel::valueChanged, this, &TestPatternTile::frameValueChanged);
    frameValueChanged(4, model ? model->value(4) : QVariant());
}

// Property 4 only affects the caption that paintContent draws, so a repaint will do. 5 and 6
// decide which frame previewIndex finds and how it is shown, so they rebuild the preview.
void TestPatternTile::fallbackValueChanged(int property, const QVariant &value)
{
    if (!m_fallbackModel)
        return;
    switch (property) {
    case 4:
        m_fallbackEnabled = value.toBool();
        emit repaintRequested();
        break;
    case 5: {
        bool ok = false;
        const int id = value.toInt(&ok);
        m_fallbackFrameId = ok ? id : 0;
        updatePreview();
        break;
    }
    case 6:
        m_fallbackActive = value.toBool();
        updatePreview();
        break;
    default:
        break;
    }
}

// Only property 4 counts. It is one of the conditions for the checkerboard, which is painted into
// the preview itself, hence a rebuild and not just a repaint.
void TestPatternTile::frameValueChanged(int property, const QVariant &value)
{
    if (!m_frameModel || property != 4)
        return;
    m_frameFlag = value.toBool();
    updatePreview();
}

void TestPatternTile::updatePropertyValue(int property, const QVariant &value)
{
    StackingTile::updatePropertyValue(property, value);
    switch (property) {
    case 5:
        m_patternActive = value.toBool();
        updatePreview();
        break;
    case 7: {
        QVariant selection = value;
        const int type = qMetaTypeId<TestPatternTypeOrFrame>();
        // A value that is neither a selection nor convertible to one counts as pattern 0, so
        // m_selection always holds something previewIndex can look up.
        m_selection = selection.userType() == type || selection.convert(type)
            ? selection.value<TestPatternTypeOrFrame>()
            : TestPatternTypeOrFrame(TestPatternType(0));
        updatePreview();
        break;
    }
    // The badge is drawn over the finished preview in paintContent, so scrolling needs no rebuild.
    case 8:
        m_scrolling = value.toBool();
        emit repaintRequested();
        break;
    default:
        break;
    }
}

// Without a model the action is removed and the rest skipped. While property 4 is true, the state
// in which paintContent shows the offline text, the tile offers no action either.
void TestPatternTile::onModelChanged()
{
    emit repaintRequested();
    if (!model()) {
        setAction(nullptr);
        return;
    }
    refreshPropertyValue(5);
    refreshPropertyValue(7);
    setAction(valueAsBool(4, false) ? nullptr : propertyAction(0));
}

// Picks what to preview, in order: the fallback frame while it is active, then a selected stored
// frame, then the selected pattern. With stored frame 12 selected and fallback frame 3 active, the
// index of 3 is returned. A missing model, or one without the lookup interface, makes the
// dynamic_cast null and the index invalid.
QModelIndex TestPatternTile::previewIndex() const
{
    const auto frameIndex = [this](quint32 id) {
        const auto *lookup = dynamic_cast<const FrameIndexLookup *>(m_frameStoreModel.data());
        return lookup ? lookup->indexOf(id) : QModelIndex();
    };
    if (m_fallbackActive)
        return frameIndex(quint32(m_fallbackFrameId));
    if (const auto *frame = std::get_if<quint32>(&m_selection))
        return frameIndex(*frame);
    const auto *lookup = dynamic_cast<const TestPatternIndexLookup *>(m_testPatternModel.data());
    return lookup ? lookup->indexOf(std::get<TestPatternType>(m_selection)) : QModelIndex();
}

// Renders the preview once per change, so painting the tile does not go through the item models.
// When nothing is found the preview becomes null, and paintContent shows the empty frame.
void TestPatternTile::updatePreview()
{
    const QModelIndex index = previewIndex();
    if (!index.isValid() || index.row() < 0 || index.column() < 0) {
        m_preview = QPixmap();
        emit repaintRequested();
        return;
    }
    QVariant decoration = index.data(Qt::DecorationRole);
    const QIcon icon = decoration.userType() == QMetaType::QIcon || decoration.convert(QMetaType::QIcon)
        ? decoration.value<QIcon>()
        : QIcon();
    // A new pixmap has undefined contents, so one of the two fills below must cover it before the
    // icon is painted.
    QPixmap pixmap(int(dpiScaled(64)), int(dpiScaled(36)));
    QPainter painter(&pixmap);
    const std::shared_ptr<const PlatformDefinition> &definition = m_definition;
    // Four conditions must hold together: the item asks for it, a definition exists, its features
    // carry the bit, and the frame model's flag is set. Otherwise the background is black.
    const bool checkerboard = index.data(Qt::UserRole + 3).toBool() && definition &&
        (definition->features & CheckerboardPreviews) && m_frameFlag;
    if (checkerboard)
        painter.fillRect(pixmap.rect(), CheckerboardBrush(10));
    else
        painter.fillRect(pixmap.rect(), Qt::black);
    // The disabled look marks a preview that is merely selected; it turns normal once the pattern
    // or the fallback is active.
    icon.paint(&painter, pixmap.rect(), Qt::AlignCenter,
               m_patternActive || m_fallbackActive ? QIcon::Normal : QIcon::Disabled, QIcon::On);
    // Painting ends before the assignment, because copying a pixmap that is still being painted on
    // makes a deep copy.
    painter.end();
    m_preview = pixmap;
    emit repaintRequested();
}

// Null for a stored frame and for patterns outside the two groups, so the caller has to test the
// pointer.
const QPixmap *TestPatternTile::scrollBadge() const
{
    const auto *type = std::get_if<TestPatternType>(&m_selection);
    if (!type)
        return nullptr;
    switch (quint32(*type)) {
    case 10:
    case 12:
    case 22:
        return &m_diagonalBadge;
    case 14:
    case 17:
    case 26:
        return &m_rightBadge;
    default:
        return nullptr;
    }
}

// The caption comes first, so it also appears on an offline tile, which returns right after its
// own text.
void TestPatternTile::paintContent(QPainter *painter, const QRectF &content)
{
    const ZentavoStyle::Colours &colours = ZentavoStyle::colours();
    const QString fallback = QCoreApplication::translate("TestPatternTile", "Fallback");
    if (m_fallbackEnabled) {
        const QPen pen = painter->pen();
        painter->setPen(m_fallbackActive ? colours.white : colours.inactiveText);
        painter->drawText(content, Qt::TextWordWrap | Qt::AlignBottom | Qt::AlignHCenter, fallback);
        painter->setPen(pen);
    }
    if (valueAsBool(4, false)) {
        drawOfflineText(painter, content);
        return;
    }
    QPixmap frame = recessPixmap(64);
    const QPointF position(content.x() + (content.width() - dpiScaled(66)) / 2, content.y() + dpiScaled(1));
    int squeeze = 0;
    if (m_fallbackEnabled) {
        const QRect text = painter->fontMetrics().boundingRect(
            content.toRect(), Qt::TextWordWrap | Qt::AlignBottom | Qt::AlignHCenter, fallback);
        // How far caption, a one-unit gap and frame together exceed the content. At scale 1 a
        // caption of 24, a frame of 38 and a content height of 60 give 24 + 1 + 38 - 60 = 3.
        squeeze = std::max(0, int(text.height() + dpiScaled(1) + frame.height() - content.height()));
    }
    if (squeeze > 0 && !frame.isNull()) {
        // The frame loses squeeze rows from its middle.
        const int kept = std::max(frame.height() - squeeze, 0);
        // The upper part gets the odd row. With squeeze 3 and a frame of 38, 35 rows are kept: 18
        // from the top, then 17 starting at source row 21, so rows 18 to 20 vanish and both
        // borders survive.
        const int top = int(std::ceil(kept / 2.0));
        QPixmap shortened(frame.width(), kept);
        shortened.fill(Qt::transparent);
        QPainter rows(&shortened);
        rows.drawPixmap(0, 0, frame, 0, 0, frame.width(), top);
        rows.drawPixmap(0, top, frame, 0, squeeze + top, frame.width(), frame.height() - squeeze - top);
        rows.end();
        frame = shortened;
    }
    drawPixmap(*painter, position, frame);
    if (m_preview.isNull())
        return;
    // The preview has no border to save, so it is cropped at both ends instead: with squeeze 3 and
    // 36 rows, 33 are drawn from row 1 on.
    const int firstRow = squeeze / 2;
    const int rows = std::max(int(m_preview.height() - squeeze), 0);
    const QPointF previewAt(position.x() + dpiScaled(1), position.y() + dpiScaled(1));
    painter->drawPixmap(previewAt, m_preview, QRectF(0, firstRow, m_preview.width(), rows));
    const QPixmap *badge = m_scrolling ? scrollBadge() : nullptr;
    if (badge && !badge->isNull()) {
        const double side = dpiScaled(22);
        // Sits in the lower right corner of the visible rows, so it moves up as the preview is
        // cropped: with 33 rows its top lies 11 below the preview's.
        const QRectF square(previewAt.x() + m_preview.width() - side, previewAt.y() + rows - side, side, side);
        painter->drawPixmap(square, *badge, QRectF(badge->rect()));
    }
}

// Holds everything the freeze and blackout tiles share; they differ only in the three values
// passed here.
OverrideTile::OverrideTile(PropertyWidgetList *propertyWidgets, const char *objectName, qint32 propertyId,
                           const char *picturePath)
    : StackingTile(propertyWidgets), m_picture(loadPixmap(picturePath))
{
    setObjectName(QString::fromLatin1(objectName));
    setPropertyId(propertyId);
}

void OverrideTile::onModelChanged()
{
    emit repaintRequested();
    setAction(propertyAction(0));
}

// The picture is centred across the content and starts at its top edge.
void OverrideTile::paintContent(QPainter *painter, const QRectF &content)
{
    drawPixmap(*painter, content.x() + (content.width() - m_picture.width()) / 2, content.y(), m_picture);
}

FreezeTile::FreezeTile(PropertyWidgetList *propertyWidgets)
    : OverrideTile(propertyWidgets, "freezeTile", 19, ":/images/tiles/freeze.png")
{ }

BlackoutTile::BlackoutTile(PropertyWidgetList *propertyWidgets)
    : OverrideTile(propertyWidgets, "blackoutTile", 20, ":/images/tiles/blackout.png")
{ }
