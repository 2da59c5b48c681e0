// The colour picker as drawn, checked at probe points on grabs (also on a screen of twice the
// density, where dpiScaled is 2): the grid of labels, sliders and boxes, the wheel and the vertical
// intensity slider beside it, the column of mode buttons with the swatch at its foot, the exact
// pixels of the wheel and the swatch, the gradients of the sliders from the picked colour, the
// three mode pictures, and the texts set again on a language change.
#include "vortan_widgets/ColourLabel.h"
#include "vortan_widgets/ColourPickerWidget.h"
#include "vortan_widgets/ColourSlider.h"
#include "vortan_widgets/HSPicker.h"
#include "zentavo_objects/IconFiles.h"

#include "testing/Grabs.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace colour_picker_layout_test {

using DecimalBox = ColourSpinBox<DoubleColourSpinBoxBase>;

constexpr QRgba64 rgb8(int red, int green, int blue)
{
    return QRgba64::fromRgba64(quint16(red * 257), quint16(green * 257), quint16(blue * 257), 0xFFFF);
}

const char *const rowSliders[6] = {"redSlider", "greenSlider",      "blueSlider",
                                   "hueSlider", "saturationSlider", "intensitySlider"};
const char *const rowBoxes[6] = {"redSpinBox", "greenSpinBox",      "blueSpinBox",
                                 "hueSpinBox", "saturationSpinBox", "intensitySpinBox"};
const char *const rowHexBoxes[3] = {"redHexSpinBox", "greenHexSpinBox", "blueHexSpinBox"};

class ColourPickerLayout : public ::testing::Test
{
protected:
    void open(QRgba64 colour)
    {
        picker.setFlag(ColourPickerWidget::Flag::HexEntry, true);
        picker.setColour(colour);
        picker.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&picker));
    }

    template<typename T = QWidget> T *child(const char *name) const
    {
        T *widget = picker.findChild<T *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // A child's rectangle in the picker's coordinates.
    QRect at(const QWidget *widget) const { return QRect(widget->mapTo(&picker, QPoint(0, 0)), widget->size()); }

    QImage grab() { return Grabs::image(picker.grab()); }

    // The component labels from top to bottom (in the order made while not laid out).
    std::vector<QLabel *> labels() const
    {
        std::vector<QLabel *> found;
        for (QLabel *label : picker.findChildren<QLabel *>())
            found.push_back(label);
        std::stable_sort(found.begin(), found.end(),
                         [this](QLabel *a, QLabel *b) { return at(a).top() < at(b).top(); });
        return found;
    }

    // The rows: label, slider (when shown), decimal box and hexadecimal box (first three) share a
    // row each, in this order from left to right, the rows from top to bottom.
    void expectRows(bool slidersShown) const
    {
        const std::vector<QLabel *> rowLabels = labels();
        ASSERT_EQ(rowLabels.size(), 6u);
        int previousBottom = -1;
        for (int row = 0; row < 6; ++row) {
            SCOPED_TRACE(row);
            const QRect label = at(rowLabels[size_t(row)]);
            const QRect box = at(child(rowBoxes[row]));
            EXPECT_GT(label.top(), previousBottom);
            EXPECT_GT(box.left(), label.right());
            EXPECT_TRUE(box.top() <= label.center().y() && label.center().y() <= box.bottom());
            if (slidersShown) {
                const QRect slider = at(child(rowSliders[row]));
                EXPECT_GT(slider.left(), label.right());
                EXPECT_GT(box.left(), slider.right());
                EXPECT_TRUE(box.top() <= slider.center().y() && slider.center().y() <= box.bottom());
            }
            if (row < 3) {
                const QRect hex = at(child(rowHexBoxes[row]));
                EXPECT_TRUE(child(rowHexBoxes[row])->isVisible());
                EXPECT_GT(hex.left(), box.right());
                EXPECT_TRUE(hex.top() <= box.center().y() && box.center().y() <= hex.bottom());
            }
            previousBottom = std::max(label.bottom(), box.bottom());
        }
    }

    // The column of the mode buttons right of the controls, the gap between them the layout's
    // spacing; the swatch of 40 by 40 at its foot shows the colour.
    void expectButtonColumn(const QColor &colour)
    {
        const int scale = int(dpiScaled(1));
        const QRect contents = picker.layout()->contentsRect();
        const QRect container = at(child("hsPicker")->parentWidget());
        const QRect pickerButton = at(child("pickerButton"));
        const QRect slidersButton = at(child("slidersButton"));
        const QRect swatch = at(child("swatch"));
        EXPECT_EQ(pickerButton.left(), container.right() + 1 + 4 * scale);
        EXPECT_EQ(pickerButton.top(), contents.top());
        EXPECT_EQ(slidersButton.left(), pickerButton.left());
        EXPECT_EQ(slidersButton.top(), pickerButton.bottom() + 1 + 4 * scale);
        EXPECT_EQ(swatch.size(), QSize(40, 40) * scale);
        EXPECT_GE(swatch.left(), pickerButton.left());
        EXPECT_EQ(swatch.bottom(), contents.bottom());
        const int frame = child<ColourLabel>("swatch")->frameWidth();
        EXPECT_TRUE(Grabs::regionIs(grab(), swatch.adjusted(frame, frame, -frame, -frame), colour,
                                    QStringLiteral("colour_picker_swatch")));
    }

    // Along the middle row of a horizontal slider, clear of its level marks: the two channels the
    // slider does not change are the reference colour's everywhere; the third runs from one end
    // of its range to the other.
    void expectGradient(const char *name, int varying, int from, int to, const QColor &reference)
    {
        SCOPED_TRACE(name);
        const QRect slider = at(child(name));
        const QImage image = grab();
        const int y = slider.center().y();
        auto channel = [](const QColor &c, int index) {
            return index == 0 ? c.red() : index == 1 ? c.green() : c.blue();
        };
        for (int x : {slider.left() + 2, slider.center().x(), slider.right() - 2}) {
            const QColor pixel = image.pixelColor(x, y);
            for (int index = 0; index < 3; ++index) {
                if (index != varying) {
                    EXPECT_EQ(channel(pixel, index), channel(reference, index))
                        << "at " << x << "; grab kept as " << Grabs::keep(image, name).toStdString();
                }
            }
        }
        const int first = channel(image.pixelColor(slider.left() + 2, y), varying);
        const int middle = channel(image.pixelColor(slider.center().x(), y), varying);
        const int last = channel(image.pixelColor(slider.right() - 2, y), varying);
        EXPECT_NEAR(first, from, 6);
        EXPECT_NEAR(last, to, 6);
        EXPECT_NEAR(middle, (from + to) / 2, 6);
    }

    ColourPickerWidget picker;
};

