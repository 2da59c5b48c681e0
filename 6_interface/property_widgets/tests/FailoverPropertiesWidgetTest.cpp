// The failover panel over a fake failover model on the Varro configuration: durations and their
// units, role texts and the local column, status texts, colours and pictures, the time-out range,
// a refused switch and the failover button.

#include "property_widgets/FailoverPropertiesWidget.h"
#include "property_widgets/tests/FakePropertyModel.h"

#include "property_models/FailoverPropertyModel.h"
#include "testing/Grabs.h"
#include "vortan_widgets/DragValWidget.h"
#include "vortan_widgets/ElidedLabel.h"
#include "zentavo_objects/FailoverRole.h"
#include "zentavo_objects/IconFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using panel_testing::PanelRig;
using Status = FailoverProcessorStatus;

// The status travels as its own enum type inside the QVariant. The tables below can therefore also
// pass a plain int such as QVariant(7), which stands for a value of the wrong type.
QVariant status(Status s)
{
    return QVariant::fromValue(s);
}

// Each test builds its own panel here. The rig is declared before the panel, so the panel is
// destroyed first, while the model and configuration it was built on still exist.
struct FailoverPanel
{
    FailoverPanel()
    {
        // Both actions have to be in the model before the panel is built, since nothing announces
        // them later. The fake keeps actions in a map apart from the values, so ids 0 and 1 cannot
        // clash with value properties.
        failover = rig.model.addAction(0, "Failover");
        reset = rig.model.addAction(1, "Reset To Defaults");
        // Stored without an announcement because no panel listens yet; the new panel can learn it
        // only by reading. Tests that announce no role therefore have the local processor in the
        // primary column.
        rig.model.values[FailoverPropertyModel::Role] = QVariant::fromValue(FailoverRole::Primary);
        panel = std::make_unique<FailoverPropertiesWidget>(rig.configuration);
    }
    // Renders the expected picture at the scaled size of 175 by 53, with any fraction dropped by
    // int(), so that it can be compared with the pixmap in the panel's label.
    QImage picture(const char *file) const
    {
        return iconFromFiles({file}).pixmap(QSize(int(dpiScaled(175)), int(dpiScaled(53)))).toImage();
    }

    // The panel receives only the configuration, so it reaches the model through the id given
    // here. The second argument is the model's title, which the last test expects as the panel's
    // own.
    PanelRig rig{25, "Failover"};
    // Both actions are children of the model, which deletes them; the pointers here only give the
    // tests access.
    QAction *failover = nullptr;
    QAction *reset = nullptr;
    std::unique_ptr<FailoverPropertiesWidget> panel;
};

TEST(FailoverPanel, DurationsUseWholeUnits)
{
    struct Case
    {
        quint32 seconds;
        QString offline;
        QString video;
    };
    // The values sit on both sides of each change of unit, and the remainder is dropped: 3599 s is
    // 59 full minutes and 59 s, so it shows 59 minutes, and 7199 s is still 1 hour.
    const Case cases[] = {
        {59, "Offline for 59 second(s)", "Video lost for 59 second(s)"},
        {60, "Offline for 1 minute(s)", "Video lost for 1 minute(s)"},
        {3599, "Offline for 59 minute(s)", "Video lost for 59 minute(s)"},
        {3600, "Offline for 1 hour(s)", "Video lost for 1 hour(s)"},
        {7199, "Offline for 1 hour(s)", "Video lost for 1 hour(s)"},
    };
    FailoverPanel f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.seconds);
        // The seconds are stored silently and the status is announced, because the processor text
        // is rebuilt on the status.
        f.rig.model.values[FailoverPropertyModel::BackupAbsence] = c.seconds;
        f.rig.model.announce(FailoverPropertyModel::BackupStatus, status(Status::Absent));
        EXPECT_EQ(f.panel->backupStatusLabel->text(), c.offline);
        // The video text works the other way round: the status is stored first and the announced
        // seconds rebuild the text.
        f.rig.model.values[FailoverPropertyModel::PrimaryVideoStatus] = status(Status::Absent);
        f.rig.model.announce(FailoverPropertyModel::PrimaryVideoAbsence, c.seconds);
        EXPECT_EQ(f.panel->primaryVideoStatusLabel->text(), c.video);
    }
    // The seconds alone change nothing until the status is announced again.
    f.rig.model.announce(FailoverPropertyModel::BackupAbsence, 5u);
    // The model already holds 5, but the label keeps the text of the last table row, 7199 s.
    EXPECT_EQ(f.panel->backupStatusLabel->text(), "Offline for 1 hour(s)");
    // The status is the same as before. The fake announces it even so, and that makes the panel
    // read the new seconds.
    f.rig.model.announce(FailoverPropertyModel::BackupStatus, status(Status::Absent));
    EXPECT_EQ(f.panel->backupStatusLabel->text(), "Offline for 5 second(s)");
}

