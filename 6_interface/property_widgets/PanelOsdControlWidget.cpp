/*
 * Turns mouse and key input on a picture-drawn pad into commands to the display controller. Mouse
 * events store the region under the pointer and the hovered and pressed flags, then ask for a
 * repaint; paintEvent picks the picture layers and the tooltip from these and from the
 * controller's flags. A press acts at once, and the release only ends the pressed look. The
 * controller's repaint signal also leads to a redraw, so changes made elsewhere show up here. The
 * hit test works on the size of the Off picture, which is also the size hint.
 */
#include "property_widgets/PanelOsdControlWidget.h"

#include "appengine/wall/PanelOsdController.h"
#include "vortan_widgets/Popover.h"
#include "widgets/system_panels/PanelOsdShortcutsWidget.h"
#include "zentavo_objects/IconFiles.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// The order must match the Picture enum, because the constructor loads entry i into m_pictures[i];
// a picture added to one has to be added at the same place in the other.
const char *const PictureFiles[] = {
    "OSD_Focus.png",
    "OSD_Off.png",
    "OSD_Off_Mouseover.png",
    "OSD_Off_Pressed.png",
    "OSD_On_Centre.png",
    "OSD_On_Centre_Mouseover.png",
    "OSD_On_Centre_Pressed.png",
    "OSD_On_Down.png",
    "OSD_On_Down_Mouseover.png",
    "OSD_On_Down_Pressed.png",
    "OSD_On_Font.png",
    "OSD_On_Font_Mouseover.png",
    "OSD_On_Font_Pressed.png",
    "OSD_On_Font_Large.png",
    "OSD_On_Font_Small.png",
    "OSD_On_Jump.png",
    "OSD_On_Jump_Mouseover.png",
    "OSD_On_Jump_Pressed.png",
    "OSD_On_Left.png",
    "OSD_On_Left_Mouseover.png",
    "OSD_On_Left_Pressed.png",
    "OSD_On_Right.png",
    "OSD_On_Right_Mouseover.png",
    "OSD_On_Right_Pressed.png",
    "OSD_On_Up.png",
    "OSD_On_Up_Mouseover.png",
    "OSD_On_Up_Pressed.png",
};

QString padText(const char *text)
{
    return QCoreApplication::translate("PanelOsdControlWidget", text);
}

} // namespace

OsdRegion osdRegionAt(const QSize &pictureSize, const QPoint &point)
{
    const int w = pictureSize.width();
    const int h = pictureSize.height();
    // The round part fills a square at the left edge, so its centre lies at half the height in x
    // as well. For 87 x 69 that is (34, 34), and the columns to the right are left for the font
    // and shortcut buttons.
    const int cx = h / 2;
    const int cy = h / 2;
    // The rim and the button rectangles are computed in single precision, as the pictures were
    // drawn; the angle is the double atan2 times this float constant, held as a float, which puts a
    // point straight below the centre at 179.99998 degrees (Down) rather than at -180 (Left).
    const int l = int(float(h) / 17.25f);
    // For a height of 69, l is 4 and m is 65, which gives an outer radius of 32 and an inner
    // radius of 16.
    const int m = h - l;
    const int outerRadius = m / 2;
    const int innerRadius = m / 4;
    const int px = point.x();
    const int py = point.y();
    const int dx = px - cx;
    const int dy = py - cy;
    // The distance is cut to a whole number, so a point 32.9 pixels from the centre still counts
    // as within a radius of 32.
    const int d = int(std::sqrt(double(dx * dx + dy * dy)));
    // With dx first and the upward distance second, 0 degrees points up and the angle grows
    // clockwise: right is 90, left is -90 and down lies near 180 on either side.
    const float a = float(std::atan2(double(dx), double(cy - py)) * 57.2957763671875);
    if (d > outerRadius) {
        // For 87 x 69, x1 is 66, x2 is 86 and height is 16; the font button spans y 2 to 17 and
        // the jump button 51 to 66. The comparisons below are strict, so the border pixels belong
        // to no button.
        const int x1 = w - w / 4;
        const int x2 = w - 1;
        const int height = int(float(h) / 4.31f);
        const int fontTop = l / 2;
        const int fontBottom = fontTop + height - 1;
        const int jumpTop = int(float(h) - float(l) * 4.31f);
        const int jumpBottom = jumpTop + height - 1;
        const bool inColumn = x1 < px && px < x2;
        if (a >= 0.0f && a < 90.0f && inColumn && fontTop < py && py < fontBottom)
            return OsdRegion::Font;
        if (a >= 90.0f && a <= 180.0f && inColumn && jumpTop < py && py < jumpBottom)
            return OsdRegion::Jump;
        return OsdRegion::None;
    }
    if (d <= innerRadius)
        return OsdRegion::Centre;
    // Each arrow owns a quarter turn that includes its lower bound but not its upper one, so a
    // point at exactly 45 degrees is Right, not Up.
    if (a >= -45.0f && a < 45.0f)
        return OsdRegion::Up;
    if (a >= 45.0f && a < 135.0f)
        return OsdRegion::Right;
    if ((a >= 135.0f && a < 180.0f) || (a >= -180.0f && a < -135.0f))
        return OsdRegion::Down;
    return OsdRegion::Left;
}

