// The reference jobs, from the STL file to the saved frames, through the DLL as a host runs them.
#include "bench.h"

#include "support/scratchfolder.h"
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include <algorithm>
#include <array>
#include <map>

namespace kelvane::bench {
namespace {

constexpr float kRadius = 10;
constexpr int kSmall = 20'000, kLarge = 1'000'000;

constexpr std::string_view kLoad = "load and place", kSearch = "find unsupported areas", kGrow = "grow supports",
                           kSlice = "slice", kCompress = "compress", kSave = "save";

void check(HRESULT code)
{
    throwIfFailed(Status(code));
}

template <class Interface>
test::ComPtr<Interface> resultOf(test::TaskOutcome<Interface> outcome)
{
    // The task's own failure code comes first; a success without a result then becomes
    // E_UNEXPECTED, so callers can use the pointer unchecked.
    check(outcome.code);
    check(outcome.result ? S_OK : E_UNEXPECTED);
    return std::move(outcome.result);
}

// The seconds that each stage of one job took.
using StageTimes = std::map<std::string_view, double>;

// Host comes before HostView among the bases because HostView is constructed from it. One job
// object is run several times, so run() has to leave the view as empty as it found it.
class SphereJob : test::Host, test::HostView {
public:
    // A sphere that is lifted off the plate gets supports.
    SphereJob(int triangleCount, float lift)
        : HostView(static_cast<Host&>(*this)), lift_(lift),
          file_(folder_.write("sphere.stl", test::binaryStl(test::sphere({}, kRadius, triangleCount))))
    {
        check(createApplication());
        openView();
        drawFrame();
    }

    StageTimes run()
    {
        StageTimes times;
        test::ComPtr<iModel> model;
        // The centre goes to the plate plus lift plus radius, so the lowest point is exactly lift
        // above the plate: 0 rests on it, 3 leaves a gap of 3.
        times[kLoad] = seconds([&] {
            check(app->loadModel(file_.c_str(), 0, nullptr, model.put()));
            check(view->AddModel(model.get()));
            place(model, Matrix::translation({0, 0, test::kPlate + lift_ + kRadius}));
        });
        // Without a lift, the search and grow stages get no entry in the map at all; reportStages
        // uses this to skip their lines.
        if (lift_ > 0)
            support(times);

        test::ComPtr<iLayers> layers;
        test::HostArchive archive;
        times[kSlice] = seconds([&] { layers = resultOf(slice(test::defaultSlicingParameters())); });
        times[kCompress] = seconds([&] { check(layers->kompress(nullptr)); });
        times[kSave] = seconds([&] { check(layers->save(&archive, 0, 0)); });

        // The frame is what makes the view let go of them.
        check(view->ClearSupports());
        check(view->RemoveModel(model.get()));
        drawFrame();
        return times;
    }

private:
    void support(StageTimes& times)
    {
        test::ComPtr<iUnsupportedSet> areas;
        times[kSearch] = seconds([&] { areas = resultOf(findUnsupported()); });
        // Refreshing the view counts as growing. The result of the build is dropped here, but
        // resultOf still throws if there is none.
        times[kGrow] = seconds([&] {
            resultOf(buildSupports(areas.get()));
            check(view->RefreshSupports());
        });
    }

    const float lift_;
    // Declared before file_, whose initialiser writes into this folder.
    const test::ScratchFolder folder_;
    const Path file_;
};

class JobRuns {
public:
    JobRuns(int triangleCount, float lift)
    {
        // Local, so the host, the view and the STL file are gone before any stage is reported;
        // only the times are kept.
        SphereJob job(triangleCount, lift);
        report("peak memory before the first job", peakMegabytes(), "MB");
        std::ranges::generate(runs_, [&] { return job.run(); });
    }

    void reportStages(double targetSeconds) const
    {
        const auto stages = {kLoad, kSearch, kGrow, kSlice, kCompress, kSave};
        // The median of the five totals, which need not equal the sum of the stage medians printed
        // below it.
        report("from the file to saved frames", medianOf(stages), "s", atMost(targetSeconds));
        for (const std::string_view stage : stages)
            if (runs_[0].contains(stage))
                report("  " + std::string(stage), medianOf({stage}), "s");
        // A median of five hides a slow first run, so that run gets a line of its own.
        report("the first job of the process", sum(runs_[0], stages), "s");
    }

    double medianOf(std::initializer_list<std::string_view> stages) const
    {
        // median() calls this kMedianRuns times and runs_ has as many elements, so the iterator
        // steps through each run once and never reads past the end.
        return median([&, run = runs_.begin()]() mutable { return sum(*run++, stages); });
    }

private:
    // Takes a copy because operator[] inserts a missing stage, with 0 seconds. A job without
    // supports can thus be summed over all six stages.
    static double sum(StageTimes times, std::initializer_list<std::string_view> stages)
    {
        double total = 0;
        for (const std::string_view stage : stages)
            total += times[stage];
        return total;
    }

    std::array<StageTimes, kMedianRuns> runs_;
};

} // namespace

KV_BENCHMARK(jobSmallSphere)
{
    JobRuns(kSmall, 0).reportStages(0.6);
}

KV_BENCHMARK(jobSmallSphereWithSupports)
{
    // Kept in a variable so that both reports draw on the same five runs.
    const JobRuns runs(kSmall, 3);
    runs.reportStages(0.5);
    report("search and generation", runs.medianOf({kSearch, kGrow}), "s", atMost(0.3));
}

KV_BENCHMARK(jobLargeSphere)
{
    JobRuns(kLarge, 0).reportStages(2.5);
    setMemoryTarget(400);
}

} // namespace kelvane::bench
