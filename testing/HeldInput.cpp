#include "testing/HeldInput.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace testing_support {

namespace {

class ReleaseAfterEachCase : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { releaseHeldInput(); }
};

} // namespace

void releaseHeldInput()
{
    const Qt::MouseButtons held = QGuiApplication::mouseButtons();
    if (held == Qt::NoButton && QGuiApplication::keyboardModifiers() == Qt::NoModifier) {
        return;
    }
    // Never shown, far from every case's windows: what the releases reach is no case's.
    QWindow elsewhere;
    elsewhere.setGeometry(-10000, -10000, 10, 10);
    for (int bit = 0; bit < 32; ++bit) {
        const auto button = Qt::MouseButton(1u << bit);
        if (held.testFlag(button)) {
            QTest::mouseRelease(&elsewhere, button, Qt::NoModifier, QPoint(5, 5));
        }
    }
    // A release carries the modifiers held with it; a key release tells the rest.
    if (QGuiApplication::keyboardModifiers() != Qt::NoModifier) {
        QTest::keyRelease(&elsewhere, Qt::Key_Control, Qt::NoModifier);
    }
}

void releaseHeldInputAfterEachCase()
{
    ::testing::UnitTest::GetInstance()->listeners().Append(new ReleaseAfterEachCase);
}

} // namespace testing_support
