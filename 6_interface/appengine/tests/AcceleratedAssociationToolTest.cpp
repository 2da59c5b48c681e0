/*
 * Tests the entry of a string's code digit by digit, first on the tool and then through its
 * widget. The fixture sets up a small wall, connects to the tool's signals and logs them as
 * letters in one string, so that a test can check values, states and signal order together. The
 * later tests send simulated key and mouse events and read the result back from the tool or from
 * rendered pixels.
 */
#include "appengine/tools/AcceleratedAssociationTool.h"

#include "appengine/tests/WallTesting.h"

#include <QApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace wall_test {
namespace {

using Tool = AcceleratedAssociationTool;

// GoogleTest builds a new fixture for each test, so no typed digits carry over from one to
// another.
class AcceleratedAssociationToolTest : public ::testing::Test
{
protected:
    AcceleratedAssociationToolTest()
    {
        // Twelve single-card strings on one output: string i has code i.
        for (quint32 id = 1; id <= 12; ++id)
            project.add({{id, node(id), panelKey, link(100 * id), link(100 * id + 1), {0, 0}}});
        project.topology.getStringCodes(true);
        // Codes of four digits to begin with; growing counts the padding as typed zeros.
        tool.setCodeLength(4);
        // The length was 2 for twelve strings, so growing to 4 adds two padding zeros, which count
        // as digits while the state stays Empty.
        EXPECT_EQ(tool.digitCount(), 2);
        EXPECT_EQ(tool.state(), Tool::Empty);
        // Clears those two digits, and the next line drops the signals recorded during set-up, so
        // tests start from zero digits and an empty log.
        tool.reset();
        events.clear();
    }

    // The signals since the last call, in order: c code, l length, s state, "sel:<id>".
    std::string take()
    {
        std::string text = events;
        events.clear();
        return text;
    }
    void type(const char *digits)
    {
        for (const char *digit = digits; *digit; ++digit)
            tool.appendDigit(*digit - '0');
    }

    WallProject project;
    Tool tool{project.topology};
    std::string events;
    QMetaObject::Connection connections[4] = {
        QObject::connect(&tool, &Tool::codeChanged, [this] { events += "c"; }),
        QObject::connect(&tool, &Tool::codeLengthChanged, [this] { events += "l"; }),
        QObject::connect(&tool, &Tool::stateChanged, [this] { events += "s"; }),
        QObject::connect(&tool, &Tool::stringSelected,
                         [this](Archive::ObjectId id) { events += "sel:" + std::to_string(id); }),
    };
};

TEST_F(AcceleratedAssociationToolTest, TypingTable)
{
    struct Row
    {
        const char *action; // digits, "<" Backspace, "r" reset, "L<n>" code length
        const char *text;
        int digits;
        Tool::State state;
        const char *signalsSent;
    };
    // The rows run in order on one tool, so each starts where the previous one ended. Rules to
    // trace: a digit after Found is ignored, one after NotFound starts a new code (9999, then 7
    // gives 7000), a shorter length clears the entry, and a longer one keeps the value (10 at
    // length 2 becomes 010, and typing 2 makes it 012, string 12).
    const Row rows[] = {
        {"0", "0000", 1, Tool::Partial, "cs"},
        {"1", "0100", 2, Tool::Partial, "c"},
        {"2", "0120", 3, Tool::Partial, "c"},
        {"<", "0100", 2, Tool::Partial, "c"},
        {"<", "0000", 1, Tool::Partial, "c"},
        {"<", "0000", 0, Tool::Empty, "cs"},
        {"<", "0000", 0, Tool::Empty, ""},
        {"r", "0000", 0, Tool::Empty, ""},
        {"0012", "0012", 4, Tool::Found, "cscccsel:12s"},
        {"5", "0012", 4, Tool::Found, ""},
        {"r", "0000", 0, Tool::Empty, "sc"},
        {"9999", "9999", 4, Tool::NotFound, "cscccs"},
        {"7", "7000", 1, Tool::Partial, "scs"},
        {"r", "0000", 0, Tool::Empty, "sc"},
        {"12", "1200", 2, Tool::Partial, "csc"},
        {"L3", "000", 0, Tool::Empty, "slc"},
        {"1", "100", 1, Tool::Partial, "cs"},
        {"L2", "00", 0, Tool::Empty, "slc"},
        {"1", "10", 1, Tool::Partial, "cs"},
        {"L3", "010", 2, Tool::Partial, "l"},
        {"2", "012", 3, Tool::Found, "csel:12s"},
        {"r", "000", 0, Tool::Empty, "sc"},
        {"L5", "00000", 2, Tool::Empty, "l"},
        // 65548 would name string 12 by its low 16 bits.
        {"548", "00548", 5, Tool::NotFound,
         "cscc"
         "s"},
        {"r", "00000", 0, Tool::Empty, "sc"},
        {"65548", "65548", 5, Tool::NotFound,
         "csccc"
         "cs"},
        {"L1", "0", 0, Tool::Empty, "slc"},
        {"5", "5", 1, Tool::Found, "csel:5s"},
    };
    for (const Row &row : rows) {
        const std::string action = row.action;
        if (action == "<")
            tool.removeLastDigit();
        else if (action == "r")
            tool.reset();
        else if (action[0] == 'L')
            tool.setCodeLength(uint(std::stoi(action.substr(1))));
        else
            type(row.action);
        // These checks do not stop the test, so after one failing row later ones may fail as a
        // consequence.
        EXPECT_EQ(tool.codeText().toStdString(), row.text) << action;
        EXPECT_EQ(tool.digitCount(), row.digits) << action;
        EXPECT_EQ(tool.state(), row.state) << action;
        EXPECT_EQ(take(), row.signalsSent) << action;
    }
}

TEST_F(AcceleratedAssociationToolTest, CodeValue)
{
    type("12");
    // Unfilled places count as zeros on the right: 12 at length 4 reads as 1200, and as 1000 once
    // the 2 is removed.
    EXPECT_EQ(tool.code(), 1200u);
    tool.removeLastDigit();
    EXPECT_EQ(tool.code(), 1000u);
    EXPECT_FALSE(tool.reset() && tool.reset());
    EXPECT_EQ(tool.code(), 0u);
    type("0042");
    EXPECT_EQ(tool.code(), 42u);
    // The wall has codes 1 to 12, so 42 names no string.
    EXPECT_EQ(tool.state(), Tool::NotFound);
}

TEST_F(AcceleratedAssociationToolTest, FollowsTheTopologysCodeLength)
{
    // The topology announces a longer code when strings beyond 99 appear.
    type("1");
    take();
    std::vector<PanelSetup> more;
    // Brings the wall to 100 strings, one more than two digits can number from 1.
    for (quint32 id = 13; id <= 100; ++id)
        more.push_back({id, node(id), panelKey, link(100 * id), link(100 * id + 1), {0, 0}});
    project.add(more);
    project.topology.getStringCodes(false);
    EXPECT_EQ(tool.codeLength(), 3u);
    EXPECT_EQ(take(), "slc") << "shorter than 4: cleared";
}

// The widget's pixels of one exact colour.
int countPixels(const QImage &image, QRgb colour)
{
    // The match is exact, so blended edge pixels are not counted; the callers therefore ask for
    // none or for some, not for a number.
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour ? 1 : 0;
    }
    return count;
}