TEST(FailoverPanel, RoleDecidesTheTextsAndTheLocalColumn)
{
    struct Case
    {
        QVariant role;
        QString failText;
        QString videoText;
        bool localIsBackup;
    };
    // A role that is not a FailoverRole at all, like the string in the last row, gives the same
    // texts and columns as Primary.
    const Case cases[] = {
        {QVariant::fromValue(FailoverRole::Backup), "If primary processor fails for",
         "If primary video source lost for", true},
        {QVariant::fromValue(FailoverRole::Primary), "If backup processor fails for", "If backup video source lost for",
         false},
        {QVariant(QStringLiteral("junk")), "If backup processor fails for", "If backup video source lost for", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failText.toStdString() + (c.role.isValid() ? "" : " (invalid)"));
        FailoverPanel f;
        // A child of a window that was never shown reports isVisible() as false, so the keyboard
        // checks below need a shown panel.
        f.panel->show();
        f.rig.model.values[FailoverPropertyModel::Role] = c.role;
        f.rig.model.announce(FailoverPropertyModel::Role, c.role);
        // Announced after the role, when the panel knows which column belongs to the partner. For
        // Backup the text lands in the primary column.
        f.rig.model.announce(FailoverPropertyModel::PartnerText, QStringLiteral("Unit (VR-0042)"));
        EXPECT_EQ(f.panel->partnerFailEdit->text(), c.failText);
        EXPECT_EQ(f.panel->partnerVideoFailEdit->text(), c.videoText);
        ElidedLabel *local = c.localIsBackup ? f.panel->backupSerialLabel : f.panel->primarySerialLabel;
        ElidedLabel *partner = c.localIsBackup ? f.panel->primarySerialLabel : f.panel->backupSerialLabel;
        EXPECT_EQ(local->text(), "This processor");
        EXPECT_EQ(partner->text(), "Unit (VR-0042)");
        QLabel *localHeading = c.localIsBackup ? f.panel->backupLabel : f.panel->primaryLabel;
        QLabel *partnerHeading = c.localIsBackup ? f.panel->primaryLabel : f.panel->backupLabel;
        // Only the local heading is white. The partner's is compared with the panel's own palette
        // instead of a fixed colour, so the check holds under any style.
        EXPECT_EQ(localHeading->palette().color(QPalette::WindowText), QColor(Qt::white));
        EXPECT_EQ(partnerHeading->palette().color(QPalette::WindowText),
                  f.panel->palette().color(QPalette::WindowText));
        QLabel *localKeys = c.localIsBackup ? f.panel->backupKeyboardImageLabel : f.panel->primaryKeyboardImageLabel;
        QLabel *partnerKeys = c.localIsBackup ? f.panel->primaryKeyboardImageLabel : f.panel->backupKeyboardImageLabel;
        EXPECT_TRUE(localKeys->isVisible());
        EXPECT_FALSE(partnerKeys->isVisible());
    }
}

