// The engine's dialog seam answered by the application's own boxes and dialogs, driven as a user
// does: the overwrite confirmation with and without Skip, the layer question, the file-name clash
// and the per-file error table.

#include "widgets/dialogs/WidgetDialogs.h"

#include "widgets/dialogs/ErrorDialog.h"
#include "widgets/dialogs/FileNameClashDialog.h"
#include "widgets/tests/MessageBoxAnswers.h"

#include <QCheckBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

namespace widget_dialogs_test {

// The buttons' texts without their shortcut marks, sorted.
QStringList buttonTexts(QWidget *box)
{
    QStringList texts;
    for (QPushButton *button : box->findChildren<QPushButton *>())
        texts << button->text().remove(QLatin1Char('&'));
    // Sorting makes the comparison independent of the order in which the box creates its buttons,
    // which can differ between layouts.
    texts.sort();
    return texts;
}

// Clicks the first button whose text matches without its shortcut mark and returns at once, since
// the click may close the box and leave the rest of the list stale. A missing button is recorded
// as a failure but does not stop the case.
void clickNamed(QWidget *box, const char *text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        // text() returns a copy, so removing the mark leaves the button itself unchanged.
        if (button->text().remove(QLatin1Char('&')) == QLatin1String(text))
            return QTest::mouseClick(button, Qt::LeftButton);
    }
    ADD_FAILURE() << "no button " << text;
}

// Runs the answer on the next modal widget of the type once its loop runs.
template<class Modal> void answerNext(std::function<void(Modal *)> answer)
{
    // A zero timer fires only when an event loop runs, so this has to be called before the
    // blocking dialog call, whose own loop then delivers it. The answer is captured by copy
    // because the parameter is gone by then; what the answer itself refers to stays alive in the
    // blocked caller.
    QTimer::singleShot(0, [answer] {
        // The cast gives null both when no modal widget is open and when one of another type is.
        auto *modal = dynamic_cast<Modal *>(QApplication::activeModalWidget());
        if (!modal) {
            ADD_FAILURE() << "no modal dialog of the type";
            // Closing the unexpected dialog lets the blocked call return, so the case fails
            // instead of hanging.
            if (QWidget *other = QApplication::activeModalWidget())
                other->close();
            return;
        }
        answer(modal);
    });
}