TEST_F(AcceleratedAssociationToolTest, WidgetTakesDigitsAndPaintsTheirState)
{
    QWidget window;
    QWidget *widget = tool.requestWidget(&window);
    ASSERT_NE(widget, nullptr);
    window.resize(400, 200);
    widget->resize(300, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    widget->setFocus();

    const QSize before = widget->minimumSizeHint();
    QTest::keyClick(widget, Qt::Key_9);
    QTest::keyClick(widget, Qt::Key_8);
    EXPECT_EQ(tool.codeText(), QStringLiteral("9800"));
    EXPECT_EQ(widget->minimumSizeHint(), before) << "typing does not recompute the size";
    // Two of four digits are typed, so grey for the remaining places must show and the error
    // colour must not.
    QImage partial = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countPixels(partial, AcceleratedAssociationWidget::RemainingGrey), 0);
    EXPECT_EQ(countPixels(partial, AcceleratedAssociationWidget::ErrorRed), 0);

    QTest::keyClick(widget, Qt::Key_7);
    QTest::keyClick(widget, Qt::Key_6);
    EXPECT_EQ(tool.state(), Tool::NotFound);
    QImage notFound = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(countPixels(notFound, AcceleratedAssociationWidget::ErrorRed), 0);
    EXPECT_EQ(countPixels(notFound, AcceleratedAssociationWidget::RemainingGrey), 0);

    // Backspace on a code that was not found removes one digit, 9876 to 9870, where a digit key
    // would start over.
    QTest::keyClick(widget, Qt::Key_Backspace);
    EXPECT_EQ(tool.codeText(), QStringLiteral("9870"));
    tool.setCodeLength(6);
    EXPECT_GT(widget->minimumSizeHint().width(), before.width()) << "recomputed after the length changed";
}

// As in the window: another control (the canvas) has the focus when the code's tool bar appears,
// and the keys go wherever the focus is.
TEST_F(AcceleratedAssociationToolTest, TheCodeTakesTheFocusWhenItAppearsAndWhenClicked)
{
    QWidget window;
    auto *canvas = new QWidget(&window);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->setGeometry(0, 100, 400, 100);
    QWidget *widget = tool.requestWidget(&window);
    ASSERT_NE(widget, nullptr);
    widget->setGeometry(0, 0, 300, 100);
    // Hidden before the window is shown, so that the later show() is what makes it appear and take
    // the focus.
    widget->hide();
    window.resize(400, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    canvas->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    // The focus widget is looked up at each key, so the keys go where a user's would.
    const auto typeAtFocus = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };

    widget->show();
    typeAtFocus(Qt::Key_1);
    typeAtFocus(Qt::Key_2);
    EXPECT_EQ(tool.codeText(), QStringLiteral("1200")) << "the digits typed after the code appeared";

    QTest::mouseClick(canvas, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), canvas);
    typeAtFocus(Qt::Key_5);
    EXPECT_EQ(tool.codeText(), QStringLiteral("1200")) << "a digit typed on the canvas";
    QTest::mouseClick(widget, Qt::LeftButton);
    // From 1200 with two digits typed, Backspace gives 1000 and 3 then fills the second place:
    // 1300.
    typeAtFocus(Qt::Key_Backspace);
    typeAtFocus(Qt::Key_3);
    EXPECT_EQ(tool.codeText(), QStringLiteral("1300")) << "the keys typed after a click on the code";
}

} // namespace
} // namespace wall_test
