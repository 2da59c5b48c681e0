#include "video_engine/EngineTickStatistics.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

EngineTickStatistics::EngineTickStatistics(int64_t periodUs, int64_t tickUs)
    : m_periodUs(periodUs), m_tickUs(tickUs) { }

void EngineTickStatistics::setCount(const char *name, uint64_t total)
{
    for (Count &count : m_counts) {
        if (std::strcmp(count.name, name) == 0) {
            count.total = total;
            return;
        }
    }
    m_counts.push_back({name, total, 0});
}

std::optional<QString> EngineTickStatistics::add(int64_t startUs, int64_t endUs)
{
    if (!m_firstStartUs)
        m_firstStartUs = startUs;
    m_workUs.push_back(std::max<int64_t>(0, endUs - startUs));
    const int64_t spanUs = endUs - *m_firstStartUs;
    if (spanUs < m_periodUs)
        return std::nullopt;
    QString line = report(spanUs);
    m_workUs.clear();
    m_firstStartUs.reset();
    return line;
}

QString EngineTickStatistics::report(int64_t spanUs)
{
    std::sort(m_workUs.begin(), m_workUs.end());
    const size_t count = m_workUs.size();
    // The nearest-rank percentiles of the sorted work times.
    const auto rank = [&](size_t percent) { return m_workUs[(count * percent + 99) / 100 - 1]; };
    const auto ms = [](int64_t us) { return QString::number(double(us) / 1000.0, 'f', 2); };
    const auto overruns = size_t(m_workUs.end() - std::upper_bound(m_workUs.begin(), m_workUs.end(), m_tickUs));
    QString line =
        QStringLiteral("Engine ticks: %1 in %2 s, work median %3 ms, 99th percentile %4 ms, longest %5 ms, "
                       "%6 over the %7 ms period")
            .arg(count)
            .arg(QString::number(double(spanUs) / 1e6, 'f', 1), ms(rank(50)), ms(rank(99)), ms(m_workUs.back()))
            .arg(overruns)
            .arg(m_tickUs / 1000);
    for (Count &counted : m_counts) {
        if (counted.total <= counted.reported)
            continue;
        line += QStringLiteral(", %1 %2 (%3 in all)")
                    .arg(counted.total - counted.reported)
                    .arg(QLatin1String(counted.name))
                    .arg(counted.total);
        counted.reported = counted.total;
    }
    return line;
}

std::optional<int64_t> EngineTickStatistics::periodFromEnvironment()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("CORVANE_STATUS_LOG_SECONDS", &ok);
    if (!ok || seconds < 1 || seconds > 3600)
        return std::nullopt;
    return int64_t(seconds) * 1000000;
}