PanelOsdControlWidget::PanelOsdControlWidget(PanelOsdController &controller, QWidget *parent)
    : AbstractPropertyView<QWidget>(parent), m_controller(controller)
{
    // Without tracking, move events come only while a button is held, and the hover pictures and
    // tooltips would not follow the pointer.
    setMouseTracking(true);
    // Painting stretches the pictures over the whole widget while the hit test uses the picture's
    // own size; a fixed size in the layout keeps the two in step.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    setToolTipDuration(ToolTipDurationMs);
    connect(&m_controller, &PanelOsdController::repaintOsdWidget, this, qOverload<>(&QWidget::update));
    // The list gets no parent here, so the destructor deletes it.
    m_shortcuts = new PanelOsdShortcutsWidget(&m_controller);
    for (int picture = 0; picture < PictureCount; ++picture)
        m_pictures[size_t(picture)] = filePixmap(QStringLiteral(":/images/osd/") + PictureFiles[picture]);
}

PanelOsdControlWidget::~PanelOsdControlWidget()
{
    // The popover hands the list back as it closes; the list is the pad's.
    m_popover.close();
    delete m_shortcuts;
}

QSize PanelOsdControlWidget::sizeHint() const
{
    return m_pictures[Off].isNull() ? QSize(0, 0) : m_pictures[Off].size();
}

QSize PanelOsdControlWidget::minimumSizeHint() const
{
    return sizeHint();
}

void PanelOsdControlWidget::updatePropertyValue(int property, const QVariant &value)
{
    if (property != OsdEnabledProperty)
        return;
    // An invalid value reads as false and so marks the display as off.
    m_controller.setOsdShown(value.toBool());
    update();
}

void PanelOsdControlWidget::onModelChanged()
{
    if (model())
        refreshPropertyValue(OsdEnabledProperty);
}

void PanelOsdControlWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->pos();
    // The region is taken from the press itself, so the command does not depend on an earlier move
    // event.
    m_region = osdRegionAt(m_pictures[Off].size(), point);
    if (!m_controller.isOsdShown()) {
        // While the display is off only the centre reacts. Elsewhere the press returns before
        // m_pressed is set, so no pressed picture appears.
        if (m_region != OsdRegion::Centre)
            return;
        m_controller.toggleOsd();
    } else {
        switch (m_region) {
        case OsdRegion::None:
            return;
        case OsdRegion::Centre:
            m_controller.toggleOsd();
            break;
        case OsdRegion::Up:
            m_controller.sendOsdCommand(PanelOsdController::PageCommand, PanelOsdController::PreviousSubpage);
            break;
        case OsdRegion::Right:
            m_controller.sendOsdCommand(PanelOsdController::PageCommand, PanelOsdController::NextPage);
            break;
        case OsdRegion::Down:
            m_controller.sendOsdCommand(PanelOsdController::PageCommand, PanelOsdController::NextSubpage);
            break;
        case OsdRegion::Left:
            m_controller.sendOsdCommand(PanelOsdController::PageCommand, PanelOsdController::PreviousPage);
            break;
        case OsdRegion::Font:
            m_controller.toggleFonts();
            break;
        case OsdRegion::Jump:
            toggleShortcuts();
            break;
        }
    }
    m_pressed = true;
    update();
}

void PanelOsdControlWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    update();
}

void PanelOsdControlWidget::mouseMoveEvent(QMouseEvent *event)
{
    m_region = osdRegionAt(m_pictures[Off].size(), event->pos());
    // While a button is held Qt keeps sending moves from outside the widget, so the position has
    // to be checked. The region follows the pointer too, which moves the pressed picture without
    // sending another command.
    m_hovered = rect().contains(event->pos());
    update();
}

void PanelOsdControlWidget::enterEvent(QEvent *event)
{
    AbstractPropertyView<QWidget>::enterEvent(event);
    m_hovered = true;
    update();
}

void PanelOsdControlWidget::leaveEvent(QEvent *event)
{
    AbstractPropertyView<QWidget>::leaveEvent(event);
    m_hovered = false;
    update();
}

