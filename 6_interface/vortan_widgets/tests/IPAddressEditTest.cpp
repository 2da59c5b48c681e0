// The IPv4 address editor driven by keys, clicks, the clipboard and drops on a shown window: one
// table of (address, options, octet moves, cursor, keys) -> (text, address, current octet,
// addressEdited count); the blank-when-zero, multicast and fixed-octet options; paste; the
// context menu and drops that cannot change the text past the octet rules; the octet arithmetic
// of the text on its own, with its fatal index check; grabs of the editor.
#include "vortan_widgets/input/IPAddressEdit.h"
#include "vortan_widgets/input/IPAddressText.h"

#include "testing/Grabs.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace ip_address_edit_test {

// Packs the octets with a in the top byte, so ip(192, 168, 1, 10) is 0xC0A8010A. The parts are not
// masked: one above 255 would spill into the octet to its left. They are unsigned because shifting
// an int of 128 or more left by 24 would overflow.
quint32 ip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    return quint32(a << 24 | b << 16 | c << 8 | d);
}

// Googletest builds a new fixture object for each test, so options, address and current octet do
// not carry over between tests. Within one test they do, and the table loops below reset them by
// hand.
class IPAddressEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(240, 60);
        edit = new IPAddressEdit(&window);
        edit->setObjectName(QStringLiteral("ipAddressEdit"));
        edit->setGeometry(10, 10, 200, 30);
        // A second widget that can take focus, so that a test can make the editor lose it.
        other = new QLineEdit(&window);
        other->setObjectName(QStringLiteral("otherEdit"));
        other->setGeometry(10, 40, 100, 20);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only while its window is active. A failure here skips the
        // test body, where hasFocus() and the key events would otherwise mislead.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The ASSERT leaves this helper only. The calling test runs on, already marked as failed.
    void focusEditor()
    {
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }
    void focusElsewhere()
    {
        other->setFocus(Qt::OtherFocusReason);
        ASSERT_FALSE(edit->hasFocus());
    }
    // "<" Left, ">" Right, "b" Backspace, "r" Return; any other character is typed as itself.
    void keys(const char *sequence)
    {
        // Plays the string one character at a time, in order. The four letters and signs with a
        // meaning of their own cannot be typed as text here, so "b5" is Backspace and then the
        // digit 5.
        for (const char *c = sequence; *c; ++c) {
            switch (*c) {
            case '<':
                QTest::keyClick(edit, Qt::Key_Left);
                break;
            case '>':
                QTest::keyClick(edit, Qt::Key_Right);
                break;
            case 'b':
                QTest::keyClick(edit, Qt::Key_Backspace);
                break;
            case 'r':
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            default:
                QTest::keyClick(edit, *c);
            }
        }
    }

    // Owns edit and other through Qt's parent link, so the fixture has no deletes of its own.
    QWidget window;
    IPAddressEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(IPAddressEditTest, KeysEditOctetByOctet)
{
    // One row of the table: a starting state, the keys played on it and the state expected after
    // them.
    struct Case
    {
        const char *name;
        quint32 address;
        // The two editor options as a bit mask. 0 turns both off.
        int options;
        const char *moves; // keys before the cursor is placed, counted as no edit
        int cursor; // -1: the selection the moves left
        const char *keys;
        const char *text;
        quint32 result;
        // The octet expected to be current after the keys, 0 to 3 from the left.
        int current;
        // How many addressEdited signals the keys give, which can be fewer than the number of
        // keys.
        int edits;
    };
    const int fixed = IPAddressEdit::LastTwoOctetsFixed;
    const int multicast = IPAddressEdit::MulticastRange;
    const Case cases[] = {
        {"a digit replaces the selected octet", ip(192, 168, 1, 10), 0, ">>", -1, "2", "192.168.2.10",
         ip(192, 168, 2, 10), 2, 1},
        {"digits grow the octet, then move on", ip(192, 168, 1, 10), 0, ">>", -1, "2555", "192.168.255.5",
         ip(192, 168, 255, 5), 3, 4},
        {"a digit after 255 in the last octet is dropped", ip(1, 2, 3, 255), 0, ">>>", 9, "7", "1.2.3.255",
         ip(1, 2, 3, 255), 3, 0},
        {"309 is too large: the 9 goes to the next octet", ip(10, 30, 0, 1), 0, ">", 5, "9", "10.30.9.1",
         ip(10, 30, 9, 1), 2, 1},
        {"a digit after a 0 goes to the next octet", 0, 0, "", 1, "5", "0.5.0.0", ip(0, 5, 0, 0), 1, 1},
        {"a fourth digit goes to the next octet", ip(100, 0, 0, 0), 0, "", 3, "1", "100.1.0.0", ip(100, 1, 0, 0), 1, 1},
        {"a digit before 15 that would read 915 goes to the next octet", ip(15, 0, 0, 1), 0, "", 0, "9", "15.9.0.1",
         ip(15, 9, 0, 1), 1, 1},
        {"a digit inside 15 that reads 195 stays", ip(15, 0, 0, 1), 0, "", 1, "9", "195.0.0.1", ip(195, 0, 0, 1), 0, 1},
        {"a full stop inside an octet does nothing", ip(192, 168, 1, 10), 0, "", 1, ".", "192.168.1.10",
         ip(192, 168, 1, 10), 0, 0},
        {"a full stop at an octet's end selects the next", ip(192, 168, 1, 10), 0, "", 3, ".7", "192.7.1.10",
         ip(192, 7, 1, 10), 1, 1},
        {"the arrows move between octets and stop at the ends", ip(1, 2, 3, 4), 0, "<<>>>>>", -1, "9", "1.2.3.9",
         ip(1, 2, 3, 9), 3, 1},
        {"Backspace over a selected 0 steps back and zeroes the octet", ip(10, 1, 5, 0), 0, ">>>", -1, "b", "10.1.0.0",
         ip(10, 1, 0, 0), 2, 1},
        {"Backspace over a selected 0 onto a 0 emits nothing", ip(10, 1, 0, 0), 0, ">>>", -1, "b", "10.1.0.0",
         ip(10, 1, 0, 0), 2, 0},
        {"Backspace over a selected 0 in octet 0 does nothing", ip(0, 1, 2, 3), 0, "", -1, "b", "0.1.2.3",
         ip(0, 1, 2, 3), 0, 0},
        {"Backspace that empties an octet puts 0 back, selected", ip(10, 7, 1, 1), 0, ">", -1, "b5", "10.5.1.1",
         ip(10, 5, 1, 1), 1, 2},
        {"Backspace removes one digit", ip(10, 123, 1, 1), 0, ">", 6, "b", "10.12.1.1", ip(10, 12, 1, 1), 1, 1},
        {"Backspace just after a full stop does nothing", ip(10, 123, 1, 1), 0, ">", 3, "b", "10.123.1.1",
         ip(10, 123, 1, 1), 1, 0},
        {"Backspace at the start does nothing", ip(10, 123, 1, 1), 0, "", 0, "b", "10.123.1.1", ip(10, 123, 1, 1), 0,
         0},
        {"other keys do nothing", ip(1, 2, 3, 4), 0, "", -1, "a-/ r", "1.2.3.4", ip(1, 2, 3, 4), 0, 0},
        {"fixed octets: the right arrow stops at octet 1", ip(10, 1, 2, 3), fixed, ">>>", -1, "9", "10.9.255.255",
         ip(10, 9, 255, 255), 1, 1},
        {"multicast: emptying octet 0 puts 224 back", ip(230, 0, 0, 1), multicast, "", -1, "b", "224.0.0.1",
         ip(224, 0, 0, 1), 0, 1},
        {"multicast: leaving octet 0 outside the range clamps it", ip(230, 0, 0, 1), multicast, "", -1, "9>",
         "224.0.0.1", ip(224, 0, 0, 1), 1, 1},
        {"multicast: Backspace over a 0 into octet 0 gives 224", ip(230, 0, 0, 1), multicast, ">", -1, "b", "224.0.0.1",
         ip(224, 0, 0, 1), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The editor loses focus before each row so that focusEditor() is a real focus-in. Rows
        // without moves count on octet 0 being current and selected after it.
        focusElsewhere();
        // Both options are written on every row, on or off, so that none is left from the row
        // before. They come before setAddress(), which applies the options in force: with the
        // fixed octets still on, the next address would lose its last two octets.
        edit->setOption(IPAddressEdit::MulticastRange, c.options & multicast);
        edit->setOption(IPAddressEdit::LastTwoOctetsFixed, c.options & fixed);
        edit->setAddress(c.address);
        focusEditor();
        // Created after the setters, so the count covers keys alone.
        QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
        keys(c.moves);
        // Moves must edit nothing, or the count at the end of the row would mix them with the
        // keys. A failure here ends the whole test, not just the row.
        ASSERT_EQ(edited.count(), 0);
        // Placing the cursor drops the selection, so the next digit is inserted into the octet
        // instead of replacing it. Rows with -1 test the replacing case.
        if (c.cursor >= 0)
            edit->setCursorPosition(c.cursor);
        keys(c.keys);
        EXPECT_EQ(edit->text(), QLatin1String(c.text));
        EXPECT_EQ(edit->address(), c.result);
        EXPECT_EQ(edit->currentOctet(), c.current);
        EXPECT_EQ(edited.count(), c.edits);
    }
}

// Sends Key_Enter, the keypad's key, while the table above sends Key_Return. The address has not
// changed, so addressEdited stays silent and the two QLineEdit signals come once each.
TEST_F(IPAddressEditTest, ReturnEmitsTheLineEditSignalsOnly)
{
    edit->setAddress(ip(1, 2, 3, 4));
    focusEditor();
    QSignalSpy returned(edit, &QLineEdit::returnPressed);
    QSignalSpy finished(edit, &QLineEdit::editingFinished);
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    QTest::keyClick(edit, Qt::Key_Enter);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(IPAddressEditTest, AClickSelectsTheWholeOctet)
{
    edit->setAddress(ip(192, 168, 1, 10));
    focusEditor();
    // Within "168": the cursor lands inside it, the release selects all of it.
    QPoint inside;
    for (int x = 0; x < edit->width() && inside.isNull(); ++x) {
        if (edit->cursorPositionAt(QPoint(x, edit->height() / 2)) == 5)
            inside = QPoint(x, edit->height() / 2);
    }
    ASSERT_FALSE(inside.isNull());
    QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(edit->currentOctet(), 1);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("168"));
    // The digit replaces all three digits because the click selected them. With a bare cursor at 5
    // it would have been judged as part of 168.
    QTest::keyClick(edit, '7');
    EXPECT_EQ(edit->address(), ip(192, 7, 1, 10));
}

TEST_F(IPAddressEditTest, BlankWhenZeroShowsAnEmptyFieldWithoutFocus)
{
    // Without BlankWhenZero, a new editor writes its zero address out.
    IPAddressEdit fresh(&window);
    EXPECT_EQ(fresh.text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(fresh.address(), 0u);

    focusElsewhere();
    // Set while the editor has no focus, since a focused editor shows the zeros so that they can
    // be edited.
    edit->setOption(IPAddressEdit::BlankWhenZero, true);
    EXPECT_EQ(edit->text(), QString());
    // Watches both directions: the zeros appearing on focus-in and vanishing on focus-out. A
    // listener to textChanged must not take either for a change of address.
    QSignalSpy changed(edit, &QLineEdit::textChanged);
    focusEditor();
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    EXPECT_EQ(edit->selectionStart(), 0);
    focusElsewhere();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(changed.count(), 0) << "the blank field is shown with the editor's signals blocked";
    // An address other than 0 stays shown.
    focusEditor();
    QTest::keyClick(edit, '8');
    focusElsewhere();
    EXPECT_EQ(edit->text(), QStringLiteral("8.0.0.0"));
    // Turned off first, so that the zero address set next is written out in full.
    edit->setOption(IPAddressEdit::BlankWhenZero, false);
    edit->setAddress(0);
    EXPECT_EQ(edit->text(), QStringLiteral("0.0.0.0"));
}

TEST_F(IPAddressEditTest, OptionsClampTheOctets)
{
    // Octet 0 may be 224 to 239 here. A value outside becomes 224 from either side: 10 gives 224,
    // and 240 gives 224 too, not the nearer 239. The other octets are kept.
    edit->setOption(IPAddressEdit::MulticastRange, true);
    edit->setAddress(ip(10, 0, 0, 1));
    EXPECT_EQ(edit->text(), QStringLiteral("224.0.0.1"));
    EXPECT_EQ(edit->address(), ip(224, 0, 0, 1));
    edit->setAddress(ip(239, 1, 2, 3));
    EXPECT_EQ(edit->address(), ip(239, 1, 2, 3));
    edit->setAddress(ip(240, 1, 2, 3));
    EXPECT_EQ(edit->address(), ip(224, 1, 2, 3));
    // Must go off before the next address, whose 10 would otherwise be clamped.
    edit->setOption(IPAddressEdit::MulticastRange, false);

    edit->setAddress(ip(10, 1, 2, 3));
    focusEditor();
    // Makes octet 3 current, one that the fixed-octet option then takes away. The editor has to
    // fall back to octet 0 and select it.
    keys(">>>");
    ASSERT_EQ(edit->currentOctet(), 3);
    // Setting the option rewrites the address, but that is the owner's doing and not an edit by
    // the user, so the count stays 0.
    QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
    edit->setOption(IPAddressEdit::LastTwoOctetsFixed, true);
    EXPECT_EQ(edit->text(), QStringLiteral("10.1.255.255"));
    EXPECT_EQ(edit->address(), ip(10, 1, 255, 255));
    EXPECT_EQ(edit->currentOctet(), 0);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("10"));
    EXPECT_EQ(edited.count(), 0);

    // Both at once on a blank field: the clamped address is shown whole.
    IPAddressEdit blank(&window);
    blank.setOption(IPAddressEdit::BlankWhenZero, true);
    blank.setOption(IPAddressEdit::LastTwoOctetsFixed, true);
    EXPECT_EQ(blank.text(), QStringLiteral("0.0.255.255"));
    EXPECT_EQ(blank.address(), ip(0, 0, 255, 255));
}

TEST_F(IPAddressEditTest, PasteTakesAWholeAddressOnly)
{
    struct Case
    {
        const char *clipboard;
        bool taken;
        const char *text;
        quint32 address;
    };
    // Leading zeros are accepted and stay in the text, while the octets are read as decimal: 010
    // is 10, not the octal 8. Surrounding white space, a missing or extra octet, more than three
    // digits and a value above 255 each refuse the whole text.
    const Case cases[] = {
        {"10.0.0.1", true, "10.0.0.1", ip(10, 0, 0, 1)},
        {"010.000.0.255", true, "010.000.0.255", ip(10, 0, 0, 255)},
        {" 10.0.0.1", false, "", 0},
        {"10.0.0.1 ", false, "", 0},
        {"10.0.0.1\n", false, "", 0},
        {"10.0.0.256", false, "", 0},
        {"10.0.0", false, "", 0},
        {"10.0.0.1.5", false, "", 0},
        {"1000.0.0.1", false, "", 0},
        {"a.b.c.d", false, "", 0},
        {"", false, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.clipboard);
        edit->setAddress(ip(1, 2, 3, 4));
        focusEditor();
        // Leaves octet 0, so that the current octet tells the two outcomes apart: a taken paste
        // returns to 0, a refused one stays at 2.
        keys(">>");
        QSignalSpy edited(edit, &IPAddressEdit::addressEdited);
        QApplication::clipboard()->setText(QLatin1String(c.clipboard));
        edit->paste();
        // Holds for taken pastes as well, so a listener to addressEdited does not hear of an
        // address that was pasted.
        EXPECT_EQ(edited.count(), 0);
        if (c.taken) {
            EXPECT_EQ(edit->text(), QLatin1String(c.text));
            EXPECT_EQ(edit->address(), c.address);
            EXPECT_EQ(edit->currentOctet(), 0);
            EXPECT_EQ(edit->selectionStart(), 0);
        } else {
            EXPECT_EQ(edit->text(), QStringLiteral("1.2.3.4"));
            EXPECT_EQ(edit->address(), ip(1, 2, 3, 4));
            EXPECT_EQ(edit->currentOctet(), 2);
        }
    }
}

TEST_F(IPAddressEditTest, TheContextMenuOffersCopyAndPasteThroughTheAddressRules)
{
    edit->setAddress(ip(1, 2, 3, 4));
    focusEditor();
    QApplication::clipboard()->setText(QStringLiteral("1.2"));
    // The caller owns the menu that createContextMenu() returns.
    std::unique_ptr<QMenu> menu(edit->createContextMenu());
    QStringList names;
    for (QAction *action : menu->actions())
        names << action->objectName();
    // The list is compared whole and in order, so an added action such as Cut, which could break
    // the octets, fails here.
    EXPECT_EQ(names, (QStringList{QStringLiteral("copyAction"), QStringLiteral("pasteAction")}));
    QAction *pasteAction = menu->findChild<QAction *>(QStringLiteral("pasteAction"));
    ASSERT_NE(pasteAction, nullptr);
    pasteAction->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("1.2.3.4")) << "a partial address is not pasted";
    QApplication::clipboard()->setText(QStringLiteral("172.16.0.9"));
    // The same menu takes the new clipboard text, so the clipboard is read when the action is
    // triggered and not when the menu is built.
    pasteAction->trigger();
    EXPECT_EQ(edit->address(), ip(172, 16, 0, 9));

    // The menu the user opens is that one.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    // sendEvent() returns only after the handler has, so the menu has to be open without a nested
    // event loop. A blocking exec() would hang the test at this line.
    QCoreApplication::sendEvent(edit, &event);
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    QStringList shown;
    for (QAction *action : popup->actions())
        shown << action->objectName();
    EXPECT_EQ(shown, names);
    // Closed here so that no popup is left open when the fixture goes away.
    popup->close();
}

