// The translatable widget base against a real translation built by lrelease: texts set again on a
// language change, the widget's own signals suppressed meanwhile and its children's not, and the
// enumeration combos keeping index, count and data.
#include "widgets/base/TranslatableWidget.h"
#include "widgets/base/EnumCombo.h"
#include "widgets/base/StyledFrame.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTranslator>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

// The cases share one named namespace with their fixtures: a case outside the anonymous
// namespace of its fixture trips GCC's subobject-linkage check.
namespace translatable_widget_test {

namespace Ui {
// What uic makes of a form with one label.
struct TestForm
{
    QLabel *heading = nullptr;
    void setupUi(QWidget *form)
    {
        heading = new QLabel(form);
        heading->setObjectName(QStringLiteral("heading"));
    }
    void retranslateUi(QWidget *) { heading->setText(QCoreApplication::translate("TestForm", "Form heading")); }
};
} // namespace Ui

class TestPanel : public TranslatableWidget<QWidget, Ui::TestForm>
{
    Q_OBJECT

public:
    TestPanel()
    {
        combo = new QComboBox(this);
        plainCombo = new QComboBox(this);
        plainCombo->addItems({QStringLiteral("a"), QStringLiteral("b")});
        enumCombos.push_back(new EnumCombo<int>(combo, {7, 3, 5}, [](int value) { return colourName(value); }));
        combo->setCurrentIndex(1);
    }

    static QString colourName(int value)
    {
        switch (value) {
        case 7:
            return QCoreApplication::translate("TestPanel", "Red");
        case 3:
            return QCoreApplication::translate("TestPanel", "Green");
        default:
            return QCoreApplication::translate("TestPanel", "Blue");
        }
    }

    void retranslate() override
    {
        ++retranslations;
        formTextWhenRetranslated = heading->text();
        ownText = QCoreApplication::translate("TestPanel", "Own text");
        emit textsChanged();
        // A child's signal caused here is not the widget's own.
        plainCombo->setCurrentIndex(1 - plainCombo->currentIndex());
    }

    QComboBox *combo = nullptr;
    QComboBox *plainCombo = nullptr;
    QString ownText;
    QString formTextWhenRetranslated;
    int retranslations = 0;

signals:
    void textsChanged();
};

class TranslatableWidgetTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (translator)
            QCoreApplication::removeTranslator(translator.get());
    }

    void installTranslation()
    {
        translator = std::make_unique<QTranslator>();
        ASSERT_TRUE(translator->load(QStringLiteral(":/translations/widgets_xx.qm")));
        QCoreApplication::installTranslator(translator.get());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QTranslator> translator;
};

struct ComboState
{
    int index;
    int count;
    std::vector<int> data;
    bool operator==(const ComboState &other) const
    {
        return index == other.index && count == other.count && data == other.data;
    }
};

ComboState stateOf(const QComboBox *combo)
{
    ComboState state{combo->currentIndex(), combo->count(), {}};
    for (int i = 0; i < combo->count(); ++i)
        state.data.push_back(combo->itemData(i, Qt::UserRole).toInt());
    return state;
}

