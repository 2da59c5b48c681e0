#pragma once
// The application style: a proxy over Fusion that gives labels their text style from the dynamic
// property "label_style", draws every other frame plain, and holds the colours, the highlight
// animation of dialogs and the processor pictures that custom drawing uses. Main thread.
//
// The singleton is made on first use as a child of the application object, which deletes it; a
// program makes it the application style with QApplication::setStyle(ZentavoStyle::instance()).

#include <QColor>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>

#include <map>

class QVariantAnimation;

class ZentavoStyle : public QProxyStyle
{
public:
    struct Colours
    {
        QColor white{255, 255, 255};
        QColor inactiveText{192, 192, 192};
        QColor separator{180, 180, 180};
        QColor lightGrey{224, 224, 224};
        QColor green{0, 192, 0};
        QColor errorRed{225, 29, 37};
        QColor blue{0, 121, 191};
        QColor darkGrey{32, 32, 32};
        QColor dark{22, 24, 26};
        QColor nearBlack{18, 18, 18};
    };

    // The text styles of applyTextStyle and "label_style".
    enum TextStyle : unsigned {
        DefaultText = 0,
        BoldText = 1,
        HighlightText = 2,
        BoldLightText = 3,
        WarningText = 4,
        BoldMutedText = 5,
    };

    // Null once the application object is gone.
    static ZentavoStyle *instance();
    static const Colours &colours();

    // Style 0 resets font and palette to the application's; 1 makes the current font bold; 2 the
    // default font in the highlight colour; 3 to 5 bold in light, warning red and muted grey.
    // Other values change nothing.
    static void applyTextStyle(QWidget *widget, unsigned style);

    // A new linear animation owned by parent, integer 20 to 0 over 400 ms, not started.
    static QVariantAnimation *createHighlightAnimation(QObject *parent);
    // The alpha-weighted mix in which highlight has the share (current value) / 20.
    static QColor animatedColour(const QVariantAnimation *animation, const QColor &base, const QColor &highlight);

    // The 640 x 180 picture of a processor model (0, 1, 2, 3 and 6); the outline for any other.
    // Loaded once per model (the double-resolution file on dense screens).
    QPixmap processorRender(int model);

    // The application palette built from the colours: light text on the dark window and base.
    QPalette standardPalette() const override;

    void polish(QWidget *widget) override;
    using QProxyStyle::polish;

private:
    ZentavoStyle();

    std::map<int, QPixmap> m_renders;
};