TEST_F(IPAddressEditTest, DropsAndMiddleClicksLeaveTheTextAlone)
{
    edit->setAddress(ip(1, 2, 3, 4));
    EXPECT_FALSE(edit->acceptDrops());
    // Has to outlive both events below, which keep only a pointer to it. The text 999 fits no
    // octet and is no whole address, so if it were inserted the text would show it.
    QMimeData data;
    data.setText(QStringLiteral("999"));
    QDragEnterEvent enter(QPoint(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &drop);
    EXPECT_EQ(edit->text(), QStringLiteral("1.2.3.4"));
    EXPECT_EQ(edit->address(), ip(1, 2, 3, 4));

    // The selection clipboard is what a middle click pastes on X11. Where the platform has none,
    // this call does nothing and the click has nothing to paste.
    QApplication::clipboard()->setText(QStringLiteral("77"), QClipboard::Selection);
    focusEditor();
    QTest::mouseClick(edit, Qt::MiddleButton, Qt::NoModifier, QPoint(5, edit->height() / 2));
    EXPECT_EQ(edit->text(), QStringLiteral("1.2.3.4"));
}

TEST_F(IPAddressEditTest, Grab)
{
    // Both grabs show this one address, so the digits cannot be what makes them differ.
    edit->setAddress(ip(192, 168, 1, 10));
    const QImage plain = Grabs::image(edit->grab());
    EXPECT_FALSE(plain.isNull());
    focusEditor();
    keys(">>");
    const QImage selected = Grabs::image(edit->grab());
    // The selected octet is painted with the highlight: the two grabs differ.
    EXPECT_NE(plain, selected);
    Grabs::keep(selected, QStringLiteral("ip-address-edit-selected"));
}

TEST(IPAddressText, OctetSpansAndCursorOctets)
{
    // A span is the start and the position just past the last digit. The dots are at 3, 7 and 9
    // and the length is 12, so octet 1 runs from 4, after the first dot, to 7, the second dot.
    const QString text = QStringLiteral("192.168.1.10");
    const int starts[] = {0, 4, 8, 10};
    const int ends[] = {3, 7, 9, 12};
    for (int i = 0; i < 4; ++i) {
        const IPAddressText::OctetSpan span = IPAddressText::octetSpan(text, i);
        EXPECT_EQ(span.start, starts[i]) << i;
        EXPECT_EQ(span.end, ends[i]) << i;
    }
    // A text with fewer dots: the missing octets are empty at the end.
    const IPAddressText::OctetSpan missing = IPAddressText::octetSpan(QStringLiteral("1.2"), 3);
    EXPECT_EQ(missing.start, 3);
    EXPECT_EQ(missing.end, 3);
    const IPAddressText::OctetSpan empty = IPAddressText::octetSpan(QString(), 0);
    EXPECT_EQ(empty.start, 0);
    EXPECT_EQ(empty.end, 0);

    struct Cursor
    {
        int position;
        // The highest octet that may be returned: 3 normally, 1 when the last two octets are
        // fixed.
        int last;
        int octet;
    };
    // A position just before a dot belongs to the octet on its left and one just after it to the
    // octet on its right: 3 gives octet 0 and 4 gives octet 1. Position 12 lies in octet 3 but is
    // capped to 1 when last is 1, and 99, beyond the text, gives octet 3.
    for (const Cursor &c : {Cursor{0, 3, 0}, Cursor{3, 3, 0}, Cursor{4, 3, 1}, Cursor{9, 3, 2}, Cursor{12, 3, 3},
                            Cursor{12, 1, 1}, Cursor{99, 3, 3}})
        EXPECT_EQ(IPAddressText::octetAtPosition(text, c.position, c.last), c.octet) << c.position;
}

// Googletest runs suites whose names end in DeathTest before the others, because each such check
// starts a child process.
TEST(IPAddressTextDeathTest, AnOctetIndexOfFourIsFatal)
{
    // The pattern is matched against what the child writes to stderr. It leaves the line number
    // open but fixes the asserted expression and the start of the file path, so renaming the
    // parameter or moving the source file means changing it here.
    EXPECT_DEATH(IPAddressText::octetSpan(QStringLiteral("1.2.3.4"), 4),
                 "Error Assert: 'index < 4' is FALSE at line [0-9]+ in file src/vortan_widgets/input/ip_address_edit");
}

} // namespace ip_address_edit_test
