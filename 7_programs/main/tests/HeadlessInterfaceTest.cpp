// The headless interface says which answer each box and question took: the scripted one, the
// default button, or none when a timed box closed by itself (as the "Recover Project" question
// after a kill does on a unit nobody watches).
#include "main/UserInterface.h"

#include "testing/LogCapture.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Makes a button from Qt's standard set. The number is kept as a plain int, and 0 there marks a
// button that goes by its own text, as the custom row below does.
UserInterface::BoxButton standard(QMessageBox::StandardButton button)
{
    UserInterface::BoxButton box;
    box.standardButton = int(button);
    return box;
}

// The order matters, because scripts and answers refer to buttons by index: Ok is 0 and Cancel is
// 1.
UserInterface::MessageBoxRequest recoverBox()
{
    UserInterface::MessageBoxRequest request;
    request.title = QStringLiteral("Recover Project");
    request.text = QStringLiteral("Would you like to recover the previous project?");
    request.buttons = {standard(QMessageBox::Ok), standard(QMessageBox::Cancel)};
    return request;
}

// The box requests answer with a button index, or -1 when the time ran out. question() and
// messageBox() answer with the standard button's value instead.
TEST(HeadlessInterface, EachAnswerTakenIsLogged)
{
    const struct
    {
        const char *name;
        std::function<int(HeadlessUserInterface &)> ask;
        int answer;
        const char *logged;
    } cases[] = {
        {"timed box closing by itself",
         [](HeadlessUserInterface &ui) { return ui.showTimedMessageBox(recoverBox(), 10000); }, -1,
         "Interface: answer to Recover Project: no button, the box closed by itself after 10000 ms"},
        {"timed box, scripted",
         [](HeadlessUserInterface &ui) {
             // The script has to be set before the box is asked for. Unscripted, the same box
             // gives -1 with a time limit of 10000 and button 0 with a limit of 0.
             ui.scriptBoxButton(0);
             return ui.showTimedMessageBox(recoverBox(), 10000);
         },
         0, "Interface: answer to Recover Project: Ok"},
        {"untimed box", [](HeadlessUserInterface &ui) { return ui.showTimedMessageBox(recoverBox(), 0); }, 0,
         "Interface: answer to Recover Project: Ok"},
        {"custom button",
         [](HeadlessUserInterface &ui) {
             UserInterface::MessageBoxRequest request = recoverBox();
             // Cancel becomes a custom button, so the log names it by its text, "Discard".
             request.buttons[1].standardButton = 0;
             request.buttons[1].text = QStringLiteral("Discard");
             ui.scriptBoxButton(1);
             return ui.showMessageBox(request);
         },
         1, "Interface: answer to Recover Project: Discard"},
        {"question, default",
         [](HeadlessUserInterface &ui) {
             // Nothing is scripted, so the answer is the default passed last, not the first button
             // offered.
             return ui.question(QStringLiteral("Save"), QStringLiteral("Save the project?"),
                                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
         },
         QMessageBox::No, "Interface: answer to Save: No"},
        {"box, default",
         [](HeadlessUserInterface &ui) {
             return ui.messageBox(UserInterface::BoxKind::Warning, QStringLiteral("Disk"), QStringLiteral("Full"),
                                  QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
         },
         QMessageBox::Cancel, "Interface: answer to Disk: Cancel"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        // A new log and interface for each row keep scripted answers, recorded events and log
        // lines from reaching the next one.
        testing_support::LogCapture log;
        HeadlessUserInterface ui;
        EXPECT_EQ(row.ask(ui), row.answer);
        EXPECT_TRUE(log.contains(row.logged)) << log.text();
        // The answer is logged, not recorded as something shown.
        EXPECT_EQ(ui.events().size(), 1u);
    }
}

} // namespace