TEST(FailoverPanel, MissingSerialShowsADash)
{
    FailoverPanel f;
    // The role is still Primary from the setup, so the partner is the backup column. An invalid
    // QVariant stands for a serial the model does not have.
    f.rig.model.announce(FailoverPropertyModel::PartnerText, QVariant());
    EXPECT_EQ(f.panel->backupSerialLabel->text(), "-");
    EXPECT_EQ(f.panel->primarySerialLabel->text(), "This processor");
}

TEST(FailoverPanel, StatusTextsColoursAndPictures)
{
    struct Case
    {
        QVariant value;
        QString text;
        QColor colour; // invalid: the panel's own
        const char *picture;
    };
    // The plain int in the last row is treated like None. It follows Active, so it also proves
    // that the white text goes back to the panel's own colour.
    const Case cases[] = {
        {status(Status::None), "-", QColor(), ":/renders/Varro_halo_none.png"},
        {status(Status::Offline), "Offline", QColor(225, 29, 37), ":/renders/Varro_halo_red.png"},
        {status(Status::Standby), "Standby", QColor(0, 121, 191), ":/renders/Varro_halo_blue.png"},
        {status(Status::Active), "Active", QColor(Qt::white), ":/renders/Varro_halo_white.png"},
        {QVariant(7), "-", QColor(), ":/renders/Varro_halo_none.png"},
    };
    FailoverPanel f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        f.rig.model.announce(FailoverPropertyModel::PrimaryStatus, c.value);
        EXPECT_EQ(f.panel->primaryStatusLabel->text(), c.text);
        const QColor expected = c.colour.isValid() ? c.colour : f.panel->palette().color(QPalette::WindowText);
        EXPECT_EQ(f.panel->primaryStatusLabel->palette().color(QPalette::WindowText), expected);
        // Qt::ReturnByValue selects the pixmap() overload that returns the pixmap itself instead
        // of a pointer to it.
        const QImage shown = f.panel->primaryImageLabel->pixmap(Qt::ReturnByValue).toImage();
        EXPECT_FALSE(shown.isNull());
        EXPECT_TRUE(Grabs::sameImage(shown, f.picture(c.picture), QStringLiteral("failover-%1").arg(c.text)));
    }
    // A status above 4 leaves the label and the picture as they were.
    f.rig.model.announce(FailoverPropertyModel::PrimaryStatus, status(Status::Active));
    // This one carries the enum type, so unlike the plain 7 above it is read as a status, with the
    // value 5. Active is announced just before to give the label a known text and picture to keep.
    f.rig.model.announce(FailoverPropertyModel::PrimaryStatus, QVariant::fromValue(Status(5)));
    EXPECT_EQ(f.panel->primaryStatusLabel->text(), "Active");
    EXPECT_TRUE(Grabs::sameImage(f.panel->primaryImageLabel->pixmap(Qt::ReturnByValue).toImage(),
                                 f.picture(":/renders/Varro_halo_white.png"), "failover-status-5"));
}

TEST(FailoverPanel, VideoStatusTexts)
{
    struct Case
    {
        QVariant value;
        QString text;
        QColor colour;
    };
    // Offline and Standby have texts for a processor but show only a dash for a video source.
    // Absent is left to the durations test, since its text depends on the seconds.
    const Case cases[] = {
        {status(Status::Active), "Video source OK", QColor(Qt::white)},
        {status(Status::None), "-", QColor()},
        {status(Status::Offline), "-", QColor()},
        {status(Status::Standby), "-", QColor()},
    };
    FailoverPanel f;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        f.rig.model.announce(FailoverPropertyModel::BackupVideoStatus, c.value);
        EXPECT_EQ(f.panel->backupVideoStatusLabel->text(), c.text);
        const QColor expected = c.colour.isValid() ? c.colour : f.panel->palette().color(QPalette::WindowText);
        EXPECT_EQ(f.panel->backupVideoStatusLabel->palette().color(QPalette::WindowText), expected);
    }
}

