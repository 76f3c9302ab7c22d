#include "support/coretest.h"

#include <algorithm>

namespace kelvane::test {

std::vector<CapturedLog::Line> CapturedLog::lines() const
{
    const std::lock_guard lock(mutex_);
    return lines_;
}

int CapturedLog::count(std::string_view fragment) const
{
    return int(std::ranges::count_if(lines(),
                                     [&](const Line& line) { return line.text.find(fragment) != std::string::npos; }));
}

bool CapturedLog::hasFailure(std::string_view name) const
{
    const std::string start = std::string(name) + " (";
    return std::ranges::any_of(lines(), [&](const Line& line) { return line.text.starts_with(start); });
}

void CapturedLog::clear()
{
    const std::lock_guard lock(mutex_);
    lines_.clear();
}

void CapturedLog::log(LogLevel level, LogCategory category, const char* text)
{
    const std::lock_guard lock(mutex_);
    lines_.push_back({level, category, text});
}

} // namespace kelvane::test
