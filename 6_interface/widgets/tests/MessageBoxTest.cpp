// The message box answered from a timer that finds the active modal widget: standard buttons give
// their value, added buttons their index, Escape, a rejection and the auto-close time-out Cancel;
// a box without buttons gets OK. The error table, the file-name clash question, the gathered
// error box and the engine's boxes through the application box.
#include "widgets/dialogs/ErrorBoxMessageHandler.h"
#include "widgets/dialogs/ErrorDialog.h"
#include "widgets/dialogs/FileNameClashDialog.h"
#include "widgets/dialogs/ZentavoMessageBox.h"
#include "widgets/tests/MessageBoxAnswers.h"

#include "appengine/drawing/DrawingUtilities.h"
#include "os/threads/WaitClock.h"
#include "testing/Grabs.h"
#include "testing/LogCapture.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the answer inside the box's event loop.
int answered(ZentavoMessageBox &box, std::function<void(ZentavoMessageBox *)> answer)
{
    // The zero timer fires only once an event loop runs, so it has to be queued before exec(),
    // which does not return until the box closes. The answer therefore runs while the box is open.
    QTimer::singleShot(0, [answer] {
        // The box is looked up as the active modal widget instead of being captured, so the run
        // also proves that exec() made it modal. ASSERT_NE leaves just this lambda, not the test.
        auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        answer(shown);
    });
    return box.exec();
}

// Compares the whole text, including any mnemonic ampersand, and gives the first match or null.
// Callers assert on the result or use it as an expected pointer.
QPushButton *buttonNamed(ZentavoMessageBox *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    return nullptr;
}

} // namespace

// One box is run four times in a row, so each result must come from its own run and not from the
// one before.
TEST(ZentavoMessageBox, AnswersByButtonKind)
{
    ZentavoMessageBox box;
    box.setWindowTitle(QStringLiteral("Delete"));
    box.setText(QStringLiteral("Delete the project?"));
    box.setInformativeText(QStringLiteral("It cannot be restored."));
    // Indexes count the added buttons from 0 in order of adding: Keep answers 0 and Remove 1. Help
    // is a standard button, so it answers with its enum value and not with 2.
    QPushButton *keep = box.addButton(QStringLiteral("Keep"), QDialogButtonBox::RejectRole);
    QPushButton *remove = box.addButton(QStringLiteral("Remove"), QDialogButtonBox::DestructiveRole);
    QPushButton *help = box.addStandardButton(QDialogButtonBox::Help);
    EXPECT_EQ(box.findChild<QLabel *>(QStringLiteral("messageText"))->font().weight(), QFont::Bold);

    EXPECT_EQ(answered(box, [keep](ZentavoMessageBox *) { QTest::mouseClick(keep, Qt::LeftButton); }), 0);
    EXPECT_EQ(box.clickedButton(), keep);
    EXPECT_EQ(answered(box, [remove](ZentavoMessageBox *) { QTest::mouseClick(remove, Qt::LeftButton); }), 1);
    EXPECT_EQ(answered(box, [help](ZentavoMessageBox *) { QTest::mouseClick(help, Qt::LeftButton); }),
              int(QDialogButtonBox::Help));
    // Escape answers Cancel although the box has no Cancel button. Keep has the reject role, yet
    // its index 0 is not the answer. The window is made active first, so that the key press
    // reaches an active box.
    EXPECT_EQ(answered(box,
                       [](ZentavoMessageBox *shown) {
                           shown->activateWindow();
                           ASSERT_TRUE(QTest::qWaitForWindowActive(shown));
                           QTest::keyClick(shown, Qt::Key_Escape);
                       }),
              int(QDialogButtonBox::Cancel));
    // The three clicks before must not show through: the last run ended without a button, so the
    // pointer is null again.
    EXPECT_EQ(box.clickedButton(), nullptr);
    EXPECT_FALSE(box.isVisible());
}

TEST(ZentavoMessageBox, WithoutButtonsOkIsAdded)
{
    ZentavoMessageBox box;
    box.setText(QStringLiteral("Saved"));
    EXPECT_EQ(answered(box,
                       [](ZentavoMessageBox *shown) {
                           // The OK button is looked up inside the running box because the test
                           // added none and so holds no pointer to it.
                           QPushButton *ok = buttonNamed(shown, QStringLiteral("OK"));
                           ASSERT_NE(ok, nullptr);
                           QTest::mouseClick(ok, Qt::LeftButton);
                       }),
              int(QDialogButtonBox::Ok));
}