TEST(WidgetDialogs, OverwriteConfirmation)
{
    struct Row
    {
        bool offerSkip;
        const char *click; // null: Escape
        Dialogs::OverwriteAnswer answer;
    };
    const Row rows[] = {
        {false, "Overwrite", Dialogs::OverwriteAnswer::Overwrite},
        {false, "Cancel", Dialogs::OverwriteAnswer::Cancel},
        {false, nullptr, Dialogs::OverwriteAnswer::Cancel},
        {true, "Overwrite", Dialogs::OverwriteAnswer::Overwrite},
        {true, "Skip", Dialogs::OverwriteAnswer::Skip},
        {true, "Cancel", Dialogs::OverwriteAnswer::Cancel},
        {true, nullptr, Dialogs::OverwriteAnswer::Cancel},
    };
    for (const Row &row : rows) {
        // A null click is replaced by a word first, since a std::string must not be built from a
        // null pointer.
        SCOPED_TRACE(std::string(row.click ? row.click : "Escape") + (row.offerSkip ? " with Skip" : ""));
        // Made anew for each row, so that the count of one box shown below belongs to this row
        // alone.
        BoxAnswer answer;
        QStringList buttons;
        QString informative;
        answer.arm([&](ZentavoMessageBox *box) {
            // Button texts and the informative text are copied while the box is open, because it
            // need not outlive the call.
            buttons = buttonTexts(box);
            informative = box->findChild<QLabel *>(QStringLiteral("messageInformativeText"))->text();
            // Escape has to mean Cancel even when Skip is offered, so dismissing the question
            // never overwrites or skips.
            if (row.click)
                clickNamed(box, row.click);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        WidgetDialogs dialogs;
        EXPECT_EQ(dialogs.confirmOverwrite(QStringLiteral("Show.zvb"), row.offerSkip, nullptr), row.answer);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.title, QStringLiteral("Overwrite Confirmation"));
        EXPECT_EQ(answer.text, QStringLiteral("Show.zvb already exists."));
        EXPECT_EQ(informative, QStringLiteral("Do you want to overwrite it?"));
        // The expected texts are in alphabetical order, as buttonTexts sorts them: Skip comes last
        // although the rows list it second.
        EXPECT_EQ(buttons.join(QLatin1Char(',')),
                  row.offerSkip ? QStringLiteral("Cancel,Overwrite,Skip") : QStringLiteral("Cancel,Overwrite"));
    }
}

TEST(WidgetDialogs, LayerFixturesQuestion)
{
    struct Row
    {
        const char *click; // null: Escape
        bool confirmed;
    };
    // Escape counts as No, so fixtures are deleted only on an explicit Yes.
    for (const Row &row : {Row{"Yes", true}, Row{"No", false}, Row{nullptr, false}}) {
        SCOPED_TRACE(row.click ? row.click : "Escape");
        BoxAnswer answer;
        answer.arm([&](ZentavoMessageBox *box) {
            if (row.click)
                clickNamed(box, row.click);
            else
                QTest::keyClick(box, Qt::Key_Escape);
        });
        // The temporary lives until the end of the full expression, which includes the whole run
        // of the modal box.
        EXPECT_EQ(WidgetDialogs().confirmDeletingLayerFixtures(nullptr), row.confirmed);
        EXPECT_EQ(answer.title, Dialogs::layerFixturesTitle());
        EXPECT_EQ(answer.text, Dialogs::layerFixturesQuestion());
    }
}

TEST(WidgetDialogs, FileNameClash)
{
    struct Row
    {
        const char *click; // null: Escape
        bool tick;
        Dialogs::ClashChoice choice;
    };
    // Only the Keep Both row ticks the box, which shows that the tick is reported separately from
    // the button chosen.
    const Row rows[] = {
        {"Replace", false, Dialogs::ClashChoice::Replace}, {"Keep Both", true, Dialogs::ClashChoice::KeepBoth},
        {"Skip", false, Dialogs::ClashChoice::Skip},       {"Cancel", false, Dialogs::ClashChoice::Cancel},
        {nullptr, false, Dialogs::ClashChoice::Cancel},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.click ? row.click : "Escape");
        QString text;
        answerNext<FileNameClashDialog>([&](FileNameClashDialog *dialog) {
            text = dialog->text();
            // The tick has to be set before the click, because the click ends the dialog and fixes
            // the answer.
            dialog->checkBox()->setChecked(row.tick);
            if (row.click)
                clickNamed(dialog, row.click);
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
        const Dialogs::ClashAnswer answer = WidgetDialogs().fileNameClash(QStringLiteral("frame 1.png"), nullptr);
        EXPECT_EQ(answer.choice, row.choice);
        EXPECT_EQ(answer.applyToAll, row.tick);
        // The name contains a space, and the quotation marks around it have to appear in the text.
        EXPECT_TRUE(text.contains(QStringLiteral("\"frame 1.png\""))) << text.toStdString();
    }
}

TEST(WidgetDialogs, FileErrorsTable)
{
    QStringList cells;
    answerNext<ErrorDialog>([&](ErrorDialog *dialog) {
        // Each row is read as name=reason before the dismiss click ends the dialog; joined with a
        // bar, the two errors also prove that the table keeps the order given.
        for (int row = 0; row < dialog->table()->rowCount(); ++row)
            cells << dialog->table()->item(row, 0)->text() + QLatin1Char('=') + dialog->table()->item(row, 1)->text();
        QTest::mouseClick(dialog->dismissButton(), Qt::LeftButton);
    });
    WidgetDialogs().showFileErrors({{QStringLiteral("a.png"), QStringLiteral("Unreadable")},
                                    {QStringLiteral("b.png"), QStringLiteral("Too large")}},
                                   nullptr);
    EXPECT_EQ(cells.join(QLatin1Char('|')), QStringLiteral("a.png=Unreadable|b.png=Too large"));
}

} // namespace widget_dialogs_test
