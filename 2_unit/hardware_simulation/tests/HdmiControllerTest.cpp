// The simulated HDMI microcontroller answers the version query on its pseudo-terminal, opened as a
// serial port the way the firmware check opens "ttyS1".

#include "hardware_simulation/HdmiController.h"

#include <QSerialPort>

#include <gtest/gtest.h>

using namespace Simulation;

namespace {

class HdmiControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(controller.isRunning());
        port.setPortName(controller.portName());
        ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
        ASSERT_TRUE(port.setBaudRate(115200));
        ASSERT_TRUE(port.setDataBits(QSerialPort::Data8));
        ASSERT_TRUE(port.setParity(QSerialPort::NoParity));
        ASSERT_TRUE(port.setStopBits(QSerialPort::OneStop));
        ASSERT_TRUE(port.setFlowControl(QSerialPort::NoFlowControl));
    }

    // Writes "v" and reads the answer line; empty when none came within the wait.
    QByteArray query(int waitMs)
    {
        port.clear(QSerialPort::Input);
        port.write("v");
        port.flush();
        QByteArray line;
        while (!line.endsWith('\n') && port.waitForReadyRead(waitMs))
            line += port.readAll();
        return line;
    }

    Faults faults;
    HdmiController controller{faults};
    QSerialPort port;
};

TEST_F(HdmiControllerTest, AnswersTheVersionQuery)
{
    EXPECT_EQ(query(30000), "1.4.7\n");
    controller.setVersion(3, 1, 4, true);
    EXPECT_EQ(query(30000), "3.1.4.BETA\n");
    EXPECT_EQ(controller.queries(), 2);
    port.write("x\r\n");
    port.flush();
    EXPECT_FALSE(port.waitForReadyRead(50)) << "other bytes are ignored";
}

TEST_F(HdmiControllerTest, CanStaySilentOrAnswerMalformed)
{
    faults.inject("hdmi.silent", 1);
    EXPECT_EQ(query(100), QByteArray()) << "no reply from the controller";
    controller.setAnswer("1.x\n");
    EXPECT_EQ(query(30000), "1.x\n");
}

TEST_F(HdmiControllerTest, ThePortOpensAgainAfterAClose)
{
    port.close();
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    EXPECT_EQ(query(30000), "1.4.7\n");
}

} // namespace