// The static forms: the question's buttons in the order of their values with the given default,
// else the first accepting one; the button clicked is the answer.
TEST(ZentavoMessageBox, QuestionAndCritical)
{
    // Arms the answer for the next question. It must be called before the static form, which
    // builds its own box and blocks until that box closes. The captured pointers are string
    // literals, so they are still valid when the timer fires.
    const auto answer = [](const char *clicked, const char *expectedDefault) {
        QTimer::singleShot(0, [clicked, expectedDefault] {
            auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->windowTitle(), QStringLiteral("Crash report is not saved"));
            QStringList texts;
            for (QPushButton *button : shown->findChildren<QPushButton *>()) {
                // Qt may put a mnemonic ampersand into the text of a standard button, depending on
                // the platform, so it is removed before comparing.
                texts << button->text().remove(QLatin1Char('&'));
                if (button->isDefault()) {
                    EXPECT_EQ(button->text().remove(QLatin1Char('&')), QLatin1String(expectedDefault));
                }
            }
            EXPECT_TRUE(texts.contains(QStringLiteral("Yes")) && texts.contains(QStringLiteral("No")));
            // The return after the click ends the lambda, so the failure below is reached only
            // when no button has the wanted text.
            for (QPushButton *button : shown->findChildren<QPushButton *>())
                if (button->text().remove(QLatin1Char('&')) == QLatin1String(clicked))
                    return QTest::mouseClick(button, Qt::LeftButton);
            ADD_FAILURE() << "no button " << clicked;
        });
    };
    // NoButton requests no default, so Yes, the first accepting button, becomes it. Clicking No
    // shows that the answer follows the click and not the default.
    answer("No", "Yes");
    EXPECT_EQ(ZentavoMessageBox::question(nullptr, QStringLiteral("Crash report is not saved"), QStringLiteral("Save?"),
                                          QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::NoButton),
              QDialogButtonBox::No);
    // The reverse case: No is requested as default and Yes is clicked.
    answer("Yes", "No");
    EXPECT_EQ(ZentavoMessageBox::question(nullptr, QStringLiteral("Crash report is not saved"), QStringLiteral("Save?"),
                                          QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No),
              QDialogButtonBox::Yes);

    QTimer::singleShot(0, [] {
        auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->windowTitle(), QStringLiteral("Error"));
        // value(0) gives null for an empty list, where indexing would be out of range, so a box
        // without buttons ends in the assertion below.
        QPushButton *ok = shown->findChildren<QPushButton *>().value(0);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    ZentavoMessageBox::critical(nullptr, QStringLiteral("Error"),
                                QStringLiteral("There was a problem saving the crash report."));
}

