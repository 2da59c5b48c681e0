#pragma once
// The application style: a proxy over Fusion that supplies the application palette, the colour
// scheme every widget paints with, the six text styles of labels (dynamic property "label_style"),
// per-class palette and font adjustments when widgets are polished, flat menus, menu bars, tab
// bars and frames, a few metrics and hints, the icons of dialog buttons and message boxes, the
// highlight animation of flashing widgets and the processor pictures. Beside it, small painting
// and layout helpers: an arrow painter, a striped brush, rectangle alignment, corners and the
// aligner of the label columns of several grid layouts. Main thread.
//
// The singleton is made on first use as a child of the application object, which deletes it; a
// program installs it with QApplication::setStyle(ZentavoStyle::instance()) and its palette with
// QApplication::setPalette(ZentavoStyle::instance()->standardPalette()). It uses no engine
// object, so the crash reporter installs it too.

#include <QColor>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>

#include <vector>

class QBrush;
class QGridLayout;
class QLineF;
class QPainter;
class QPen;
class QVariantAnimation;

class ZentavoStyle : public QProxyStyle
{
public:
    // The colour scheme, all opaque.
    struct Colours
    {
        QColor window{0x16, 0x18, 0x1a};
        QColor base{0x12, 0x12, 0x12};
        QColor panel{0x20, 0x20, 0x20};
        QColor button{0x40, 0x40, 0x40};
        QColor text{0xc0, 0xc0, 0xc0};
        QColor lightText{0xe0, 0xe0, 0xe0};
        QColor brightText{0xff, 0xff, 0xff};
        QColor disabledText{0xb4, 0xb4, 0xb4};
        QColor editBase{0x00, 0x00, 0x00};
        QColor highlight{0x20, 0x40, 0x80};
        QColor accent{0x00, 0x79, 0xbf};
        QColor good{0x00, 0xc0, 0x00};
        QColor warning{0xff, 0x80, 0x00};
        QColor error{0xe1, 0x1d, 0x25};

        // Earlier names of the same colours, kept for the tiles and labels that read them.
        QColor white = brightText;
        QColor inactiveText = text;
        QColor separator = disabledText;
        QColor lightGrey = lightText;
        QColor green = good;
        QColor errorRed = error;
        QColor blue = accent;
        QColor darkGrey = panel;
        QColor dark = window;
        QColor nearBlack = base;
    };

    // The text styles of applyTextStyle and "label_style".
    enum TextStyle : unsigned {
        Normal = 0, // the default font and palette
        Bold = 1, // the current font, bold
        Bright = 2, // the default font, brightText
        BoldBright = 3, // bold, brightText
        Error = 4, // bold, error
        Warning = 5, // bold, warning

        // Earlier names of the same values.
        DefaultText = Normal,
        BoldText = Bold,
        HighlightText = Bright,
        BoldLightText = BoldBright,
        WarningText = Error,
        BoldMutedText = Warning,
    };

    // Null once the application object is gone.
    static ZentavoStyle *instance();
    static const Colours &colours();

    // Applies a text style (the table above); other values change nothing. Style 0 drops the
    // widget's own font and palette; 2 to 5 change WindowText in a copy of its palette.
    static void applyTextStyle(QWidget *widget, unsigned style);

    // A new linear animation owned by parent, integer 20 to 0 over 400 ms, not started.
    static QVariantAnimation *createHighlightAnimation(QObject *parent);
    // The alpha-weighted mix in which flash has the share (current value) / 20.
    static QColor animatedColour(const QVariantAnimation *animation, const QColor &resting, const QColor &flash);

    // The 640 x 180 picture of a processor model (0, 1, 2, 3 and 6); the outline for any other.
    // Loaded once per model id (the double-resolution file on dense screens), then copied.
    static QPixmap processorRender(int modelId);

    // The application palette: light text on the dark window and base. (An override of the
    // style's palette: a static member may not stand beside that virtual of the same name.)
    QPalette standardPalette() const override;

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    ZentavoStyle();

    QIcon cancelIcon;
    QIcon doneIcon;
    QIcon closeIcon;
    QIcon resetIcon;
    QIcon warningIcon;
    QIcon errorIcon;
    QIcon moreIcon;
};

// An arrow along the line: the shaft with the pen, the head (its tip at the line's second point;
// a second one at the first point when doubleHeaded) filled with the brush, antialiased. The
// painter's pen, brush, hints and transform are as before afterwards.
void drawArrow(QPainter *painter, const QPen &pen, const QBrush &brush, const QLineF &line, bool doubleHeaded,
               qreal headLength, qreal headWidth);

// A texture of diagonal stripes rising to the right, 2w x 2w pixels: stripes of first over
// transparent, or of second over first when second is valid.
QBrush stripedBrush(int stripeWidth, const QColor &first, const QColor &second);

// A rectangle of the size placed in rect: right before horizontal centre before left, vertical
// centre before bottom before top.
QRectF alignRect(Qt::Alignment alignment, const QSizeF &size, const QRectF &rect);
// Corner 0 top left, 1 top right, 2 bottom left, 3 and above bottom right.
Qt::Alignment cornerAlignment(int corner);
// The corner on the outer edge of the rectangle (right + 1, bottom + 1).
QPoint cornerPoint(int corner, const QRect &rect);

// The grid layouts of a list of widgets (null widgets and other layouts are skipped), whose
// columns are made as wide as the widest of them, so that stacked forms line up.
class GridLayoutGroup
{
public:
    explicit GridLayoutGroup(const std::vector<QWidget *> &widgets);

    // The largest width of the row-0 cell of the column over the layouts that have it (each
    // activated first); 0 when none has it.
    int maxColumnWidth(int column) const;
    // With two layouts or more: that width as the column's minimum width in each of them.
    void alignColumnWidth(int column);
    // The largest indent of the column's labels set on all of them, then alignColumnWidth.
    void alignLabelColumn(int column);

private:
    std::vector<QGridLayout *> m_layouts;
};

void alignGridColumnWidth(const std::vector<QWidget *> &widgets, int column);
void alignGridLabelColumn(const std::vector<QWidget *> &widgets, int column);
