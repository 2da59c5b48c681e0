/*
 * Wraps Fusion in one shared style object that recolours, flattens or resizes selected elements
 * and hands the rest to the base style. Widgets meet it first in polish, which adjusts their
 * palette and font by class; later painting, measuring and icon requests go through the overridden
 * virtuals. All of these take their colours from one constant table. The free functions at the end
 * paint arrows and stripes and line up columns across separate grid layouts, without needing the
 * style object.
 */
#include "widgets/style/ZentavoStyle.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "vortan_core/Geometry.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QStyleFactory>
#include <QStyleOption>
#include <QVariantAnimation>

#include <algorithm>
#include <map>

// The library's pictures and its translation are compiled into it; they are registered before
// main runs, and the reference here keeps the linker from dropping them from the static library.
static const int widgetResourcesRegistered = [] {
    // Q_INIT_RESOURCE declares a function by name and so may not be expanded inside a namespace,
    // which is why this stands above the unnamed one.
    Q_INIT_RESOURCE(widgets_resources);
    Q_INIT_RESOURCE(widgets_translations);
    Q_INIT_RESOURCE(widgets_translations_en);
    return 1;
}();

namespace {

// Serves both as the start value of the highlight animation and as the divisor in animatedColour;
// sharing it keeps the flash share between 0 and 1. Over 400 ms each step lasts 20 ms.
constexpr int HighlightSteps = 20;
constexpr int HighlightDurationMs = 400;

// Ids without a picture of their own, such as 4, 5 or a negative one, get the outline, so the
// result is never an empty path.
QString renderPath(int modelId)
{
    switch (modelId) {
    case 0:
        return QStringLiteral(":/renders/Casko_640x180.png");
    case 1:
        return QStringLiteral(":/renders/Dunlo_640x180.png");
    case 2:
        return QStringLiteral(":/renders/Ferro_640x180.png");
    case 3:
        return QStringLiteral(":/renders/Varro_640x180.png");
    case 6:
        return QStringLiteral(":/renders/Orlen_640x180.png");
    default:
        return QStringLiteral(":/renders/processor_outline_640x180.png");
    }
}

// The pictures by model id; emptied when the application object goes, before the toolkit that
// holds the pixmaps' data is torn down.
std::map<int, QPixmap> &renderCache()
{
    static std::map<int, QPixmap> cache;
    // The static initialiser runs once, so the clean-up routine is registered on the first call
    // only. The routine calls renderCache again later, when both statics already exist.
    static const bool cleared = [] {
        qAddPostRoutine([] { renderCache().clear(); });
        return true;
    }();
    Q_UNUSED(cleared);
    return cache;
}

// Sets the role in every colour group, or in the one given, with a solid brush.
void setRole(QPalette &palette, QPalette::ColorRole role, const QColor &colour)
{
    palette.setBrush(role, QBrush(colour));
}

void setRole(QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role, const QColor &colour)
{
    palette.setBrush(group, role, QBrush(colour));
}

// Works on a copy of the widget's current font, so family and size stay as they are.
void setBold(QWidget *widget)
{
    QFont font = widget->font();
    font.setWeight(QFont::Bold);
    widget->setFont(font);
}

// The colour goes into every colour group, so a disabled widget shows it as well.
void setWindowText(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    setRole(palette, QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

// The proxy style takes ownership of the Fusion style passed to it. The icons are built once here
// and standardIcon then hands out copies. Warning and error get two sizes each, so that larger
// requests need not scale up the small picture.
ZentavoStyle::ZentavoStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))),
      cancelIcon(iconFromFiles({QStringLiteral(":/icons/cancel_16x16.png")})),
      doneIcon(iconFromFiles({QStringLiteral(":/icons/done_16x16.png")})),
      closeIcon(iconFromFiles({QStringLiteral(":/icons/close_16x16.png")})),
      resetIcon(iconFromFiles({QStringLiteral(":/icons/reset_to_defaults_16x16.png")})),
      warningIcon(
          iconFromFiles({QStringLiteral(":/icons/warning_16x16.png"), QStringLiteral(":/icons/warning_32x32.png")})),
      errorIcon(iconFromFiles({QStringLiteral(":/icons/error_16x16.png"), QStringLiteral(":/icons/error_32x32.png")})),
      moreIcon(iconFromFiles({QStringLiteral(":/icons/more_22x22.png")}))
{ }