namespace {

// Gives the first button marked as default, or null when none is, which lets a test tell "no
// default" from a wrong one.
QPushButton *messageDefaultButton(ZentavoMessageBox *box)
{
    for (QPushButton *button : box->findChildren<QPushButton *>())
        if (button->isDefault())
            return button;
    return nullptr;
}

// The texts come in the order findChildren gives, which need not be the order on screen. Callers
// compare a single text, the count, or membership.
QStringList messageButtonTexts(QWidget *box)
{
    QStringList texts;
    for (QPushButton *button : box->findChildren<QPushButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    return texts;
}

} // namespace

// How each way of ending exec answers, and which button clickedButton() names afterwards.
TEST(ZentavoMessageBox, ExecResultTable)
{
    struct Row
    {
        const char *name;
        // Adds the buttons; returns the button the answer clicks (null when none).
        std::function<QPushButton *(ZentavoMessageBox &)> build;
        std::function<void(ZentavoMessageBox *, QPushButton *)> answer;
        // The index of an added button or the value of a standard one: 0x400 is Ok, 0x10000 No and
        // 0x400000 Cancel. An index such as 0 cannot be mistaken for one of these.
        int result;
        bool clicked; // clickedButton() is the button the answer clicked (the OK added on show)
    };
    const auto click = [](ZentavoMessageBox *, QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); };
    // Makes an answer that sends the key to the box itself and ignores the target button, so the
    // box has to find the button the key stands for.
    const auto key = [](Qt::Key k) {
        return [k](ZentavoMessageBox *shown, QPushButton *) { QTest::keyClick(shown, k); };
    };
    const Row rows[] = {
        {"no buttons: the OK added on show", [](ZentavoMessageBox &) { return nullptr; },
         [](ZentavoMessageBox *shown, QPushButton *) {
             QTest::mouseClick(buttonNamed(shown, QStringLiteral("OK")), Qt::LeftButton);
         },
         0x400, true},
        {"first added button",
         [](ZentavoMessageBox &box) {
             QPushButton *first = box.addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
             // A second, standard button beside the added one: clicking Export must still answer
             // its index, 0.
             box.addStandardButton(QDialogButtonBox::Cancel);
             return first;
         },
         click, 0, true},
        {"a standard Cancel clicked",
         [](ZentavoMessageBox &box) {
             box.addButton(QStringLiteral("Export"), QDialogButtonBox::AcceptRole);
             // Cancel is the second button here, but it answers its own value, 0x400000, and not
             // the index 1.
             return box.addStandardButton(QDialogButtonBox::Cancel);
         },
         click, 0x400000, true},
        {"Escape with Yes and No only",
         [](ZentavoMessageBox &box) {
             // Neither button is a Cancel, so the expected 0x400000 cannot come from a button of
             // the box.
             box.addStandardButton(QDialogButtonBox::Yes);
             box.addStandardButton(QDialogButtonBox::No);
             return nullptr;
         },
         key(Qt::Key_Escape), 0x400000, false},
        {"Return presses the default button",
         [](ZentavoMessageBox &box) {
             box.addStandardButton(QDialogButtonBox::Yes);
             QPushButton *no = box.addStandardButton(QDialogButtonBox::No);
             // Yes was added first and would accept, so the result 0x10000 shows that Return
             // follows the default set here.
             no->setDefault(true);
             return no;
         },
         key(Qt::Key_Return), 0x10000, true},
        {"reject() with Ok only", [](ZentavoMessageBox &box) { return box.addStandardButton(QDialogButtonBox::Ok); },
         [](ZentavoMessageBox *shown, QPushButton *) { shown->reject(); }, 0x400000, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new box for each row, so that no button, default or earlier click carries over.
        ZentavoMessageBox box;
        box.setText(QStringLiteral("Export the frames?"));
        QPushButton *target = row.build(box);
        // A click while no exec runs is no answer.
        if (target)
            target->click();
        // Null even though the target was just clicked, because a click counts as an answer only
        // while exec() runs.
        EXPECT_EQ(box.clickedButton(), nullptr);
        // The row is captured by reference, which holds because answered() returns only after the
        // box has closed. The target may be null, and the rows that build none ignore it.
        EXPECT_EQ(answered(box, [&row, target](ZentavoMessageBox *shown) { row.answer(shown, target); }), row.result);
        // A row without a target expects the OK added on show, found once the run is over. For the
        // Yes and No row this lookup gives null, but that row expects null anyway.
        QPushButton *expected = target ? target : buttonNamed(&box, QStringLiteral("OK"));
        EXPECT_EQ(box.clickedButton(), row.clicked ? expected : nullptr);
        EXPECT_FALSE(box.isVisible());
    }
}

// A button of an earlier run is no answer to a later Escape.
TEST(ZentavoMessageBox, EscapeAfterAClickNamesNoButton)
{
    ZentavoMessageBox box;
    QPushButton *yes = box.addStandardButton(QDialogButtonBox::Yes);
    EXPECT_EQ(answered(box, [yes](ZentavoMessageBox *) { QTest::mouseClick(yes, Qt::LeftButton); }), 0x4000);
    EXPECT_EQ(box.clickedButton(), yes);
    // The second run of the same box starts with Yes still recorded from the first, so the null
    // below proves that the record is cleared.
    EXPECT_EQ(answered(box, [](ZentavoMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Escape); }), 0x400000);
    EXPECT_EQ(box.clickedButton(), nullptr);
}

