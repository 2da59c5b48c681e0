/*
 * Keeps a failure plan and a call counter for each named point, both under one lock. A simulated
 * call asks take, which counts it and then consults the plan. A new plan replaces the point's
 * earlier one; clear leaves the counter alone, while clearAll resets both.
 */
#include "hardware_simulation/Faults.h"

namespace Simulation {

void Faults::inject(const std::string &point, int error, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plans[point] = Plan{error, count, 0};
}

void Faults::injectAfter(const std::string &point, int passing, int error, int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plans[point] = Plan{error, count, passing};
}

void Faults::clear(const std::string &point)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plans.erase(point);
}

void Faults::clearAll()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_plans.clear();
    m_calls.clear();
}

int Faults::take(const std::string &point)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_calls[point];
    auto plan = m_plans.find(point);
    if (plan == m_plans.end())
        return 0;
    if (plan->second.passing > 0) {
        --plan->second.passing;
        return 0;
    }
    const int error = plan->second.error;
    // With a count of 2, the first failure leaves 1 and the second reaches 0 and removes the plan;
    // Always is never counted down.
    if (plan->second.remaining != Always && --plan->second.remaining <= 0)
        m_plans.erase(plan);
    return error;
}

int Faults::calls(const std::string &point) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    auto found = m_calls.find(point);
    return found == m_calls.end() ? 0 : found->second;
}

} // namespace Simulation
