/*
 * Supplies the application's look on top of Qt's Fusion style: one shared style object, its
 * palette, text styles for labels, the highlight fade and the processor pictures. Widgets get
 * their text style when Qt polishes them, from a dynamic property, or through a direct call to
 * applyTextStyle. A fade is made by createHighlightAnimation, and animatedColour turns its current
 * value into a colour, so the two share the same step count.
 */
#include "widgets/style/ZentavoStyle.h"

#include "appengine/drawing/DrawingUtilities.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QStyleFactory>
#include <QVariantAnimation>

// The library's pictures and its translation are compiled into it; they are registered before
// main runs, and the reference here keeps the linker from dropping them from the static library.
static const int widgetResourcesRegistered = [] {
    // Q_INIT_RESOURCE must not be used inside a namespace, so this initialiser stays outside the
    // anonymous one below.
    Q_INIT_RESOURCE(widgets_resources);
    Q_INIT_RESOURCE(widgets_translations);
    return 1;
}();

namespace {

constexpr int HighlightSteps = 20;
constexpr int HighlightDurationMs = 400;

QString renderPath(int model)
{
    switch (model) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 6:
        return QStringLiteral(":/images/processors/render_%1.png").arg(model);
    default:
        return QStringLiteral(":/images/processors/render_outline.png");
    }
}

} // namespace

ZentavoStyle::ZentavoStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) { }

ZentavoStyle *ZentavoStyle::instance()
{
    // The application owns the style and deletes it. The QPointer then reads null, so a later
    // application object gets a new style instead of a dangling pointer. Without an application
    // the result is null.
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

void ZentavoStyle::applyTextStyle(QWidget *widget, unsigned style)
{
    if (!widget || style > BoldMutedText)
        return;
    const auto colouredText = [widget](const QColor &colour) {
        // Starts from the application's palette for this widget, not the widget's own, so colours
        // from an earlier style do not carry over. The bold helper starts from the widget's font
        // and keeps its family and size.
        QPalette palette = QApplication::palette(widget);
        palette.setColor(QPalette::WindowText, colour);
        widget->setPalette(palette);
    };
    const auto boldFont = [widget] {
        QFont font = widget->font();
        font.setWeight(QFont::Bold);
        widget->setFont(font);
    };
    switch (style) {
    case DefaultText:
        widget->setFont(QApplication::font(widget));
        widget->setPalette(QApplication::palette(widget));
        break;
    case BoldText:
        boldFont();
        break;
    case HighlightText:
        widget->setFont(QApplication::font(widget));
        colouredText(colours().blue);
        break;
    case BoldLightText:
        boldFont();
        colouredText(colours().lightGrey);
        break;
    case WarningText:
        boldFont();
        colouredText(colours().errorRed);
        break;
    case BoldMutedText:
        boldFont();
        colouredText(colours().separator);
        break;
    }
}

QVariantAnimation *ZentavoStyle::createHighlightAnimation(QObject *parent)
{
    auto *animation = new QVariantAnimation(parent);
    animation->setEasingCurve(QEasingCurve::Linear);
    animation->setStartValue(HighlightSteps);
    animation->setEndValue(0);
    animation->setDuration(HighlightDurationMs);
    return animation;
}

QColor ZentavoStyle::animatedColour(const QVariantAnimation *animation, const QColor &base, const QColor &highlight)
{
    // The value falls from 20 to 0, so at 5 the fraction is 0.25. A null animation counts as
    // finished, with fraction 0.
    const unsigned value = animation ? animation->currentValue().toUInt() : 0;
    return blendColours(highlight, base, double(value) / HighlightSteps);
}

QPixmap ZentavoStyle::processorRender(int model)
{
    const QString path = renderPath(model);
    // Models without a picture of their own share the key -1, so the outline is loaded once: 4 and
    // 7 both give -1, while 3 keeps 3.
    const int key = path.endsWith(QLatin1String("outline.png")) ? -1 : model;
    auto found = m_renders.find(key);
    if (found == m_renders.end()) {
        found = m_renders.emplace(key, filePixmap(path)).first;
    }
    return found->second;
}

void ZentavoStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    // QLabel derives from QFrame, so labels must be tested first or they would take the frame
    // branch. The property is read here, so it has to be set before the widget is polished.
    if (qobject_cast<QLabel *>(widget) || widget->inherits("ElidedLabel")) {
        const QVariant style = widget->property("label_style");
        if (style.isValid())
            applyTextStyle(widget, style.toUInt());
    } else if (auto *frame = qobject_cast<QFrame *>(widget)) {
        frame->setFrameShadow(QFrame::Plain);
    }
}

QPalette ZentavoStyle::standardPalette() const
{
    const Colours &c = colours();
    QPalette palette;
    palette.setColor(QPalette::Window, c.dark);
    palette.setColor(QPalette::WindowText, c.white);
    palette.setColor(QPalette::Base, c.nearBlack);
    palette.setColor(QPalette::AlternateBase, c.darkGrey);
    palette.setColor(QPalette::Text, c.white);
    palette.setColor(QPalette::Button, c.darkGrey);
    palette.setColor(QPalette::ButtonText, c.white);
    palette.setColor(QPalette::Highlight, c.blue);
    palette.setColor(QPalette::HighlightedText, c.white);
    palette.setColor(QPalette::ToolTipBase, c.darkGrey);
    palette.setColor(QPalette::ToolTipText, c.white);
    palette.setColor(QPalette::Mid, c.separator);
    // setColor without a group writes all groups, the disabled one included, so these overrides
    // have to come last.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, c.inactiveText);
    return palette;
}