// The auto-close time-out on a clock the test moves: nothing at 10999 ms, Cancel at 11000 ms,
// the same value as a click on Cancel, and the timer is gone afterwards.
TEST(ZentavoMessageBox, AutoCloseTimeOutAnswersCancel)
{
    // Declared before the box and so destroyed after it, since the box works with this clock for
    // its time-out.
    ManualWaitClock clock;
    ZentavoMessageBox box(nullptr, clock);
    box.setText(QStringLiteral("Reconnecting to the processor"));
    box.addStandardButton(QDialogButtonBox::Cancel);
    // The time-out counts as active as soon as it is set, before the box is shown.
    box.setAutoCloseTimeout(11000);
    EXPECT_TRUE(box.isAutoCloseActive());
    // Starts as false, so the test also fails when the box closes too early for the inner timer to
    // look at it.
    bool openAfterEarlyAdvance = false;
    const int result = answered(box, [&clock, &openAfterEarlyAdvance](ZentavoMessageBox *shown) {
        // One millisecond short of the limit. The inner timer later adds the last one, 10999 + 1 =
        // 11000, which shows that the box closes on reaching the limit and not only after passing
        // it.
        clock.advanceMs(10999);
        // The timer's check runs as a queued call: look once it had its turn.
        QTimer::singleShot(0, shown, [&clock, &openAfterEarlyAdvance, shown] {
            // Gives the queued check of the time-out its turn before the box is looked at. Without
            // this, the box could seem open merely because the check had not run yet.
            QCoreApplication::processEvents();
            openAfterEarlyAdvance = shown->isVisible();
            clock.advanceMs(1);
        });
    });
    EXPECT_TRUE(openAfterEarlyAdvance);
    EXPECT_EQ(result, int(QDialogButtonBox::Cancel));
    EXPECT_EQ(box.clickedButton(), nullptr);
    EXPECT_FALSE(box.isAutoCloseActive());
}

// The default button of question: the requested one when it is in the set, else the first of
// the accept role, else none; Return answers with it, Escape with Cancel.
TEST(ZentavoMessageBox, QuestionDefaultButtonTable)
{
    struct Row
    {
        const char *name;
        QDialogButtonBox::StandardButtons buttons;
        // The requested default may lie outside the set, as Ok does for Yes and No, and must then
        // be passed over.
        QDialogButtonBox::StandardButton requested;
        // Null: question chooses none (the button first focused then acts as default, as Qt's
        // auto-default buttons do), so only Escape is asked.
        const char *expectedDefault;
        QStringList texts;
        // The answer to Return. Rows without an expected default hold 0 here, which is not
        // compared, because their Return pass is skipped.
        int returnResult;
    };
    using B = QDialogButtonBox;
    // With Ok and Cancel, a request for Yes falls back to Ok, the first accepting button. With Yes
    // and No, a request for Ok leaves no default, since Yes and No do not have the accept role.
    // The empty set still shows one OK.
    const Row rows[] = {
        {"Yes and No, default No", B::Yes | B::No, B::No, "No", {"Yes", "No"}, 0x10000},
        {"Yes and No, default outside", B::Yes | B::No, B::Ok, nullptr, {"Yes", "No"}, 0},
        {"Ok and Cancel, default outside", B::Ok | B::Cancel, B::Yes, "OK", {"OK", "Cancel"}, 0x400},
        {"Ok and Cancel, default Cancel after Ok", B::Ok | B::Cancel, B::Cancel, "Cancel", {"OK", "Cancel"}, 0x400000},
        {"Save, Discard, Cancel with no default",
         B::Save | B::Discard | B::Cancel,
         B::NoButton,
         "Save",
         {"Save", "Discard", "Cancel"},
         0x800},
        {"empty set", B::StandardButtons(), B::NoButton, nullptr, {"OK"}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A row with a default is asked twice, once with Return and once with Escape. A row
        // without one is asked with Escape alone.
        for (const bool useReturn : {true, false}) {
            if (useReturn && !row.expectedDefault)
                continue;
            // The dash is no button's text, so it remains as a sign that the timer never saw a
            // box.
            QString seenDefault = QStringLiteral("-");
            QStringList seenTexts;
            // The locals are written by reference, which works because question() blocks until the
            // box is answered.
            QTimer::singleShot(0, [&, useReturn] {
                auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr);
                // The default and the texts are read before the key is sent, because question()
                // builds the box itself and hands back only the answer.
                QPushButton *chosen = messageDefaultButton(shown);
                seenDefault = chosen ? chosen->text().remove(QLatin1Char('&')) : QString();
                seenTexts = messageButtonTexts(shown);
                QTest::keyClick(shown, useReturn ? Qt::Key_Return : Qt::Key_Escape);
            });
            const int result = ZentavoMessageBox::question(nullptr, QStringLiteral("Export"),
                                                           QStringLiteral("Overwrite?"), row.buttons, row.requested);
            if (row.expectedDefault) {
                EXPECT_EQ(seenDefault, QString::fromLatin1(row.expectedDefault));
            }
            // The count and the membership test below together fix the set of buttons, while
            // leaving their order open.
            EXPECT_EQ(seenTexts.size(), row.texts.size());
            for (const QString &text : row.texts)
                EXPECT_TRUE(seenTexts.contains(text)) << text.toStdString();
            // Escape answers Cancel for each row, even where the set holds no Cancel, as with Yes
            // and No or the empty set.
            EXPECT_EQ(result, useReturn ? row.returnResult : 0x400000);
        }
    }
}

