/*
 * Times the loading of STL files and the cutting of a cross section, on spheres of up to a million
 * triangles. The load cases write a file into a scratch folder and load it through the library's
 * host interface, while the cross section works on the core's mesh and scene directly.
 */
#include "bench.h"
#include "kvcore/crosssection/crosssection.h"
#include "kvcore/mesh/optimize.h"
#include "support/scratchfolder.h"
#include "support/shapes.h"
#include "support/windows/library.h"

#include <kelvane/model.h>

#include <random>

namespace kelvane::bench {
namespace {

constexpr int kLargeSphere = 1'000'000;

test::Triangles referenceSphere(int triangleCount)
{
    return test::sphere({}, 10, triangleCount);
}

// The Direct3D device is made by the first load, which the median leaves out.
class Loader {
public:
    Loader() { throwIfFailed(host_.createApplication()); }

    // Every mesh gets the same file name, so a file has to be loaded before the next one is
    // stored.
    Path store(const std::string& stl) const { return folder_.write("model.stl", stl); }

    double secondsToLoad(const Path& file)
    {
        // The model is declared outside the timed call, so releasing it is not counted.
        return median([&] {
            test::ComPtr<iModel> model;
            return seconds([&] { throwIfFailed(host_.app->loadModel(file.c_str(), 0, nullptr, model.put())); });
        });
    }

    double secondsToLoadSphere(int triangleCount)
    {
        const Path file = store(test::binaryStl(referenceSphere(triangleCount)));
        return secondsToLoad(file);
    }

private:
    test::ScratchFolder folder_;
    test::Host host_;
};

KV_BENCHMARK(meshLoad)
{
    Loader loader;
    report("loadModel, 20,000 triangles", loader.secondsToLoadSphere(20'000), "s");
    const double quarter = loader.secondsToLoadSphere(kLargeSphere / 4);
    const double whole = loader.secondsToLoadSphere(kLargeSphere);
    report("loadModel, 1,000,000 triangles", whole, "s", atMost(1.5));
    // From 250,000 to 1,000,000 triangles, linear work would give 4; the limit of 5 leaves little
    // room for anything steeper.
    report("time for four times the triangles", whole / quarter, "x", atMost(5));
    setMemoryTarget(400);
}

KV_BENCHMARK(meshLoadAwkwardFiles)
{
    Loader loader;
    test::Triangles triangles = referenceSphere(kLargeSphere);
    report("loadModel, 1,000,000 triangles as text", loader.secondsToLoad(loader.store(test::textStl(triangles))), "s");
    // The fixed seed gives the same order on each run. Shuffling has to come before the cut:
    // dropping the last hundredth then leaves small holes all over the sphere instead of removing
    // one stretch of the generated order.
    std::shuffle(triangles.begin(), triangles.end(), std::mt19937(1));
    triangles.resize(triangles.size() * 99 / 100);
    report("loadModel, shuffled and with 1% missing", loader.secondsToLoad(loader.store(test::binaryStl(triangles))),
           "s");
}

KV_BENCHMARK(meshCrossSection)
{
    const test::ScopedEnvironment environment;
    const auto mesh = test::modelMesh(referenceSphere(kLargeSphere));
    optimizeForRendering(*mesh);
    Scene scene;
    scene.createNode(mesh);

    CrossSection section;
    const auto cut = [&] { throwIfFailed(crossSectionAt(section, scene.root(), 0.03f, false, nullptr)); };
    // Has to be the first cut, since the later ones find the index already built.
    report("first section, which builds the height index", 1000 * seconds(cut), "ms");
    report("section of 1,000,000 triangles", 1000 * medianSeconds(cut), "ms", atMost(20));
    // Times for a plane that misses the mesh would mean nothing, so an empty section fails the
    // case.
    throwIfFailed(section.fill.indices.empty() ? kFail : kOk);
}

} // namespace
} // namespace kelvane::bench
