// A background operation whose work is whatever the test gives it.
#pragma once

#include "kvnative/tasks/longtask.h"
#include "support/windows/hostobjects.h"

#include <functional>

namespace kelvane::test {

class Task final : public win::CLongTask {
public:
    using Body = std::function<HRESULT(ProgressRange, const CancelFlag&, ComPtr<IUnknown>&)>;
    using CLongTask::startTask;

    explicit Task(Body body) : body_(std::move(body)) {}

private:
    HRESULT taskMain(ProgressRange range, const CancelFlag& cancel, ComPtr<IUnknown>& result) override
    {
        return body_(range, cancel, result);
    }

    Body body_;
};

inline ComPtr<Task> makeTask(Task::Body body)
{
    ComPtr<Task> task;
    throwIfFailed(createInstance(task, std::move(body)));
    return task;
}

} // namespace kelvane::test
