// Rasterising and filling the reference spheres.
#include "bench.h"
#include "kvcore/config/environment.h"
#include "kvcore/mesh/load.h"
#include "kvcore/utils/parallel.h"
#include "support/memorystream.h"
#include "support/slicerjob.h"

namespace kelvane::bench {
namespace {

constexpr int kSmall = 20'000, kLarge = 1'000'000;

// With its triangles in the order in which loading leaves them.
std::shared_ptr<const TriangleMesh> loadedSphere(float radius, int triangleCount)
{
    // Static because the environment is published by address and has to outlive this function; the
    // slicers made later still work under it.
    static Environment printer;
    publishEnvironment(&printer);
    test::MemoryStream file(test::binaryStl(test::sphere({}, radius, triangleCount)));
    const auto mesh = std::make_shared<ModelMesh>();
    LoadInfo info;
    throwIfFailed(load(*mesh, file, MeshFormat::Stl, {}, info));
    return mesh;
}

// Loads the sphere once and shares the mesh between all slicers it makes, so no figure includes
// loading. Every measurement gets a new slicer, since rasterising and filling leave their result
// in it.
class SphereJob {
public:
    explicit SphereJob(int triangleCount, std::uint8_t factor = 4, float radius = 10)
        : mesh_(loadedSphere(radius, triangleCount)), settings_{.resolution = {40, 40, 20}, .mode = {factor}}
    {
    }

    // Without starting the threads, which under Wine takes a good part of the time that they then work.
    double rasterizeSeconds() const
    {
        // Lives through all five measurements, not just one, so the threads stay up between them.
        const KeepWorkers workers;
        return median([&] {
            // Made outside the timed call. totalSeconds() differs here: its time includes making
            // the slicer and any starting of threads.
            const auto fresh = slicer();
            return seconds([&] { throwIfFailed(fresh->rasterize1({}, {}, CancelFlag(false))); });
        });
    }

    double totalSeconds() const
    {
        return medianSeconds([&] { throwIfFailed(test::rasterizeAndFill(*slicer())); });
    }

    double volumeBytes() const
    {
        const auto filled = slicer();
        throwIfFailed(test::rasterizeAndFill(*filled));
        const ContainersSet& volume = filled->getContainers();
        // Adds up all three levels of the filled volume. For the first two this is what their
        // allocators report, for the third the size of its cells.
        return double(volume.level1.getMemoryStats().bytesAllocated + volume.level2.getMemoryStats().bytesAllocated +
                      volume.level3.cells().size_bytes());
    }

private:
    std::unique_ptr<CSlicerImpl> slicer() const { return test::makeSlicer(mesh_, settings_); }

    std::shared_ptr<const TriangleMesh> mesh_;
    SlicerSettings settings_;
};

void reportStages(const SphereJob& job, double targetSeconds)
{
    // Comes first, because the thread limits set below are global and would change this figure.
    // The last limit stays in force afterwards, which affects no other case as each has its own
    // process.
    report("rasterise and fill", job.totalSeconds(), "s", atMost(targetSeconds));
    setMaxThreads(8);
    const double parallel = job.rasterizeSeconds();
    setMaxThreads(1);
    const double serial = job.rasterizeSeconds();
    report("rasterise on 8 threads", parallel, "s");
    report("rasterise on 1 thread", serial, "s");
    // Eight threads would give 8 at best; 5 is the least that counts as met.
    report("gain of 8 running threads", serial / parallel, "x", atLeast(5));
}

KV_BENCHMARK(voxelizeSmallSphere)
{
    reportStages(SphereJob(kSmall), 0.3);
}

KV_BENCHMARK(voxelizeLargeSphere)
{
    reportStages(SphereJob(kLarge), 1.0);
}

KV_BENCHMARK(voxelizeTwiceTheRadius)
{
    // Twice the radius means 4 times the surface but 8 times the volume. The limit of 4.8
    // therefore holds time and memory to growing with the surface.
    const SphereJob half(kSmall, 4, 5), whole(kSmall, 4, 10);
    report("time", whole.totalSeconds() / half.totalSeconds(), "x", atMost(4.8));
    report("memory of the volume", whole.volumeBytes() / half.volumeBytes(), "x", atMost(4.8));
}

KV_BENCHMARK(voxelizeAtFactor8)
{
    report("rasterise and fill", SphereJob(kSmall, 8).totalSeconds(), "s");
    // Compared with the peak of the whole process, so loading the mesh counts as well as the
    // volume.
    setMemoryTarget(400);
}

} // namespace
} // namespace kelvane::bench
