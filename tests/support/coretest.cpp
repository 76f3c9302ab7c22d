/*
 * Answers questions about a log that other threads may still be writing to. Each query works on
 * the copy that lines() takes under the lock, so the mutex is not held while text is searched, and
 * two queries in a row may see different states.
 */
#include "support/coretest.h"

#include <algorithm>

namespace kelvane::test {

std::vector<LogLines::Line> LogLines::lines() const
{
    const std::lock_guard lock(mutex_);
    return lines_;
}

int LogLines::count(std::string_view fragment) const
{
    return int(std::ranges::count_if(lines(),
                                     [&](const Line& line) { return line.text.find(fragment) != std::string::npos; }));
}

bool LogLines::hasFailure(std::string_view name) const
{
    const std::string start = std::string(name) + " (";
    return std::ranges::any_of(lines(), [&](const Line& line) { return line.text.starts_with(start); });
}

std::vector<std::string> LogLines::failureSites() const
{
    std::vector<std::string> sites;
    for (const Line& line : lines()) {
        const std::size_t end = line.text.find(", line ");
        if (line.level == LogLevel::Error && end != std::string::npos && line.text.find(" (") < end)
            sites.push_back(line.text.substr(0, end) + ")");
    }
    return sites;
}

std::vector<std::string> LogLines::failures() const
{
    std::vector<std::string> names = failureSites();
    for (std::string& name : names)
        name.erase(name.find(" ("));
    return names;
}

void LogLines::clear()
{
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

void LogLines::add(Line line)
{
    const std::lock_guard lock(mutex_);
    lines_.push_back(std::move(line));
}

} // namespace kelvane::test
