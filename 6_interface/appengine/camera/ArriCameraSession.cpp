/*
 * Drives the camera login as a state machine fed from outside: received() cuts bytes into
 * messages, handle() picks a method by command, and each login step checks m_state, sends the next
 * request and moves on. The normal path is welcome, challenge, password result, variables result,
 * then Streaming, where events go to the values hook. An unexpected result code is only logged and
 * leaves the state as it was, so the retry in tick() is what ends a stuck login. connected() must
 * come before the first bytes, because a welcome is accepted only in AwaitingWelcome.
 */
#include "appengine/camera/ArriCameraSession.h"

#include "vortan_core/Log.h"

#include <QCryptographicHash>

using namespace arri;

namespace {

// Variable ids as they appear in requests and as the first half of each id and value pair in
// replies and events.
constexpr uint16_t CameraTypeVariable = 1;
constexpr uint16_t FirstValueVariable = 99;
constexpr uint16_t ThirdValueVariable = 97;
// Each code is recognised in one reply only: 8 in the welcome, 4 in the password result. Elsewhere
// it is logged as unexpected.
constexpr int TooManyClientsResult = 8;
constexpr int WrongPasswordResult = 4;

} // namespace

ArriCameraSession::ArriCameraSession(Hooks hooks) : m_hooks(std::move(hooks)) { }

// The login states fall to the default, so a login in progress reports 0 just like no connection.
// The numbers are not those of the enum: TooManyClients is 6 there and 4 here.
uint8_t ArriCameraSession::reportedState(ConnectionState state)
{
    switch (state) {
    case Streaming:
        return 5;
    case TooManyClients:
        return 4;
    case WrongPassword:
        return 3;
    default:
        return 0;
    }
}

void ArriCameraSession::connected(int64_t nowMs)
{
    // A partial message left from the previous connection would shift every header boundary of the
    // new stream.
    m_reader.clear();
    m_state = AwaitingWelcome;
    m_lastAttemptMs = nowMs + RetryMs;
}

void ArriCameraSession::disconnected()
{
    m_reader.clear();
    m_state = Disconnected;
}

// One call may bring part of a message or several. Messages ahead of an oversized one are still
// handled, because failure is checked after the loop.
void ArriCameraSession::received(const QByteArray &bytes)
{
    m_reader.append(bytes);
    Message message;
    while (m_reader.next(&message))
        handle(message);
    if (m_reader.failed()) {
        logMessage(LogPriorities::Error, "Camera message above %u bytes, connection dropped\n", unsigned(MaxPayload));
        // Clearing also resets the failed flag, without which the reader would ignore all later
        // bytes.
        m_reader.clear();
        if (m_hooks.dropConnection)
            m_hooks.dropConnection();
    }
}

void ArriCameraSession::tick(int64_t nowMs)
{
    if (m_state == Streaming) {
        send(ArriPacket(Live));
        return;
    }
    if (nowMs > m_lastAttemptMs + RetryMs) {
        // Noted before the hook runs, so that a connected() called from within the hook is not
        // overwritten. The comparison is strict: with a last attempt at 0, a tick at 10000 does
        // nothing and one at 10001 reconnects.
        m_lastAttemptMs = nowMs;
        if (m_hooks.reconnect)
            m_hooks.reconnect();
    }
}

void ArriCameraSession::send(const ArriPacket &packet)
{
    if (m_hooks.send)
        m_hooks.send(packet.bytes());
}

void ArriCameraSession::enter(ConnectionState state)
{
    // Set before the hook, so that a hook calling state() sees the new state. The intermediate
    // login steps assign m_state directly and are not reported.
    m_state = state;
    if (m_hooks.stateReported)
        m_hooks.stateReported();
}

void ArriCameraSession::handle(const Message &message)
{
    const QVariantList values = decodeValues(message.payload);
    switch (message.command) {
    case Welcome:
        welcome(values);
        return;
    case RequestPasswordChallenge:
        challenge(values);
        return;
    case Password:
        passwordResult(values);
        return;
    case RequestVariables:
        variablesResult(values);
        return;
    case GetVariable:
        variableReply(values);
        return;
    case None:
        // Events carry no command code of their own, so the kind tells them apart; those arriving
        // before Streaming are dropped.
        if (message.kind == Event && m_state == Streaming)
            event(values);
        return;
    default:
        return;
    }
}

