// The video input endpoints over the unit's own project on the simulated unit: the active input
// and a port's settings read and set through the application's remote-control controller, and
// the signal the simulated board reports read back as the video processor records it.
#include "management_app_local/tests/LocalTestSupport.h"

#include "remote_api/RemoteIoController.h"
#include "remote_api/controller/LocalRemoteIoController.h"
#include "zentavo_objects/EditPreset.h"
#include "zentavo_objects/WellKnownObjects.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

class RemoteVideoInput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        launched();
        NewProjectData data;
        data.filePath = projectsDirectory() + QStringLiteral("/remote-inputs.zvb");
        ASSERT_TRUE(app().newProject(data));
        ASSERT_NE(app().remoteIoController(), nullptr);
    }
    void TearDown() override { app().closeProjectPrivate(); }

    RemoteApi::Response run(quint8 operation, const QString &path, const QVariantMap &body = {})
    {
        OperationInput input;
        input.operation = operation;
        input.path = RemoteApi::splitPath(path, QLatin1Char('/'));
        input.body = body;
        input.source = RemoteApi::ServerKind::Telnet;
        return app().remoteIoController()->remoteIo().handleOperation(input);
    }
    static std::string text(const QJsonObject &object)
    {
        return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    }
};

TEST_F(RemoteVideoInput, TheActivePortIsReadAndSetOverTheUnitsProject)
{
    const RemoteApi::Response active = run(RemoteApi::Operation::Get, QStringLiteral("input/active/source"));
    ASSERT_EQ(active.code, RemoteApi::Code::Ok) << text(active.result);
    const QJsonObject source = active.result.value(QStringLiteral("source")).toObject();
    const QString type = source.value(QStringLiteral("port-type")).toString();
    const int number = source.value(QStringLiteral("port-number")).toInt();
    ASSERT_FALSE(type.isEmpty()) << text(active.result);
    const QString port = QStringLiteral("input/ports/%1/%2/").arg(type).arg(number - 1);

    // Every endpoint of the port answers, the signal ones with what the video processor recorded.
    const RemoteApi::Response whole = run(RemoteApi::Operation::Get, port.chopped(1));
    EXPECT_EQ(whole.code, RemoteApi::Code::Ok) << text(whole.result) << whole.messages.join(u'\n').toStdString();

    const RemoteApi::Response set =
        run(RemoteApi::Operation::Set, port + QStringLiteral("proc-amp/contrast"), {{QString(), 80}});
    EXPECT_EQ(set.code, RemoteApi::Code::Ok) << set.messages.join(u'\n').toStdString();
    EXPECT_EQ(text(set.result), R"({"contrast":80})");
    const Archive::ConstObjectPtr holder = Archive::getObject(editPresetRef);
    const auto *preset = holder.as<EditPreset>();
    ASSERT_NE(preset, nullptr);
    ASSERT_NE(preset->videoInputPreset(preset->videoInput), nullptr);
    EXPECT_EQ(preset->videoInputPreset(preset->videoInput)->procAmp[1], 80);

    const RemoteApi::Response colour =
        run(RemoteApi::Operation::Set, port + QStringLiteral("controls/colour-space/colour"),
            {{QString(), QStringLiteral("rec-709")}});
    EXPECT_EQ(colour.code, RemoteApi::Code::Ok) << colour.messages.join(u'\n').toStdString();
    EXPECT_EQ(text(colour.result), R"({"colour":"rec-709"})");

    // A port the model lacks.
    EXPECT_EQ(run(RemoteApi::Operation::Get, QStringLiteral("input/ports/sdi/7")).code,
              RemoteApi::Code::BadParameterValue);
}

} // namespace