QStringList textsOf(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

TEST_F(TranslatableWidgetTest, FormAndEnumerationCombosAreFilledBeforeFirstShow)
{
    TestPanel panel;
    ASSERT_NE(panel.heading, nullptr);
    EXPECT_EQ(panel.combo->count(), 3);
    EXPECT_EQ(panel.combo->itemData(0, Qt::UserRole).type(), QVariant::Int);
    EXPECT_EQ(textsOf(panel.combo), QStringList({"Red", "Green", "Blue"}));
    panel.show();
    EXPECT_GE(panel.retranslations, 1); // the polish before the first show
    EXPECT_EQ(panel.heading->text(), QStringLiteral("Form heading"));
    EXPECT_EQ(panel.ownText, QStringLiteral("Own text"));
}

TEST_F(TranslatableWidgetTest, LanguageChangeSetsTextsAgain)
{
    TestPanel panel;
    panel.show();
    const ComboState before = stateOf(panel.combo);
    QSignalSpy own(&panel, &TestPanel::textsChanged);
    QSignalSpy child(panel.plainCombo, qOverload<int>(&QComboBox::currentIndexChanged));
    QSignalSpy enumCombo(panel.combo, qOverload<int>(&QComboBox::currentIndexChanged));
    QSignalSpy enumComboTexts(panel.combo, &QComboBox::currentTextChanged);
    const int retranslationsBefore = panel.retranslations;

    installTranslation();

    EXPECT_EQ(panel.retranslations, retranslationsBefore + 1);
    EXPECT_EQ(panel.heading->text(), QStringLiteral("XX Form heading"));
    // The form's texts are set before the subclass's retranslate runs.
    EXPECT_EQ(panel.formTextWhenRetranslated, QStringLiteral("XX Form heading"));
    EXPECT_EQ(panel.ownText, QStringLiteral("XX Own text"));
    EXPECT_EQ(textsOf(panel.combo), QStringList({"XX Red", "XX Green", "XX Blue"}));
    EXPECT_TRUE(stateOf(panel.combo) == before);
    EXPECT_EQ(own.count(), 0);
    EXPECT_EQ(child.count(), 1);
    EXPECT_EQ(enumCombo.count(), 0);
    EXPECT_EQ(enumComboTexts.count(), 0);
    EXPECT_FALSE(panel.signalsBlocked());
}

TEST_F(TranslatableWidgetTest, BlockedStateIsRestored)
{
    TestPanel panel;
    panel.blockSignals(true);
    installTranslation();
    EXPECT_TRUE(panel.signalsBlocked());
}

// A retranslation that throws leaves the widget's signals as they were before the event.
class ThrowingPanel : public TranslatableWidget<QWidget, ::Ui::NoForm>
{
public:
    using TranslatableWidget::event;
    void retranslate() override { throw std::runtime_error("retranslate"); }
};

TEST_F(TranslatableWidgetTest, BlockedStateIsRestoredWhenRetranslationThrows)
{
    for (const bool blockedBefore : {false, true}) {
        ThrowingPanel panel;
        panel.blockSignals(blockedBefore);
        QEvent change(QEvent::LanguageChange);
        EXPECT_THROW(panel.event(&change), std::runtime_error);
        EXPECT_EQ(panel.signalsBlocked(), blockedBefore);
    }
}

TEST_F(TranslatableWidgetTest, EnumerationComboReadsUnconvertibleDataAsZero)
{
    QComboBox combo;
    EnumCombo<int> enumCombo(&combo, {1, 2}, [](int value) { return QString::number(value * 10); });
    combo.setItemData(1, QStringLiteral("not a number"), Qt::UserRole);
    enumCombo.retranslate();
    EXPECT_EQ(textsOf(&combo), QStringList({"10", "0"}));
}

TEST_F(TranslatableWidgetTest, DestroyingTheWidgetDeletesItsEnumerationCombos)
{
    // The combo's box dies with the widget's other children and the combo with the widget: a
    // retranslation after the widget is gone would touch a deleted box. Run under ASan this
    // catches a combo that outlives the widget or one deleted twice.
    auto panel = std::make_unique<TestPanel>();
    QPointer<QComboBox> box = panel->combo;
    panel.reset();
    EXPECT_TRUE(box.isNull());
}

TEST_F(TranslatableWidgetTest, StyledFrameLines)
{
    for (int style : {int(QFrame::HLine), int(QFrame::VLine)}) {
        StyledFrame frame(style);
        EXPECT_EQ(frame.parentWidget(), nullptr);
        EXPECT_EQ(frame.frameStyle(), style);
    }
}

} // namespace translatable_widget_test

#include "TranslatableWidgetTest.moc"