TEST(FailoverPanel, TimeoutsStayWithinOneHour)
{
    FailoverPanel f;
    for (DragValWidget *timeout : {f.panel->partnerFailTimeoutEdit, f.panel->partnerVideoFailTimeoutEdit}) {
        EXPECT_EQ(timeout->minimum(), 1);
        EXPECT_EQ(timeout->maximum(), 3600);
    }
    // Values outside the range are pulled to the nearer end: 5000 becomes 3600, and the 0 below
    // becomes 1.
    f.rig.model.announce(FailoverPropertyModel::PartnerTimeout, 5000u);
    EXPECT_EQ(f.panel->partnerFailTimeoutEdit->value(), 3600);
    f.rig.model.announce(FailoverPropertyModel::PartnerVideoTimeout, 0u);
    EXPECT_EQ(f.panel->partnerVideoFailTimeoutEdit->value(), 1);
    // Shown values never go back to the model as edits.
    EXPECT_TRUE(f.rig.model.sets.empty());
    // Setting the value on the widget counts as an edit by the user and reaches the model exactly
    // once. The record was empty until now, so entry 0 is this edit.
    f.panel->partnerFailTimeoutEdit->setValue(30);
    ASSERT_EQ(f.rig.model.sets.size(), 1u);
    EXPECT_EQ(f.rig.model.sets[0].property, int(FailoverPropertyModel::PartnerTimeout));
    EXPECT_EQ(f.rig.model.sets[0].value, QVariant(30));
}

TEST(FailoverPanel, RefusedEnableRevertsTheBox)
{
    FailoverPanel f;
    f.panel->show();
    f.rig.model.announce(FailoverPropertyModel::FailoverEnabled, true);
    ASSERT_TRUE(f.panel->enableEdit->isChecked());
    // From here the fake still records each edit but returns false. Its setValue() never touches
    // the stored value, so the model keeps true while the click asks for false.
    f.rig.model.refuse = true;
    // The click goes near the left edge, onto the box itself, because the middle of a wide check
    // box may lie outside the area that reacts.
    QTest::mouseClick(f.panel->enableEdit, Qt::LeftButton, {}, QPoint(4, f.panel->enableEdit->height() / 2));
    ASSERT_EQ(f.rig.model.sets.size(), 1u);
    EXPECT_EQ(f.rig.model.sets[0].value, QVariant(false));
    EXPECT_TRUE(f.panel->enableEdit->isChecked());
}

TEST(FailoverPanel, PreferPrimaryFollowsItsFlags)
{
    FailoverPanel f;
    // The box belongs to the property three after FirstMode. Without a stored entry the fake
    // reports Enabled and Visible, so the empty flags have to be announced explicitly.
    f.rig.model.announceFlags(FailoverPropertyModel::FirstMode + 3, AbstractPropertyModel::Flags());
    EXPECT_FALSE(f.panel->preferPrimaryEdit->isEnabled());
    f.rig.model.announceFlags(FailoverPropertyModel::FirstMode + 3, AbstractPropertyModel::Enabled);
    EXPECT_TRUE(f.panel->preferPrimaryEdit->isEnabled());
}

TEST(FailoverPanel, FailoverButtonShowsTheModelsAction)
{
    FailoverPanel f;
    // A tool button takes over the enabled state of its default action. That is why switching the
    // action below reaches the button without any announcement by the model.
    EXPECT_EQ(f.panel->failoverButton->defaultAction(), f.failover);
    EXPECT_EQ(f.panel->failoverButton->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    f.failover->setEnabled(false);
    EXPECT_FALSE(f.panel->failoverButton->isEnabled());
    f.failover->setEnabled(true);
    EXPECT_TRUE(f.panel->failoverButton->isEnabled());
    // The reset action is looked for in the panel's own action list, not on a button.
    EXPECT_TRUE(f.panel->actions().contains(f.reset));
    EXPECT_EQ(f.panel->shownTitle(), "Failover");
}

} // namespace