ZentavoStyle *ZentavoStyle::instance()
{
    // The guarded pointer turns null when the application object deletes the style, so callers
    // never receive a dangling pointer. A call without an application returns null, and a later
    // one with an application builds a new style.
    static QPointer<ZentavoStyle> style;
    if (!style && qApp) {
        style = new ZentavoStyle;
        style->setParent(qApp);
    }
    return style;
}

const ZentavoStyle::Colours &ZentavoStyle::colours()
{
    static const Colours colours;
    return colours;
}

// The styles do not all start from a clean state. Bold leaves the palette alone, so a label that
// goes from Error to Bold stays in the error colour until Normal drops its palette. Bright resets
// the font but changes only WindowText in the palette. The alias names share these numbers:
// WarningText is 4 and lands in the Error case.
void ZentavoStyle::applyTextStyle(QWidget *widget, unsigned style)
{
    if (!widget)
        return;
    const Colours &c = colours();
    switch (style) {
    case Normal:
        // Setting a default-constructed font or palette clears the widget's own settings, so it
        // inherits from its parent or the application again.
        widget->setFont(QFont());
        widget->setPalette(QPalette());
        break;
    case Bold:
        setBold(widget);
        break;
    case Bright:
        widget->setFont(QFont());
        setWindowText(widget, c.brightText);
        break;
    case BoldBright:
        setBold(widget);
        setWindowText(widget, c.brightText);
        break;
    case Error:
        setBold(widget);
        setWindowText(widget, c.error);
        break;
    case Warning:
        setBold(widget);
        setWindowText(widget, c.warning);
        break;
    default:
        break;
    }
}

QVariantAnimation *ZentavoStyle::createHighlightAnimation(QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setEasingCurve(QEasingCurve::Linear);
    // Both end points are integers, so the interpolated values are integers too: halfway, at 200
    // ms, the value is 10. The caller has to start the animation.
    animation->setStartValue(HighlightSteps);
    animation->setEndValue(0);
    animation->setDuration(HighlightDurationMs);
    return animation;
}

QColor ZentavoStyle::animatedColour(const QVariantAnimation *animation, const QColor &resting, const QColor &flash)
{
    // Without an animation the value is 0, which gives the resting colour. A value of 20 gives the
    // flash colour and 5 gives a quarter of it; the cast to double avoids an integer division that
    // would drop the fraction.
    const unsigned value = animation ? animation->currentValue().toUInt() : 0;
    return blendColours(flash, resting, double(value) / HighlightSteps);
}

QPixmap ZentavoStyle::processorRender(int modelId)
{
    std::map<int, QPixmap> &cache = renderCache();
    auto found = cache.find(modelId);
    // The result is stored under the id whatever filePixmap returned, so a picture is not looked
    // up again. Ids that share the outline each get an entry of their own.
    if (found == cache.end())
        found = cache.emplace(modelId, filePixmap(renderPath(modelId))).first;
    return found->second;
}

QPalette ZentavoStyle::standardPalette() const
{
    const Colours &c = colours();
    // The two constructor arguments are the button and the window colour, from which Qt works out
    // the roles not set below, such as Light and Dark. Button itself is replaced further down.
    QPalette palette(c.text, c.window);
    setRole(palette, QPalette::WindowText, c.text);
    setRole(palette, QPalette::Base, c.base);
    setRole(palette, QPalette::Text, c.brightText);
    // The overload without a group writes all colour groups, so a Disabled entry must follow the
    // general one for the same role or it would be overwritten. The same holds for ButtonText
    // below.
    setRole(palette, QPalette::Disabled, QPalette::Text, c.window);
    setRole(palette, QPalette::Button, c.button);
    setRole(palette, QPalette::ButtonText, c.brightText);
    setRole(palette, QPalette::Disabled, QPalette::ButtonText, c.editBase);
    setRole(palette, QPalette::Highlight, c.highlight);
    return palette;
}

