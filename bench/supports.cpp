// Finding, growing and editing supports, in the core: no GPU buffer is made.
#include "bench.h"

#include "kvcore/config/environment.h"
#include "kvcore/supports/manual/manualsupports.h"
#include "kvcore/utils/failure.h"
#include "support/supportsjob.h"

namespace kelvane::bench {
namespace {

// Publishes itself for as long as it lives and withdraws the pointer before it goes away. The
// cases declare it first, so it is destroyed after the job that works under it.
struct DefaultPrinter : Environment {
    DefaultPrinter() { publishEnvironment(this); }
    ~DefaultPrinter() { publishEnvironment(nullptr); }
};

// Gives a little over 1,000 supports.
constexpr float kSlabSpacing = 0.68f;

// A slab 40 by 22 and 2 thick whose underside lies at z = 10. Its solid member is initialised
// before the constructor body runs, so add() gets the finished triangles.
struct SlabJob : test::SupportsJob {
    explicit SlabJob(float spacing)
    {
        parameters.areaSpacing = spacing;
        parameters.minPointDistance = 0;
        add(solid);
    }

    std::uint32_t underside() const
    {
        // The index of the first triangle whose normal points down. The box has a bottom, so the
        // search does not run to the end.
        const auto facesDown = [](const Triangle& t) { return faceNormal(t[0], t[1], t[2]).z < 0; };
        return std::uint32_t(std::ranges::find_if(solid, facesDown) - solid.begin());
    }

    const test::Triangles solid = test::box({-20, -11, 10}, {20, 11, 12});
};

} // namespace

KV_BENCHMARK(supportLiftedSphere)
{
    const DefaultPrinter printer;
    test::SupportsJob job;
    job.add(test::sphere({0, 0, 13}, 10, 20'000));
    report("search and generation", medianSeconds([&] { job.generate(); }), "s", atMost(0.3));
    report("supports", double(job.tipCount()), "");
}

KV_BENCHMARK(supportLiftedSlab)
{
    const DefaultPrinter printer;
    const auto measure = [](float spacing, std::optional<Target> time, Target supports) {
        SlabJob job(spacing);
        const double taken = medianSeconds([&] { job.generate(); });
        report("search and generation", taken, "s", time);
        // Measured in calls of its own after generate(), so it is an estimate of the share and not
        // a slice of the same runs.
        report("  of which placing and growing", medianSeconds([&] { throwIfFailed(job.grow()); }), "s");
        report("  supports", double(job.tipCount()), "", supports);
        return taken;
    };
    const double sparse = measure(kSlabSpacing, atMost(3), atLeast(1000));
    // Points cover an area, so dividing the spacing by 2.2 gives about 2.2 x 2.2 = 4.84 times as
    // many. The time may grow by 6 at most, a little more than the points do.
    const double dense = measure(kSlabSpacing / 2.2f, {}, atLeast(4000));
    report("time for four times the points", dense / sparse, "x", atMost(6));
}

KV_BENCHMARK(editAmongThousandSupports)
{
    const DefaultPrinter printer;
    SlabJob job(kSlabSpacing);
    // The supports have to be there before the edits, whose cost among many others is what counts.
    job.generate();

    const auto milliseconds = [&](auto edit) {
        // Points straight up at the underside. x moves on before each edit, through -7.7, -3.4,
        // 0.9, 5.2 and 9.5, so no two edits hit the same place and all stay within the slab's -20
        // to 20. Each kind of edit starts again from -12.
        Ray ray{{-12, 3, -50}, {0, 0, 1}};
        return 1000 * medianSeconds([&] {
                   ray.origin.x += 4.3f;
                   throwIfFailed(edit(job.context, *job.models[0], job.underside(), job.parameters, ray));
                   throwIfFailed(job.context.buildMeshesSingleCore());
                   job.context.addMeshesToScene(job.scene, false);
               });
    };
    report("preview", milliseconds(previewManualSupport), "ms", atMost(50));
    report("add", milliseconds(manualAddSupport), "ms", atMost(50));
}

} // namespace kelvane::bench
