#pragma once
// Collects every line written to the process log while it lives (from any thread). Header-only:
// a test that uses it links the logging library through the library it tests.

#include "vortan_core/Log.h"

#include <mutex>
#include <string>
#include <vector>

namespace testing_support {

class LogCapture
{
public:
    LogCapture() { addLogSink(&LogCapture::sink, this); }
    ~LogCapture() { removeLogSink(&LogCapture::sink, this); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The texts as delivered, one per log call.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }

    // Every text, each ended with a newline when it has none.
    std::string text() const
    {
        std::string all;
        for (const std::string &line : lines()) {
            all += line;
            if (line.empty() || line.back() != '\n')
                all += '\n';
        }
        return all;
    }

    bool contains(const std::string &part) const { return text().find(part) != std::string::npos; }

    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }

private:
    static void sink(LogPriority, time_t, const char *text, void *self)
    {
        auto *capture = static_cast<LogCapture *>(self);
        std::lock_guard<std::mutex> lock(capture->m_mutex);
        capture->m_lines.emplace_back(text);
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

} // namespace testing_support
