#pragma once
// nginx as the servers' benchmark anchor: started on a free port of 127.0.0.1 with a
// configuration in a temporary folder of its own, answering every GET with one constant JSON
// body, one request a connection as asked; stopped with the object.

#include "LoopbackClient.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

class NginxServer
{
public:
    // workers 0: as many as the machine has cores ("auto").
    NginxServer(const QByteArray &body, int workers)
    {
        if (!m_dir.isValid())
            return;
        const quint16 freePort = unusedPort();
        const QByteArray dir = m_dir.path().toUtf8();
        QFile config(m_dir.filePath(QStringLiteral("nginx.conf")));
        if (!freePort || !config.open(QIODevice::WriteOnly))
            return;
        config.write("daemon off;\nworker_processes " + (workers > 0 ? QByteArray::number(workers) : "auto") +
                     ";\npid " + dir + "/nginx.pid;\nerror_log " + dir + "/error.log;\n" +
                     "events { worker_connections 8192; }\nhttp {\n  access_log off;\n" + "  client_body_temp_path " +
                     dir + "/body;\n  proxy_temp_path " + dir + "/proxy;\n  fastcgi_temp_path " + dir +
                     "/fastcgi;\n  uwsgi_temp_path " + dir + "/uwsgi;\n  scgi_temp_path " + dir + "/scgi;\n" +
                     "  server {\n    listen 127.0.0.1:" + QByteArray::number(freePort) +
                     ";\n    location / { default_type application/json; return 200 '" + body + "'; }\n  }\n}\n");
        config.close();
        const QByteArray configPath = config.fileName().toUtf8();
        const QByteArray errorLog = dir + "/error.log";
        m_pid = fork();
        if (m_pid == 0) {
            execlp("nginx", "nginx", "-p", dir.constData(), "-e", errorLog.constData(), "-c", configPath.constData(),
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        if (m_pid < 0)
            return;
        for (int i = 0; i < 500; ++i) {
            const int fd = connectLoopback(freePort);
            if (fd >= 0) {
                ::close(fd);
                m_port = freePort;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    ~NginxServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // 0 when nginx did not start (not installed, or the port was taken meanwhile).
    quint16 port() const { return m_port; }

private:
    static quint16 unusedPort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        quint16 port = 0;
        if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    QTemporaryDir m_dir;
    pid_t m_pid = -1;
    quint16 m_port = 0;
};
