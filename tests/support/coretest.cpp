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

std::vector<std::string> LogLines::failures() const
{
    std::vector<std::string> names;
    for (const Line& line : lines()) {
        const std::size_t site = line.text.find(" (");
        if (site != std::string::npos && line.text.find(", line ", site) != std::string::npos)
            names.push_back(line.text.substr(0, site));
    }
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