TEST_F(ColourPickerLayout, WheelViewPlacesTheWheelBesideTheBoxesAndDrawsItExactly)
{
    open(rgb8(255, 128, 0));
    ASSERT_EQ(picker.view(), ColourPickerWidget::View::ColourWheel);
    auto *wheel = child<HSPicker>("hsPicker");
    auto *vertical = child<ColourSlider>("intensityVerticalSlider");
    for (const char *name : rowSliders)
        EXPECT_FALSE(child(name)->isVisible()) << name;
    EXPECT_TRUE(wheel->isVisible());
    EXPECT_TRUE(vertical->isVisible());

    auto *grid = qobject_cast<QGridLayout *>(wheel->parentWidget()->layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = -1, rows = 0, columns = 0;
    grid->getItemPosition(grid->indexOf(wheel), &row, &column, &rows, &columns);
    EXPECT_EQ(QRect(column, row, columns, rows), QRect(4, 0, 1, 7));
    grid->getItemPosition(grid->indexOf(vertical), &row, &column, &rows, &columns);
    EXPECT_EQ(QRect(column, row, columns, rows), QRect(5, 0, 1, 7));
    EXPECT_EQ(grid->contentsMargins(), QMargins());

    expectRows(false);
    const QRect wheelRect = at(wheel);
    const QRect verticalRect = at(vertical);
    EXPECT_GT(wheelRect.left(), at(child(rowHexBoxes[0])).right());
    EXPECT_GT(verticalRect.left(), wheelRect.right());
    EXPECT_GT(at(child("pickerButton")).left(), verticalRect.right());
    expectButtonColumn(QColor(255, 128, 0));

    // The wheel's pixels, away from the marker (orange sits near the top, right of it).
    const QImage image = grab();
    const int side = wheel->wheel().width();
    ASSERT_EQ(side, std::min(wheel->width(), wheel->height()) & ~1);
    const QImage expected = HSPicker::wheelImage(side);
    const QPoint origin = wheelRect.topLeft() + QPoint((wheel->width() - side) / 2, (wheel->height() - side) / 2);
    for (const QPoint &p : {QPoint(side / 2, side - 2), QPoint(1, side / 2), QPoint(side / 4, side * 3 / 4),
                            QPoint(side / 2 - 1, side / 2 + 2), QPoint(side * 3 / 4, side * 3 / 4)}) {
        EXPECT_TRUE(Grabs::pixelIs(image, origin + p, expected.pixelColor(p), QStringLiteral("colour_picker_wheel")))
            << p.x() << "," << p.y();
    }

    // The vertical intensity slider: orange's hue at full saturation, black at the foot to full
    // brightness at the top; blue stays 0 all the way.
    const int x = verticalRect.center().x();
    const int margin = int(dpiScaled(4)) + 1; // clear of the level marks
    const int top = image.pixelColor(x, verticalRect.top() + margin).red();
    const int middle = image.pixelColor(x, verticalRect.center().y()).red();
    const int bottom = image.pixelColor(x, verticalRect.bottom() - margin).red();
    for (int y : {verticalRect.top() + margin, verticalRect.center().y(), verticalRect.bottom() - margin})
        EXPECT_EQ(image.pixelColor(x, y).blue(), 0) << y;
    EXPECT_GT(top, 225);
    EXPECT_LT(bottom, 30);
    EXPECT_TRUE(bottom < middle && middle < top);

    // The swatch follows an edit in a box.
    child<DecimalBox>("redSpinBox")->setValue(0.0);
    expectButtonColumn(QColor(0, 128, 0));
}

TEST_F(ColourPickerLayout, RgbSlidersShowGradientsFromThePickedColour)
{
    open(rgb8(10, 20, 30));
    child<QAction>("rgbAction")->activate(QAction::Trigger);
    ASSERT_EQ(picker.view(), ColourPickerWidget::View::Sliders);
    EXPECT_FALSE(child("hsPicker")->isVisible());
    EXPECT_FALSE(child("intensityVerticalSlider")->isVisible());
    QStringList texts;
    for (QLabel *label : labels())
        texts << label->text();
    EXPECT_EQ(texts, QStringList({"R", "G", "B", "H", "S", "I"}));
    expectRows(true);
    expectButtonColumn(QColor(10, 20, 30));
    const QColor reference(10, 20, 30);
    expectGradient("redSlider", 0, 0, 255, reference);
    expectGradient("greenSlider", 1, 0, 255, reference);
    expectGradient("blueSlider", 2, 0, 255, reference);
}

TEST_F(ColourPickerLayout, CmySlidersRunFromFullToNone)
{
    open(rgb8(10, 20, 30));
    child<QAction>("cmyAction")->activate(QAction::Trigger);
    ASSERT_EQ(picker.colourModel(), ColourPickerWidget::ColourModel::Cmy);
    QStringList texts;
    for (QLabel *label : labels())
        texts << label->text();
    EXPECT_EQ(texts.mid(0, 3), QStringList({"C", "M", "Y"}));
    expectRows(true);
    const QColor reference(10, 20, 30);
    expectGradient("redSlider", 0, 255, 0, reference);
    expectGradient("greenSlider", 1, 255, 0, reference);
    expectGradient("blueSlider", 2, 255, 0, reference);
    // Cyan of 10/255 red is 245 in the box that shows the top row.
    EXPECT_EQ(child<DecimalBox>("redSpinBox")->value(), 245.0);
}

// The mode actions carry the project's pictures, with the double-size drawing on a dense screen;
// the buttons carry the actions.
TEST_F(ColourPickerLayout, ModeButtonsCarryTheirPictures)
{
    const bool dense = dpiScaled(1) > 1.5;
    for (const char *name : {"hsAction", "rgbAction", "cmyAction"}) {
        SCOPED_TRACE(name);
        const QIcon icon = child<QAction>(name)->icon();
        ASSERT_FALSE(icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        EXPECT_TRUE(sizes.contains(QSize(24, 24)));
        EXPECT_EQ(sizes.contains(QSize(48, 48)), dense);
    }
    auto *pickerButton = child<QToolButton>("pickerButton");
    auto *slidersButton = child<QToolButton>("slidersButton");
    EXPECT_EQ(pickerButton->defaultAction(), child<QAction>("hsAction"));
    EXPECT_EQ(slidersButton->defaultAction(), child<QAction>("rgbAction"));
    EXPECT_EQ(slidersButton->popupMode(), QToolButton::MenuButtonPopup);
    ASSERT_NE(slidersButton->menu(), nullptr);
    EXPECT_EQ(slidersButton->menu()->actions(),
              QList<QAction *>({child<QAction>("rgbAction"), child<QAction>("cmyAction")}));
    EXPECT_EQ(child<QAction>("cmyAction")->data().value<ColourPickerWidget::Mode>(), ColourPickerWidget::Mode::Cmy);

    open(rgb8(0, 0, 0));
    // The drawn picture on the button: the wheel's white centre.
    const QImage image = Grabs::image(pickerButton->grab());
    EXPECT_TRUE(Grabs::pixelIs(image, QRect(QPoint(0, 0), pickerButton->size()).center(), QColor(255, 255, 255),
                               QStringLiteral("colour_picker_hs_button")));
}

TEST_F(ColourPickerLayout, ALanguageChangeSetsTheTextsAgainWithoutSignals)
{
    child<QAction>("cmyAction")->activate(QAction::Trigger);
    for (QLabel *label : picker.findChildren<QLabel *>())
        label->setText(QStringLiteral("?"));
    child<QAction>("hsAction")->setText(QString());
    QSignalSpy views(&picker, &ColourPickerWidget::viewChanged);
    QSignalSpy models(&picker, &ColourPickerWidget::colourModelChanged);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(&picker, &change);
    QStringList texts;
    for (QLabel *label : labels())
        texts << label->text();
    EXPECT_EQ(texts, QStringList({"C", "M", "Y", "H", "S", "I"}));
    EXPECT_EQ(child<QAction>("hsAction")->text(), QStringLiteral("HSI"));
    EXPECT_EQ(picker.windowTitle(), QStringLiteral("Colour Picker"));
    EXPECT_EQ(views.count() + models.count(), 0);
}

} // namespace colour_picker_layout_test