// Runs the base polish first and then the first matching branch only, so the order of the tests
// matters. Labels and item views are also QFrames and must be tested before the QFrame branch, and
// so must any further frame-derived class that needs its own treatment. Most tests compare class
// names as strings, so renaming such a class turns its branch off without a compile error.
void ZentavoStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!widget)
        return;
    const Colours &c = colours();
    // Each case changes a copy of the widget's palette and sets it back.
    const auto changePalette = [widget](const auto &change) {
        QPalette palette = widget->palette();
        change(palette);
        widget->setPalette(palette);
    };
    const auto itemView = qobject_cast<QAbstractItemView *>(widget);
    if (widget->inherits("QLabel") || widget->inherits("ElidedLabel")) {
        // The property is read only here, so setting it on a label that is already polished has no
        // effect until the next polish. A label without it keeps its own font and palette, whereas
        // a value that is not a number converts to 0 and selects Normal.
        const QVariant style = widget->property("label_style");
        if (style.isValid())
            applyTextStyle(widget, style.toUInt());
    } else if (widget->inherits("QAbstractSpinBox")) {
        changePalette([&](QPalette &palette) { setRole(palette, QPalette::Base, c.editBase); });
    } else if (widget->inherits("QComboBox")) {
        auto *combo = qobject_cast<QComboBox *>(widget);
        // The colours go to the view of the drop-down list, not to the combo box, whose own
        // palette stays unchanged.
        if (QAbstractItemView *view = combo ? combo->view() : nullptr) {
            QPalette palette = view->palette();
            setRole(palette, QPalette::Text, c.text);
            setRole(palette, QPalette::Window, c.button);
            view->setPalette(palette);
        }
    } else if (widget->inherits("QCheckBox")) {
        changePalette([&](QPalette &palette) { setRole(palette, QPalette::Disabled, QPalette::Base, c.button); });
    } else if (itemView) {
        changePalette([&](QPalette &palette) { setRole(palette, QPalette::Disabled, QPalette::Text, c.button); });
        // Style 0 means no frame shape and no shadow, so the view draws no border.
        itemView->setFrameStyle(0);
    } else if (auto *frame = qobject_cast<QFrame *>(widget)) {
        // Only the shadow changes; the frame keeps its shape but loses the raised or sunken look.
        frame->setFrameShadow(QFrame::Plain);
    } else if (widget->inherits("QLineEdit")) {
        setBold(widget);
        changePalette([&](QPalette &palette) {
            setRole(palette, QPalette::Base, c.editBase);
            setRole(palette, QPalette::Disabled, QPalette::Text, c.button);
        });
    } else if (widget->inherits("QMenu")) {
        changePalette([&](QPalette &palette) { setRole(palette, QPalette::Base, c.button); });
    } else if (widget->inherits("DragValWidget")) {
        setBold(widget);
        changePalette([&](QPalette &palette) {
            setRole(palette, QPalette::WindowText, c.brightText);
            setRole(palette, QPalette::Disabled, QPalette::WindowText, c.disabledText);
        });
    } else if (widget->inherits("SegmentedControl")) {
        // The control is given its colours through palette roles. The general roles come first and
        // the Disabled ones last, because a general one sets every group.
        changePalette([&](QPalette &palette) {
            setRole(palette, QPalette::Base, c.editBase);
            setRole(palette, QPalette::Button, c.highlight);
            setRole(palette, QPalette::Light, c.button);
            setRole(palette, QPalette::Text, c.lightText);
            setRole(palette, QPalette::HighlightedText, c.lightText);
            setRole(palette, QPalette::Disabled, QPalette::Highlight, c.button);
            setRole(palette, QPalette::Disabled, QPalette::Button, c.button);
            setRole(palette, QPalette::Disabled, QPalette::Text, c.disabledText);
            setRole(palette, QPalette::Disabled, QPalette::HighlightedText, c.disabledText);
        });
    } else if (widget->inherits("VortanSlider")) {
        changePalette([&](QPalette &palette) {
            // A factor of 200 halves the brightness, so a highlight of 20 40 80 (hex) becomes
            // about 10 20 40 when disabled.
            setRole(palette, QPalette::Disabled, QPalette::Highlight, palette.color(QPalette::Highlight).darker(200));
        });
    }
}

void ZentavoStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    const Colours &c = colours();
    switch (element) {
    case PE_FrameMenu:
        // The painter is shared with the caller, so pen and brush are saved and put back. One call
        // draws both the highlight-coloured border and the grey fill.
        if (option && painter) {
            const QPen pen = painter->pen();
            const QBrush brush = painter->brush();
            painter->setPen(QPen(QBrush(c.highlight), 1));
            painter->setBrush(QBrush(c.button));
            painter->drawRects(&option->rect, 1);
            painter->setPen(pen);
            painter->setBrush(brush);
        }
        return;
    // Returning without calling the base suppresses these elements: no focus rectangle, no line
    // under the tab bar and no menu bar panel.
    case PE_FrameFocusRect:
    case PE_FrameTabBarBase:
    case PE_PanelMenuBar:
        return;
    case PE_IndicatorCheckBox:
    case PE_IndicatorRadioButton:
        if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
            // The option is const and belongs to the caller, so the palette is changed in a copy
            // that lives for this one call. An option of another type, or null, draws nothing.
            QStyleOptionButton copy(*button);
            setRole(copy.palette, QPalette::Window, c.text);
            setRole(copy.palette, QPalette::Disabled, QPalette::Base, c.button);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        }
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