// The one-button forms differ only in name: the title, the text and one OK.
TEST(ZentavoMessageBox, OneButtonForms)
{
    using Form = void (*)(QWidget *, const QString &, const QString &);
    // The three forms share one signature without a result, so a table of function pointers can
    // run them through the same checks.
    const Form forms[] = {&ZentavoMessageBox::critical, &ZentavoMessageBox::warning, &ZentavoMessageBox::information};
    for (Form form : forms) {
        QString title;
        QStringList texts;
        QTimer::singleShot(0, [&] {
            auto *shown = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(shown, nullptr);
            title = shown->windowTitle();
            texts = messageButtonTexts(shown);
            // Return is sent to the box and not to the button, so the OK must react to the key
            // without being clicked.
            QTest::keyClick(shown, Qt::Key_Return);
        });
        form(nullptr, QStringLiteral("Storage"), QStringLiteral("The medium is full."));
        EXPECT_EQ(title, QStringLiteral("Storage"));
        EXPECT_EQ(texts, QStringList{QStringLiteral("OK")});
    }
}

TEST(ZentavoMessageBox, LabelsShowExactlyWhenSet)
{
    ZentavoMessageBox box;
    auto *text = box.findChild<QLabel *>(QStringLiteral("messageText"));
    auto *informative = box.findChild<QLabel *>(QStringLiteral("messageInformativeText"));
    auto *icon = box.findChild<QLabel *>(QStringLiteral("messageIcon"));
    // isHidden() is used because the box is never shown here: isVisible() would be false for the
    // labels in any case, while isHidden() tells whether the label itself is kept out.
    EXPECT_TRUE(text->isHidden() && informative->isHidden() && icon->isHidden());
    box.setText(QStringLiteral("Saved"));
    EXPECT_FALSE(text->isHidden());
    // A null text hides the label again, and the text set afterwards has to bring it back, so
    // hiding is not final.
    box.setText(QString());
    EXPECT_TRUE(text->isHidden());
    box.setText(QStringLiteral("Saved again"));
    EXPECT_FALSE(text->isHidden());
    box.setInformativeText(QStringLiteral("In the library."));
    EXPECT_FALSE(informative->isHidden());
    box.setInformativeText(QString());
    EXPECT_TRUE(informative->isHidden());
    QPixmap picture(16, 16);
    picture.fill(Qt::red);
    box.setIconPixmap(picture);
    EXPECT_FALSE(icon->isHidden());
    // A null pixmap counts as no icon, just as a null string counts as no text.
    box.setIconPixmap(QPixmap());
    EXPECT_TRUE(icon->isHidden());
    for (QLabel *label : {text, informative, icon}) {
        EXPECT_EQ(label->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        EXPECT_EQ(label->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    }
    // 400 wide at this density; the layout decides the height.
    EXPECT_EQ(box.sizeHint(), QSize(int(dpiScaled(400)), box.minimumSizeHint().height()));
    // The box must be higher than its title alone, even with the labels cleared and no buttons
    // added.
    EXPECT_GT(box.minimumSizeHint().height(), box.titleHeight());
    EXPECT_EQ(box.windowModality(), Qt::WindowModal);
}

// A shown box at this screen's density: its width follows the size hint, the body is drawn in the
// dialog's colour below the texts, the bold text is above the buttons and the buttons are at the
// bottom.
TEST(ZentavoMessageBox, GrabOfAShownBox)
{
    ZentavoMessageBox box;
    box.setWindowTitle(QStringLiteral("Export"));
    box.setText(QStringLiteral("Export the frames?"));
    box.setInformativeText(QStringLiteral("Three files will be written."));
    box.addStandardButton(QDialogButtonBox::Ok);
    box.addStandardButton(QDialogButtonBox::Cancel);
    // show() returns at once, unlike exec(), so the test can resize, measure and grab the open box
    // itself.
    box.show();
    // There may be no animation. If there is one, it is paused and set to its end, so the grab
    // shows the final state and not a moment in between that depends on timing.
    if (auto *animation = const_cast<QVariantAnimation *>(box.highlightAnimation())) {
        animation->pause();
        animation->setCurrentTime(animation->duration());
    }
    // Qt keeps a first window within two thirds of the (800 wide) offscreen screen: give the box
    // its hinted size.
    box.resize(box.sizeHint());
    EXPECT_EQ(box.width(), int(dpiScaled(400)));
    const QImage grab = Grabs::image(box.grab());
    // Image pixels per widget unit: a grab 800 pixels wide of a box 400 wide gives 2. Geometry is
    // in widget units and is multiplied by this before it is used on the image.
    const int scale = grab.width() / box.width();
    auto *text = box.findChild<QLabel *>(QStringLiteral("messageText"));
    auto *informative = box.findChild<QLabel *>(QStringLiteral("messageInformativeText"));
    auto *buttons = box.findChild<QDialogButtonBox *>(QStringLiteral("messageButtons"));
    // QRect's bottom() is the last row inside the rectangle, so a strictly smaller value means
    // that the two widgets share no row.
    EXPECT_LT(text->geometry().bottom(), informative->geometry().top());
    EXPECT_LT(informative->geometry().bottom(), buttons->geometry().top());
    EXPECT_EQ(text->text(), QStringLiteral("Export the frames?"));
    EXPECT_EQ(messageButtonTexts(&box).size(), 2);
    // A strip of body between the informative text and the buttons.
    const QRect between(informative->geometry().left(), informative->geometry().bottom() + 1,
                        informative->geometry().width() / 2,
                        std::max(1, buttons->geometry().top() - informative->geometry().bottom() - 2));
    // With the informative text ending at row 99 and the buttons starting at 120, the strip starts
    // at 100 and is 120 - 99 - 2 = 19 high. It covers rows 100 to 118 and leaves one row free
    // above the buttons. The height is kept at 1 or more.
    EXPECT_TRUE(Grabs::regionIs(grab, QRect(between.topLeft() * scale, between.size() * scale), QColor(22, 24, 26),
                                QStringLiteral("message-box-body-%1x").arg(scale)));
    // The bold text is drawn: pixels of another colour than the body.
    const QRect textRect(text->geometry().topLeft() * scale, text->geometry().size() * scale);
    // The search stops at the first pixel that differs from the body colour. One is enough to show
    // that something is drawn in the label's area, whatever the font.
    bool inked = false;
    for (int y = textRect.top(); y <= textRect.bottom() && !inked; ++y)
        for (int x = textRect.left(); x <= textRect.right() && !inked; ++x)
            inked = QColor(grab.pixel(x, y)) != QColor(22, 24, 26);
    // The streamed part is evaluated only when the expectation fails, so the grab is kept just in
    // that case.
    EXPECT_TRUE(inked) << Grabs::keep(grab, QStringLiteral("message-box-text-%1x").arg(scale)).toStdString();
    box.hide();
}

TEST(ErrorDialog, TableOfFileErrors)
{
    const ErrorDialog dialog({{QStringLiteral("frame1.png"), QStringLiteral("Disk full")},
                              {QStringLiteral("frame2.png"), QStringLiteral("Permission denied")}});
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Errors"));
    EXPECT_EQ(dialog.parent(), nullptr);
    QTableWidget *table = dialog.table();
    ASSERT_EQ(table->rowCount(), 2);
    ASSERT_EQ(table->columnCount(), 2);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("frame1.png"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("Disk full"));
    EXPECT_EQ(table->item(1, 0)->text(), QStringLiteral("frame2.png"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("Permission denied"));
    // The dialog is never shown, so visibility is asked relative to the table. That is false only
    // if the row header itself is hidden.
    EXPECT_FALSE(table->verticalHeader()->isVisibleTo(table));
    // The file name column takes the width left over, while the error column is as wide as its
    // contents.
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(1), QHeaderView::ResizeToContents);
    EXPECT_EQ(dialog.dismissButton()->text(), QStringLiteral("Dismiss"));
    EXPECT_EQ(dialog.dismissButton()->sizePolicy(), QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed));

    // With no errors the table has no rows but keeps its two headings.
    const ErrorDialog empty({});
    EXPECT_EQ(empty.table()->rowCount(), 0);
    EXPECT_EQ(empty.table()->horizontalHeaderItem(0)->text(), QStringLiteral("Filename"));
    EXPECT_EQ(empty.table()->horizontalHeaderItem(1)->text(), QStringLiteral("Error"));
    // textAlignment() also carries vertical flags, so the mask leaves only the horizontal part to
    // compare.
    EXPECT_EQ(empty.table()->horizontalHeaderItem(0)->textAlignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
}

TEST(ErrorDialog, DismissAccepts)
{
    ErrorDialog dialog({{QStringLiteral("a.png"), QStringLiteral("Disk full")}});
    // The dialog is the timer's context object, so the call is dropped if the dialog is destroyed
    // first. It is queued before exec(), whose event loop then runs it.
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::mouseClick(dialog.dismissButton(), Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), int(QDialog::Accepted));
}

// Each way of closing the clash question and the choice it leaves.
TEST(FileNameClashDialog, ChoiceTable)
{
    struct Row
    {
        const char *name;
        std::function<void(FileNameClashDialog *)> answer;
        int choice;
        bool applyToAll;
    };
    // Builds an answer that clicks the button with the exact text. The text is a literal, so the
    // returned lambda can keep the bare pointer.
    const auto clickNamed = [](const char *text, bool tick) {
        return [text, tick](FileNameClashDialog *dialog) {
            // The box is ticked before the click, because the click ends the dialog.
            if (tick)
                dialog->checkBox()->setChecked(true);
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->text() == QLatin1String(text))
                    return QTest::mouseClick(button, Qt::LeftButton);
            ADD_FAILURE() << "no button " << text;
        };
    };
    const Row rows[] = {
        {"Replace", clickNamed("Replace", false), FileNameClashDialog::Replace, false},
        {"Keep Both with Apply to all", clickNamed("Keep Both", true), FileNameClashDialog::KeepBoth, true},
        {"Skip", clickNamed("Skip", false), FileNameClashDialog::Skip, false},
        {"Cancel", clickNamed("Cancel", false), FileNameClashDialog::Cancel, false},
        {"Escape", [](FileNameClashDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); },
         FileNameClashDialog::Cancel, false},
        {"close control", [](FileNameClashDialog *dialog) { dialog->close(); }, FileNameClashDialog::Cancel, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        FileNameClashDialog dialog(QStringLiteral("frame 1.png"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File name conflict"));
        EXPECT_EQ(dialog.text(),
                  QStringLiteral("File named \"frame 1.png\" already exists in the specified directory."));
        EXPECT_EQ(dialog.checkBox()->text(), QStringLiteral("Apply to all"));
        // Cancel is already the choice before anything is answered, so a dialog closed without a
        // button cannot be taken for a Replace.
        EXPECT_EQ(dialog.choice(), FileNameClashDialog::Cancel);
        QTimer::singleShot(0, &dialog, [&dialog, &row] { row.answer(&dialog); });
        dialog.exec();
        EXPECT_EQ(dialog.choice(), row.choice);
        // True only in the row that ticks the box, which shows that the flag is separate from the
        // choice made.
        EXPECT_EQ(dialog.applyToAll(), row.applyToAll);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// 40 one-line errors: 32 lines, the first 31 and "...", in one critical box; the first 32 are
// logged, literally. A report of three lines counts three. Nothing reported shows no box.
TEST(ErrorBoxMessageHandler, GathersAndCapsTheLines)
{
    // Outlives both handlers below: the armed timer captures this object, and its count of shown
    // boxes runs on from the first handler to the second.
    BoxAnswer answer;
    testing_support::LogCapture log;
    {
        // The block matters: the handler shows its box when it is destroyed at the closing brace,
        // so the checks of the box have to follow it.
        ErrorBoxMessageHandler handler(nullptr, QStringLiteral("Export"));
        // The percent signs must come through unchanged, both in the box and in the log, so a
        // report may not be used as a format string.
        handler.report(QStringLiteral("first %s %n\nsecond\nthird"));
        EXPECT_EQ(handler.lines().size(), 3);
        for (int i = 3; i < 40; ++i)
            handler.report(QStringLiteral("error %1").arg(i));
        // Armed last, just before the handler goes out of scope and its box starts the event loop
        // that runs the answer.
        answer.arm([](ZentavoMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Return); });
    }
    // An assertion, since the texts below mean nothing if no box was answered.
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.title, QStringLiteral("Export"));
    const QStringList lines = answer.text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 32);
    EXPECT_EQ(lines[0], QStringLiteral("first %s %n"));
    EXPECT_EQ(lines[2], QStringLiteral("third"));
    EXPECT_EQ(lines[30], QStringLiteral("error 30"));
    EXPECT_EQ(lines[31], QStringLiteral("..."));
    EXPECT_TRUE(log.contains("first %s %n\nsecond\nthird"));
    EXPECT_TRUE(log.contains("error 31"));
    EXPECT_FALSE(log.contains("error 32"));

    {
        // Forty separate reports hit the same cap as the mixed case above. The wording differs
        // because the log capture still holds the lines of the first handler.
        ErrorBoxMessageHandler forty(nullptr, QStringLiteral("Import"));
        for (int i = 0; i < 40; ++i)
            forty.report(QStringLiteral("message %1").arg(i));
        // The lines are already capped while the handler lives, before its box is shown: 31
        // messages and the dots.
        EXPECT_EQ(forty.lines().size(), 32);
        EXPECT_EQ(forty.lines().value(30), QStringLiteral("message 30"));
        EXPECT_EQ(forty.lines().value(31), QStringLiteral("..."));
        EXPECT_TRUE(log.contains("message 31"));
        EXPECT_FALSE(log.contains("message 32"));
        answer.arm([](ZentavoMessageBox *shown) { shown->reject(); });
    }
    EXPECT_EQ(answer.shown, 2);

    BoxAnswer none;
    {
        ErrorBoxMessageHandler quiet(nullptr, QStringLiteral("Import"));
        // Armed although no box is expected. With nothing reported, no event loop runs at the
        // closing brace, and the timer stays queued.
        none.arm([](ZentavoMessageBox *shown) { shown->reject(); });
    }
    EXPECT_EQ(none.shown, 0);
    // Lets the queued answer run while the object it captured still exists. It finds no modal box
    // and returns.
    QCoreApplication::processEvents();
}

// The engine's boxes through the application box once it is installed: the buttons and default
// it asks with, the answer clicked or Cancel for Escape.
TEST(ZentavoMessageBoxes, AnswerTheEnginesBoxes)
{
    ZentavoMessageBoxes boxes;
    MessageBoxes::install(&boxes);
    BoxAnswer answer;
    // clickButton() compares the text as it stands, so the mnemonic ampersand has to be given
    // here.
    answer.arm([](ZentavoMessageBox *shown) { clickButton(shown, QStringLiteral("&No")); });
    // No buttons are passed, so this also checks that the question offers a No by default. The
    // answer comes back as a QMessageBox value.
    EXPECT_EQ(MessageBoxes::current().question(nullptr, QStringLiteral("Delete"), QStringLiteral("Delete the layer?")),
              QMessageBox::No);
    EXPECT_EQ(answer.title, QStringLiteral("Delete"));
    EXPECT_EQ(answer.text, QStringLiteral("Delete the layer?"));
    answer.arm([](ZentavoMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Return); });
    EXPECT_EQ(
        MessageBoxes::current().critical(nullptr, QStringLiteral("Error"), QStringLiteral("The file is damaged.")),
        QMessageBox::Ok);
    // Escape gives Cancel here too, the same rule as for the box used directly.
    answer.arm([](ZentavoMessageBox *shown) { QTest::keyClick(shown, Qt::Key_Escape); });
    EXPECT_EQ(MessageBoxes::current().warning(nullptr, QStringLiteral("Warning"), QStringLiteral("Low space.")),
              QMessageBox::Cancel);
    EXPECT_EQ(answer.shown, 3);
    // Takes the local object out again before it is destroyed at the end of the test, so that no
    // later call goes through a dangling pointer.
    MessageBoxes::install(nullptr);
}
