// The new-project form on the simulated unit: what it hands to the unit's application object
// becomes a project file in the library folder, listed by the library and open.
#include "management_app_local/tests/LocalTestSupport.h"

#include "widgets/project/CreateProjectWidget.h"

#include "zentavo_session_data/ProjectLibrary.h"
#include "zentavo_session_data/StorageLocations.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(CreateProjectFormOnTheUnit, CreatesTheProjectFileInTheLibrary)
{
    launched();
    ASSERT_NE(ProjectLibrary::instance(), nullptr);
    CreateProjectWidget form(&app());
    form.setPlatform(app().platformDefinition(), false);
    form.show();
    QSignalSpy accepted(&form, &CreateProjectWidget::accepted);
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("From the form"));
    const QString path = projectsDirectory() + QStringLiteral("/From the form.zvb");
    ASSERT_FALSE(QFileInfo::exists(path));

    QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("createButton")), Qt::LeftButton);
    EXPECT_EQ(accepted.size(), 1);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(QFileInfo(app().projectPath()).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    EXPECT_TRUE(
        pumpUntil([] { return ProjectLibrary::instance()->exists(QStringLiteral("From the form.zvb")); }, 5000));

    app().closeProjectPrivate();
    ProjectLibrary::instance()->removeFile(QStringLiteral("From the form.zvb"));
}
