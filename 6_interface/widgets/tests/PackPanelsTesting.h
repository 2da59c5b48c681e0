#pragma once
// What the tests of the fixture pack manager, the fixture library view and its page share:
// answering a run of the application's modal boxes one after the other, and a pixel check of a
// widget's grab.

#include "testing/Grabs.h"
#include "widgets/dialogs/ZentavoMessageBox.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pack_panels_testing {

// The boxes seen, each with its title, text and standard buttons.
struct SeenBox
{
    QString title;
    QString text;
    QDialogButtonBox::StandardButtons buttons;
};

// Answers the next boxes in turn with the given buttons, each once its own loop runs (waiting up
// to 10 s for each, also through other modal widgets); what they showed is kept in seen.
class BoxScript
{
public:
    void answer(std::vector<QDialogButtonBox::StandardButton> answers)
    {
        m_state->answers = std::move(answers);
        m_state->next = 0;
        arm(m_state, QDeadlineTimer(10000));
    }
    const std::vector<SeenBox> &seen() const { return m_state->seen; }
    bool allAnswered() const { return m_state->next == m_state->answers.size(); }

private:
    struct State
    {
        std::vector<QDialogButtonBox::StandardButton> answers;
        size_t next = 0;
        std::vector<SeenBox> seen;
    };

    static void arm(const std::shared_ptr<State> &state, QDeadlineTimer deadline)
    {
        QTimer::singleShot(1, [state, deadline] {
            auto *box = dynamic_cast<ZentavoMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) {
                if (deadline.hasExpired())
                    ADD_FAILURE() << "box " << state->next << " did not come";
                else
                    arm(state, deadline);
                return;
            }
            auto *buttons = box->findChild<QDialogButtonBox *>();
            const auto *text = box->findChild<QLabel *>(QStringLiteral("messageText"));
            state->seen.push_back({box->windowTitle(), text ? text->text() : QString(),
                                   buttons ? buttons->standardButtons() : QDialogButtonBox::StandardButtons()});
            const QDialogButtonBox::StandardButton wanted = state->answers[state->next++];
            QPushButton *button = buttons ? buttons->button(wanted) : nullptr;
            if (button)
                button->click();
            else
                box->reject();
            if (state->next < state->answers.size())
                arm(state, QDeadlineTimer(10000));
        });
    }

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Whether anything is drawn in the rectangle (in the widget's coordinates) of the widget's grab
// (more than one colour there); the grab is kept as a PNG when that is not what was expected.
inline ::testing::AssertionResult areaDrawn(QWidget &top, const QRect &area, bool expected, const QString &name)
{
    const QImage grab = Grabs::image(top.grab());
    const QRect scaled(area.topLeft() * grab.devicePixelRatio(), area.size() * grab.devicePixelRatio());
    const QRect inside = scaled.intersected(grab.rect());
    bool drawn = false;
    for (int y = inside.top(); y <= inside.bottom() && !drawn; ++y) {
        for (int x = inside.left(); x <= inside.right() && !drawn; ++x)
            drawn = grab.pixel(x, y) != grab.pixel(inside.topLeft());
    }
    if (drawn == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (expected ? "nothing" : "something") << " drawn there; grab kept as "
                                         << Grabs::keep(grab, name).toStdString();
}

// The same for the rectangle of a part of the widget.
inline ::testing::AssertionResult drawnIn(QWidget &top, QWidget &part, bool expected, const QString &name)
{
    return areaDrawn(top, QRect(part.mapTo(&top, QPoint()), part.size()), expected, name);
}

} // namespace pack_panels_testing