// Tabs and menu bar items are painted entirely here and never reach Fusion. Tool button labels and
// separator lines are still drawn by Fusion, but from a copied option with one colour replaced.
void ZentavoStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    const Colours &c = colours();
    // The line in button grey down the right-hand edge of a tab or menu bar item.
    const auto rightEdge = [&](const QRect &rect) {
        // The right edge of a QRect is its last pixel column, so the line stays inside: an item 10
        // wide starting at x 0 gets it at x 9. The helper changes the pen, which each caller
        // restores.
        painter->setPen(c.button);
        painter->drawLine(QPoint(rect.right(), rect.top()), QPoint(rect.right(), rect.bottom()));
    };
    switch (element) {
    case CE_TabBarTabShape:
        if (option && painter) {
            const QPen pen = painter->pen();
            // The fill must precede the edge line, which it would otherwise cover. An unselected
            // tab gets no fill, so the background behind it shows through.
            if (option->state & State_Selected)
                painter->fillRect(option->rect, c.highlight);
            rightEdge(option->rect);
            painter->setPen(pen);
        }
        return;
    case CE_MenuBarItem:
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            const QPen pen = painter->pen();
            if (item->state & State_Selected)
                painter->fillRect(item->rect, c.button);
            rightEdge(item->rect);
            painter->setPen(c.text);
            painter->drawText(item->rect, Qt::AlignCenter, item->text);
            painter->setPen(pen);
        }
        return;
    case CE_ToolButtonLabel:
        if (const auto *button = qstyleoption_cast<const QStyleOptionToolButton *>(option)) {
            QStyleOptionToolButton copy(*button);
            // Applies to flat buttons that are not currently raised. Only the Disabled group is
            // altered, so enabled buttons look the same as before.
            if ((copy.state & State_AutoRaise) && !(copy.state & State_Raised))
                setRole(copy.palette, QPalette::Disabled, QPalette::ButtonText, c.disabledText);
            QProxyStyle::drawControl(element, &copy, painter, widget);
        }
        return;
    case CE_ShapedFrame:
        if (const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option)) {
            // Only horizontal and vertical lines are recoloured; boxes and other shapes go to
            // Fusion with the option unchanged.
            if (frame->frameShape == QFrame::HLine || frame->frameShape == QFrame::VLine) {
                QStyleOptionFrame copy(*frame);
                setRole(copy.palette, QPalette::WindowText, c.button);
                QProxyStyle::drawControl(element, &copy, painter, widget);
            } else {
                QProxyStyle::drawControl(element, option, painter, widget);
            }
        }
        return;
    default:
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
}

