// Collects what the view reports to its pick callback. The callback has no context, so one log exists at a time.
#pragma once

#include "kvcore/utils/vector.h"

#include <kelvane/view.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

namespace kelvane::test {

struct ReportedPick {
    Int2 position;
    PickKind kind;
    const iModel* model = nullptr;

    friend bool operator==(const ReportedPick&, const ReportedPick&) = default;
    friend std::ostream& operator<<(std::ostream& out, const ReportedPick& pick)
    {
        return out << "kind " << pick.kind << " at " << pick.position.x << ", " << pick.position.y << ": "
                   << pick.model;
    }
};

class PickLog {
public:
    PickLog() { current_ = this; }
    ~PickLog() { current_ = nullptr; }

    static void KELVANE_CALL callback(const POINT* position, PickKind kind, iModel* model)
    {
        current_->picks_.push_back({{position->x, position->y}, kind, model});
        if (current_->onPick)
            current_->onPick();
    }

    // Those since the last call.
    std::vector<ReportedPick> take() { return std::exchange(picks_, {}); }

    std::function<void()> onPick;

private:
    static inline PickLog* current_ = nullptr;
    std::vector<ReportedPick> picks_;
};

} // namespace kelvane::test