void ArriCameraSession::welcome(const QVariantList &values)
{
    if (m_state != AwaitingWelcome) {
        logMessage(LogPriorities::Info, "Got unexpected welcome packet\n");
        return;
    }
    const int result = resultCode(values);
    if (result == 0) {
        if (values.size() >= 2) {
            uint16_t version = 0;
            wordOf(values[1], &version);
            // The high byte is the major number and the low byte the minor: 0x0102 is logged as
            // 1.2.
            logMessage(LogPriorities::Warning, "Discovered Arri camera, protocol version %d.%d\n", version >> 8,
                       version & 0xFF);
        }
        send(ArriPacket(RequestPasswordChallenge));
        m_state = AwaitingChallenge;
    } else if (result == TooManyClientsResult) {
        enter(TooManyClients);
    } else {
        logMessage(LogPriorities::Error, "Got unexpected welcome packet result %d\n", result);
    }
}

void ArriCameraSession::challenge(const QVariantList &values)
{
    if (m_state != AwaitingChallenge) {
        logMessage(LogPriorities::Info, "Got unexpected password challenge reply packet\n");
        return;
    }
    const int result = resultCode(values);
    if (result != 0) {
        logMessage(LogPriorities::Error, "Got unexpected password challenge packet result %d\n", result);
        return;
    }
    const QByteArray challengeBytes = values.size() >= 2 ? values[1].toByteArray() : QByteArray();
    QCryptographicHash digest(QCryptographicHash::Md5);
    // The order matters: password bytes first, then the challenge. The local 8-bit encoding means
    // a password with non-ASCII characters can give another digest under another locale.
    digest.addData(m_password.toLocal8Bit());
    digest.addData(challengeBytes);
    ArriPacket packet(Password);
    packet.appendData(digest.result());
    send(packet);
    m_state = AwaitingPasswordResult;
}

void ArriCameraSession::passwordResult(const QVariantList &values)
{
    if (m_state != AwaitingPasswordResult) {
        logMessage(LogPriorities::Info, "Got unexpected password reply packet\n");
        return;
    }
    const int result = resultCode(values);
    if (result == 0) {
        m_state = AwaitingVariablesResult;
        ArriPacket name(ClientName);
        name.appendText(m_clientName.toLocal8Bit());
        send(name);
        ArriPacket get(GetVariable);
        get.appendWord(CameraTypeVariable);
        send(get);
        // Only the reply to this request leads to Streaming; the camera type reply changes no
        // state.
        ArriPacket request(RequestVariables);
        request.appendWord(ThirdValueVariable);
        request.appendWord(FirstValueVariable);
        send(request);
    } else if (result == WrongPasswordResult) {
        enter(WrongPassword);
    } else {
        logMessage(LogPriorities::Error, "Got unexpected password packet result %d\n", result);
    }
}

void ArriCameraSession::variablesResult(const QVariantList &values)
{
    if (m_state != AwaitingVariablesResult)
        return;
    const int result = resultCode(values);
    if (result == 0)
        enter(Streaming);
    else
        logMessage(LogPriorities::Error, "Got unexpected request variable packet result %d\n", result);
}

void ArriCameraSession::variableReply(const QVariantList &values)
{
    if (resultCode(values) != 0)
        return;
    // Value 0 is the result code, so pairs start at 1; an id without a value after it is ignored.
    for (int i = 1; i + 1 < values.size(); i += 2) {
        uint16_t variable = 0;
        if (!wordOf(values[i], &variable) || variable != CameraTypeVariable)
            continue;
        QByteArray type = values[i + 1].toByteArray();
        // Cuts the text at the first zero byte, dropping any padding behind it.
        const int end = type.indexOf('\0');
        if (end >= 0)
            type.truncate(end);
        logMessage(LogPriorities::Warning, "Discovered Arri camera type \"%s\"", type.constData());
    }
}

void ArriCameraSession::event(const QVariantList &values)
{
    bool hasFirst = false;
    bool hasThird = false;
    double first = 0;
    double third = 0;
    for (int i = 0; i + 1 < values.size(); i += 2) {
        uint16_t variable = 0;
        if (!wordOf(values[i], &variable))
            continue;
        const double value = double(values[i + 1].toFloat());
        if (variable == FirstValueVariable) {
            hasFirst = true;
            first = value;
        } else if (variable == ThirdValueVariable) {
            hasThird = true;
            third = value;
        }
    }
    if (m_hooks.values)
        m_hooks.values(hasFirst, first, hasThird, third);
}