// Zero here removes the gaps around menu bar items, the vertical shift between selected and
// unselected tabs and the tool bar frame.
int ZentavoStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuBarItemSpacing:
    case PM_MenuBarHMargin:
    case PM_TabBarTabShiftVertical:
    case PM_ToolBarFrameWidth:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QSize ZentavoStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                     const QWidget *widget) const
{
    switch (type) {
    case CT_TabBarTab:
        // The size that was passed in is used without Fusion's additions and only its height is
        // raised. If dpiScaled(20) gives 20, a tab of 60 x 14 becomes 60 x 20 and one of 60 x 26
        // stays as it is.
        return QSize(std::max(size.width(), 0), std::max(size.height(), int(dpiScaled(20))));
    case CT_SpinBox: {
        QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
        const auto *spinBox = qobject_cast<const QAbstractSpinBox *>(widget);
        // A spin box with a special value text gets a little extra width on top of Fusion's
        // result.
        if (spinBox && !spinBox->specialValueText().isEmpty())
            result.rwidth() += int(dpiScaled(4));
        return result;
    }
    // A menu bar item is measured as a tool button: widened by the tab spacing, raised to at least
    // the tool bar icon height, then passed through this method again. The second pass takes the
    // default branch, so it ends there. No option is handed on, since the one received describes a
    // menu item.
    case CT_MenuBarItem: {
        QSize item = size;
        item.rwidth() += pixelMetric(PM_TabBarTabHSpace);
        item.setHeight(std::max(item.height(), pixelMetric(PM_ToolBarIconSize)));
        return sizeFromContents(CT_ToolButton, nullptr, item, widget);
    }
    default:
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
}

int ZentavoStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        // The bullet character, U+2022, as the mask in password fields.
        return 0x2022;
    case SH_DialogButtonBox_ButtonsHaveIcons:
        // Makes dialog buttons show icons, which standardIcon below supplies for the common roles.
        return 1;
    // Zero turns off the etched shadow of disabled text and lets submenus open without a delay.
    case SH_EtchDisabledText:
    case SH_Menu_SubMenuPopupDelay:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

// Several roles share a picture: OK, Apply and Yes show the tick, Cancel and No the cross, and
// Discard uses the one for Close. Option and widget matter only for the roles passed on to Fusion.
QIcon ZentavoStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option, const QWidget *widget) const
{
    switch (standardIcon) {
    case SP_MessageBoxWarning:
        return warningIcon;
    case SP_MessageBoxCritical:
        return errorIcon;
    case SP_ToolBarHorizontalExtensionButton:
        return moreIcon;
    case SP_DialogOkButton:
    case SP_DialogApplyButton:
    case SP_DialogYesButton:
        return doneIcon;
    case SP_DialogCancelButton:
    case SP_DialogNoButton:
        return cancelIcon;
    case SP_DialogCloseButton:
    case SP_DialogDiscardButton:
        return closeIcon;
    case SP_DialogResetButton:
        return resetIcon;
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

void drawArrow(QPainter *painter, const QPen &pen, const QBrush &brush, const QLineF &line, bool doubleHeaded,
               qreal headLength, qreal headWidth)
{
    if (!painter)
        return;
    const QPen oldPen = painter->pen();
    const QBrush oldBrush = painter->brush();
    const QPainter::RenderHints oldHints = painter->renderHints();
    const QTransform oldTransform = painter->transform();
    painter->setRenderHint(QPainter::Antialiasing, true);

    // Everything is laid out along the x axis from 0 to the line's length. With length 100 and
    // head length 10 the shaft runs from 0 to 90 and the head from 90 to 100; a double-headed
    // arrow has its shaft from 10 to 90. The shaft stops at the base of the head, so a thick pen
    // does not show beside the tip. The line should be at least as long as its heads, otherwise
    // the base of the head falls behind the starting point.
    const qreal length = line.length();
    const qreal end = length - headLength;
    const qreal start = doubleHeaded ? headLength : 0;
    painter->translate(line.p1());
    // QLineF measures its angle counter-clockwise while the painter rotates clockwise, hence the
    // minus sign.
    painter->rotate(-line.angle());
    painter->setPen(pen);
    painter->drawLine(QPointF(start, 0), QPointF(end, 0));
    // The heads are filled without an outline, since a pen would make them larger than the given
    // size.
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawPolygon(
        QPolygonF({QPointF(end + headLength, 0), QPointF(end, -headWidth / 2), QPointF(end, headWidth / 2)}));
    if (doubleHeaded)
        painter->drawPolygon(
            QPolygonF({QPointF(start - headLength, 0), QPointF(start, headWidth / 2), QPointF(start, -headWidth / 2)}));

    // Antialiasing is the only hint changed above, so it is the only one restored.
    painter->setRenderHint(QPainter::Antialiasing, oldHints.testFlag(QPainter::Antialiasing));
    painter->setPen(oldPen);
    painter->setBrush(oldBrush);
    painter->setTransform(oldTransform);
}

QBrush stripedBrush(int stripeWidth, const QColor &first, const QColor &second)
{
    // At least 1, because a width of zero or less would give an empty pixmap.
    const int w = std::max(stripeWidth, 1);
    QPixmap pixmap(2 * w, 2 * w);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the brush.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(Qt::NoPen);
        QColor stripe = first;
        if (second.isValid()) {
            // The corners of the QRect are inclusive, hence the minus one: with w = 4 it covers
            // pixels 0 to 7, the whole tile. With a valid second colour the first becomes the
            // background and the second the stripe.
            painter.fillRect(QRect(QPoint(0, 0), QPoint(2 * w - 1, 2 * w - 1)), first);
            stripe = second;
        }
        painter.setBrush(QBrush(stripe));
        // The stripe covers the points where x + y lies between w and 2w, and the triangle below
        // those from 3w upwards. With w = 4 the tile is 8 wide: the band runs from 4 to 8 and the
        // triangle starts at 12, exactly where the band of the next tile begins, so the pattern
        // repeats without a seam.
        painter.drawPolygon(QPolygonF({QPointF(w, 0), QPointF(2 * w, 0), QPointF(0, 2 * w), QPointF(0, w)}));
        painter.drawPolygon(QPolygonF({QPointF(2 * w, w), QPointF(2 * w, 2 * w), QPointF(w, 2 * w)}));
    }
    return QBrush(pixmap);
}

QRectF alignRect(Qt::Alignment alignment, const QSizeF &size, const QRectF &rect)
{
    return alignRectF(alignment, size, rect);
}

Qt::Alignment cornerAlignment(int corner)
{
    // The cast selects the overload for Qt::Corner; with a plain int this function would call
    // itself. Numbers out of range are clamped, so 7 becomes 3 (bottom right) and -1 becomes 0
    // (top left).
    return cornerAlignment(Qt::Corner(std::clamp(corner, 0, 3)));
}

QPoint cornerPoint(int corner, const QRect &rect)
{
    return cornerPoint(Qt::Corner(std::clamp(corner, 0, 3)), rect);
}

// Keeps plain pointers to layouts it does not own, so a group must not outlive the widgets it was
// built from. A layout that is set on a widget later is not picked up.
GridLayoutGroup::GridLayoutGroup(const std::vector<QWidget *> &widgets)
{
    for (QWidget *widget : widgets) {
        if (auto *grid = widget ? qobject_cast<QGridLayout *>(widget->layout()) : nullptr)
            m_layouts.push_back(grid);
    }
}

int GridLayoutGroup::maxColumnWidth(int column) const
{
    int width = 0;
    for (QGridLayout *grid : m_layouts) {
        if (grid->columnCount() <= column)
            continue;
        // Activating the layout brings its geometry up to date; without it the cell could still
        // have the width from before the latest change.
        grid->activate();
        width = std::max(width, grid->cellRect(0, column).width());
    }
    return width;
}

void GridLayoutGroup::alignColumnWidth(int column)
{
    // One layout alone has nothing to line up with, so it is left as it is.
    if (m_layouts.size() < 2 || column < 0)
        return;
    const int width = maxColumnWidth(column);
    if (width < 1)
        return;
    // Widths of 80, 120 and 95 give all three columns a minimum of 120. A minimum is never reset
    // here, so it also counts in the next measurement.
    for (QGridLayout *grid : m_layouts) {
        if (grid->columnCount() > column)
            grid->setColumnMinimumWidth(column, width);
    }
}

void GridLayoutGroup::alignLabelColumn(int column)
{
    if (column < 0 || m_layouts.empty())
        return;
    std::vector<QLabel *> labels;
    // -1 is QLabel's own default, meaning an automatic indent. Starting from it leaves the labels
    // automatic if none has an explicit indent, while indents of -1, 4 and 10 set all of them to
    // 10.
    int indent = -1;
    for (QGridLayout *grid : m_layouts) {
        if (grid->columnCount() <= column)
            continue;
        // Empty cells and items that are not labels are skipped. A label spanning several rows is
        // found once per row, which only sets the same indent again.
        for (int row = 0; row < grid->rowCount(); ++row) {
            QLayoutItem *item = grid->itemAtPosition(row, column);
            if (auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr) {
                labels.push_back(label);
                indent = std::max(indent, label->indent());
            }
        }
    }
    // The indent can be set only after all the grids have been searched, because the largest may
    // be in the last one.
    for (QLabel *label : labels)
        label->setIndent(indent);
    // Comes last, because a new indent changes how wide the labels want to be. With a single
    // layout this call does nothing, but its labels still share one indent.
    alignColumnWidth(column);
}

// The group exists for this one call, so the layouts are looked up afresh each time and no pointer
// to them is kept.
void alignGridColumnWidth(const std::vector<QWidget *> &widgets, int column)
{
    GridLayoutGroup(widgets).alignColumnWidth(column);
}

void alignGridLabelColumn(const std::vector<QWidget *> &widgets, int column)
{
    GridLayoutGroup(widgets).alignLabelColumn(column);
}
