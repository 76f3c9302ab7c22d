// A pipeline on the producer's worker threads. One producer submits batches; each is processed on a worker, or by the
// producer itself when none is idle or no thread takes it up, and every output is consumed on the producer's thread, in
// the order in which they finish. Only the producer calls these methods. An exception of either function leaves from
// submit or waitAll, after which the pipeline can only be destroyed.
#pragma once

#include "kvcore/platform/sync.h"
#include "kvcore/platform/workgroup.h"
#include "kvcore/utils/failure.h"
#include "kvcore/utils/firstexception.h"
#include "kvcore/utils/parallel.h"

#include <algorithm>
#include <deque>
#include <new>
#include <vector>

namespace kelvane {

template <class Input, class Output>
class ParallelCompute {
public:
    // The output that `process` gets still holds an earlier result, so that its memory can be used again.
    ParallelCompute(std::function<void(const Input&, Output&)> process, std::function<void(const Output&)> consume)
        : process_(std::move(process)), consume_(std::move(consume))
    {
    }

    // Leaves one thread of the machine to the producer. Running out of memory is left to the caller to report; a
    // second call is reported here.
    Status startup()
    try {
        if (!workers_.empty())
            return KV_FAIL(kAlreadyStarted);
        const int count = std::max(maxThreads() - 1, 1);
        idle_.reserve(count);
        finished_.reserve(count);
        for (int index = 0; index < count; ++index)
            idle_.push_back(&workers_.emplace_back(*this));
        return kOk;
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    KV_GUARD

    // May exchange the batch for an earlier one.
    void submit(Input& batch)
    {
        drain();
        if (idle_.empty()) {
            process_(batch, ownOutput_);
            consume_(ownOutput_);
            return;
        }
        Worker& worker = *idle_.back();
        std::swap(batch, worker.input);
        worker.work.submit();
        idle_.pop_back();
    }

    // Returns when every batch has been consumed; one that no worker has taken up is processed here. Destruction waits
    // for the workers too, but drops their outputs.
    void waitAll()
    {
        for (Worker& worker : workers_)
            worker.work.wait();
        drain();
    }

private:
    struct Worker {
        explicit Worker(ParallelCompute& owner)
            : work(owner.threads_.pool(), [this, &owner] { owner.workCallback(*this); })
        {
        }

        Input input;
        Output output;
        FirstException failure;
        WorkGroup work;
    };

    void workCallback(Worker& worker)
    {
        worker.failure.guard([&] { process_(worker.input, worker.output); });
        const std::lock_guard lock(mutex_);
        finished_.push_back(&worker);
    }

    Worker* takeFinished()
    {
        const std::lock_guard lock(mutex_);
        if (finished_.empty())
            return nullptr;
        Worker* first = finished_.front();
        finished_.erase(finished_.begin());
        return first;
    }

    void drain()
    {
        while (Worker* worker = takeFinished()) {
            idle_.push_back(worker);
            worker->failure.rethrow();
            consume_(worker->output);
        }
    }

    std::function<void(const Input&, Output&)> process_;
    std::function<void(const Output&)> consume_;
    Output ownOutput_;
    std::vector<Worker*> idle_;

    Mutex mutex_;
    std::vector<Worker*> finished_; // under the mutex; has room for all, so that a worker can always report back

    KeepWorkers threads_;
    std::deque<Worker> workers_;
};

} // namespace kelvane