void PanelOsdControlWidget::keyPressEvent(QKeyEvent *event)
{
    quint8 page = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        page = PanelOsdController::PreviousPage;
        break;
    case Qt::Key_Right:
        page = PanelOsdController::NextPage;
        break;
    case Qt::Key_Up:
        page = PanelOsdController::PreviousSubpage;
        break;
    case Qt::Key_Down:
        page = PanelOsdController::NextSubpage;
        break;
    case Qt::Key_0:
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4:
    case Qt::Key_5:
    case Qt::Key_6:
    case Qt::Key_7:
    case Qt::Key_8:
        // The key codes of the digits are consecutive, so Key_5 gives page 5.
        page = quint8(event->key() - Qt::Key_0);
        break;
    case Qt::Key_Minus:
    case Qt::Key_Equal:
        break;
    default:
        AbstractPropertyView<QWidget>::keyPressEvent(event);
        return;
    }
    // A repeat is accepted before it is dropped, so that holding a key down does not pass the
    // repeats on to the parent widget.
    event->accept();
    if (event->isAutoRepeat())
        return;
    if (event->key() == Qt::Key_Minus)
        m_controller.setLargeFonts(false);
    else if (event->key() == Qt::Key_Equal)
        m_controller.setLargeFonts(true);
    else
        m_controller.sendOsdCommand(PanelOsdController::PageCommand, page);
}

void PanelOsdControlWidget::toggleShortcuts()
{
    // The handle from the last show tells whether the list is open, which makes a second press on
    // the button close it.
    if (m_popover.isOpen()) {
        m_popover.close();
        return;
    }
    m_popover = Popover::show(m_shortcuts, this, rect(), Qt::BottomEdge, false);
}

QString PanelOsdControlWidget::regionToolTip(OsdRegion region) const
{
    switch (region) {
    case OsdRegion::Centre:
        return padText("Disable OSD");
    case OsdRegion::Up:
        return padText("Previous Subpage");
    case OsdRegion::Right:
        return padText("Next Page");
    case OsdRegion::Down:
        return padText("Next Subpage");
    case OsdRegion::Left:
        return padText("Previous Page");
    case OsdRegion::Font:
        // The text names the size that a click would switch to, not the current one.
        return m_controller.largeFonts() ? padText("Set Small Fonts") : padText("Set Large Fonts");
    case OsdRegion::Jump:
        return padText("Show OSD Shortcuts");
    case OsdRegion::None:
        break;
    }
    return QString();
}

void PanelOsdControlWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect area(0, 0, width(), height());
    // Every layer covers the full widget, so the order of the calls decides what lies on top; a
    // picture that failed to load is skipped.
    auto draw = [&](Picture picture) {
        if (!m_pictures[size_t(picture)].isNull())
            painter.drawPixmap(area, m_pictures[size_t(picture)]);
    };
    const bool hovered = m_hovered;
    const bool shown = m_controller.isOsdShown();
    if (hasFocus())
        draw(Focus);
    if (!shown) {
        draw(Off);
        if (hovered)
            draw(OffMouseover);
        if (m_pressed)
            draw(OffPressed);
    } else {
        for (Picture picture : {OnCentre, OnDown, OnFont, OnFontLarge, OnFontSmall, OnJump, OnLeft, OnRight, OnUp})
            draw(picture);
        const Picture glyph = m_controller.largeFonts() ? OnFontLarge : OnFontSmall;
        // The hover and pressed pictures of each region, in the order of OsdRegion.
        static const Picture hover[] = {PictureCount,    OnCentreMouseover, OnUpMouseover,   OnRightMouseover,
                                        OnDownMouseover, OnLeftMouseover,   OnFontMouseover, OnJumpMouseover};
        // The region's number is the index: Down is 4 and gives OnDownPressed. Slot 0, for None,
        // holds PictureCount, which stands for no picture.
        static const Picture pressed[] = {PictureCount,  OnCentrePressed, OnUpPressed,   OnRightPressed,
                                          OnDownPressed, OnLeftPressed,   OnFontPressed, OnJumpPressed};
        // Pressed wins over hovered, so the hover picture returns only after the release.
        const Picture layer = m_pressed ? pressed[int(m_region)] : hovered ? hover[int(m_region)] : PictureCount;
        if ((m_pressed || hovered) && layer != PictureCount) {
            draw(layer);
            if (m_region == OsdRegion::Font)
                draw(glyph);
        }
    }

    // The tooltip is set while painting because changes of region, hover and state all end in a
    // repaint. While a button is held over a region the earlier text stays.
    if (m_region == OsdRegion::None) {
        setToolTip(QString());
    } else if (shown && !m_pressed && hovered) {
        setToolTip(regionToolTip(m_region));
    } else if (!shown && hovered && m_region == OsdRegion::Centre) {
        setToolTip(padText("Enable OSD"));
    }
}
