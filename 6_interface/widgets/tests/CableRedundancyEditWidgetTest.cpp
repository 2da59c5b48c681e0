// The cable-redundancy editor over real platform definitions: one box per loop named by its ports
// or trunks, the emitted masks, a shrink, and texts set again on a language change.
#include "widgets/project/CableRedundancyEditWidget.h"

#include "platform_definitions/DunloPlatformDefinition.h"
#include "platform_definitions/OrlenPlatformDefinition.h"
#include "platform_definitions/VarroPlatformDefinition.h"

#include <QApplication>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

namespace cable_redundancy_edit_widget_test {

// Drives a CableRedundancyEditWidget through platform changes and real mouse clicks, then judges
// it by its child check boxes, its enabledLoops() mask and the enabledLoopsChanged signal. The
// platform definitions are declared before the editor in both tests, so they outlive it. The
// second test is one chain: the mask left by its clicks is still expected after the shrink, and
// the box clicked later must stay checked when the texts change.
QStringList boxTexts(const CableRedundancyEditWidget &editor)
{
    QStringList texts;
    for (const QCheckBox *box : editor.findChildren<QCheckBox *>())
        texts << box->text();
    return texts;
}

// Clicks near the left edge at half height, because a QCheckBox reacts to hits on its indicator
// and label but not on the empty space of a stretched box, where its centre may lie.
void click(QCheckBox *box)
{
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
}

// Translates every text of the editor's context by putting "xx " before it.
class PrefixTranslator : public QTranslator
{
public:
    // A QTranslator without a loaded file reports itself empty, and Qt then announces no language
    // change when it is installed.
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // A null string means "no translation here", so Qt falls back to other translators or the
        // source text for foreign contexts.
        if (qstrcmp(context, "CableRedundancyEditWidget") != 0)
            return QString();
        return QStringLiteral("xx ") + QString::fromUtf8(source);
    }
};

TEST(CableRedundancyEditWidgetTest, LoopsFollowThePlatform)
{
    const DunloPlatformDefinition noLoops;
    const OrlenPlatformDefinition fourLoops;
    const VarroPlatformDefinition trunks;
    CableRedundancyEditWidget editor;
    editor.show();

    editor.setPlatformDefinition(&noLoops);
    EXPECT_EQ(editor.loopCount(), 0u);
    EXPECT_TRUE(boxTexts(editor).isEmpty());
    // The editor hides itself when there are no loops, even after show(), and the next platform
    // with loops must bring it back without another show().
    EXPECT_FALSE(editor.isVisible());

    editor.setPlatformDefinition(&fourLoops);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(
        boxTexts(editor),
        QStringList({QStringLiteral("Port 1 loops back to port 2"), QStringLiteral("Port 3 loops back to port 4"),
                     QStringLiteral("Port 5 loops back to port 6"), QStringLiteral("Port 7 loops back to port 8")}));

    editor.setPlatformDefinition(&trunks);
    EXPECT_EQ(editor.loopCount(), 2u);
    // No events run between the change and this count, so the two surplus boxes must be deleted at
    // once; boxes waiting for deleteLater() would still be found as children.
    EXPECT_EQ(editor.findChildren<QCheckBox *>().size(), 2);
    EXPECT_EQ(boxTexts(editor),
              QStringList(
                  {QStringLiteral("Trunk A loops back to trunk B"), QStringLiteral("Trunk C loops back to trunk D")}));
}

TEST(CableRedundancyEditWidgetTest, MasksShrinkAndLanguage)
{
    const OrlenPlatformDefinition fourLoops;
    const VarroPlatformDefinition twoLoops;
    CableRedundancyEditWidget editor;
    editor.setPlatformDefinition(&fourLoops);
    editor.show();
    // Lets the pending show and layout events run, so that the boxes have their final size before
    // click() reads their height.
    QApplication::processEvents();
    QSignalSpy masks(&editor, &CableRedundancyEditWidget::enabledLoopsChanged);
    const QList<QCheckBox *> boxes = editor.findChildren<QCheckBox *>();
    ASSERT_EQ(boxes.size(), 4);
    // Box n stands for bit n: checking box 0 gives 1, adding box 2 gives 1 + 4 = 5, and unchecking
    // box 0 leaves 4.
    click(boxes[0]);
    click(boxes[2]);
    click(boxes[0]);
    ASSERT_EQ(masks.size(), 3);
    EXPECT_EQ(masks[0][0].toUInt(), 1u);
    EXPECT_EQ(masks[1][0].toUInt(), 5u);
    EXPECT_EQ(masks[2][0].toUInt(), 4u);

    // A shrink deletes the last boxes and leaves the mask to the owner's next reset.
    editor.setPlatformDefinition(&twoLoops);
    EXPECT_EQ(editor.findChildren<QCheckBox *>().size(), 2);
    EXPECT_EQ(editor.enabledLoops(), 4u);
    editor.setPlatformDefinition(&fourLoops);
    // The children are looked up again because the earlier list still points to the boxes that the
    // shrink deleted.
    click(editor.findChildren<QCheckBox *>()[1]);

    PrefixTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // The texts are looked up during this call, so it must run while the translator is installed.
    editor.updateTexts(&fourLoops);
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(boxTexts(editor).first(), QStringLiteral("xx Port 1 loops back to port 2"));
    EXPECT_TRUE(editor.findChildren<QCheckBox *>()[1]->isChecked());

    // Silences the editor but not its boxes, so clear() has to reset both the mask and the check
    // marks without any listener of the editor.
    const QSignalBlocker block(&editor);
    editor.clear();
    EXPECT_EQ(editor.enabledLoops(), 0u);
    for (const QCheckBox *box : editor.findChildren<QCheckBox *>())
        EXPECT_FALSE(box->isChecked());
}

} // namespace cable_redundancy_edit_widget_test
