// From voxels to frames, and from frames to the projector, for a 20 mm sphere at factor 4.
#include "bench.h"

#include "kvcore/utils/parallel.h"
#include "kvnative/interop/interophelper.h"
#include "kvnative/slicing/layers.h"

#include "support/coretest.h"
#include "support/slicedjobs.h"
#include "support/windows/hostarchive.h"
#include "support/windows/picture.h"

namespace kelvane::bench {
namespace {

class LayersBench {
public:
    LayersBench() { throwIfFailed(interop_.CreateDevice(window_)); }

    win::ComPtr<iLayers> slice(const test::Triangles& solid, const EdgeFilterOptions& filter = {}) const
    {
        SlicingParameters parameters = test::defaultSlicingParameters();
        parameters.edgeFilter = filter;
        win::ComPtr<win::CLayers> layers;
        throwIfFailed(win::createInstance(layers));
        throwIfFailed(layers->create(interop_.device9(), test::sliceSolid(solid, parameters)));
        return layers;
    }

private:
    test::ScopedEnvironment environment_;
    test::HiddenWindow window_;
    win::CInteropHelper interop_;
};

test::Triangles sphere()
{
    return test::sphere({0, 0, -30}, 10, 20000);
}

double kompressSeconds(const LayersBench& bench, const EdgeFilterOptions& filter = {})
{
    const win::ComPtr<iLayers> layers = bench.slice(sphere(), filter);
    return seconds([&] { throwIfFailed(layers->kompress(nullptr)); });
}

// What the frames that are not empty hold, ready to be encoded again.
std::vector<Image8> framePictures(const LayersBench& bench)
{
    test::HostArchive archive;
    const win::ComPtr<iLayers> layers = bench.slice(sphere());
    throwIfFailed(layers->kompress(nullptr));
    throwIfFailed(layers->save(&archive, 0, 0));
    std::vector<Image8> pictures;
    for (const auto& [key, frame] : archive.memory.frames)
        pictures.push_back(test::decodePlainPng(frame));
    return pictures;
}

double plainLibpngSeconds(const std::vector<Image8>& pictures)
{
    return seconds(
        [&] { parallelFor(pictures.size(), [&](std::size_t index) { test::encodePlainPng(pictures[index]); }); });
}

// Every picture is a delta layer of another batch than the last, so both of its frames are decoded.
double projectorMilliseconds(iLayers& layers)
{
    LayersHeader header;
    win::ComPtr<iLayersView> view;
    throwIfFailed(layers.getInfo(&header));
    throwIfFailed(layers.getView(TRUE, view.put()));
    int layer = (header.minZ + header.maxZ) / 2 / kLayersPerBatch * kLayersPerBatch + 5;
    win::ComPtr<IDirect3DSurface9> surface;
    throwIfFailed(view->getSurface(surface.put()));
    return 1000 * median([&] {
               // A host shows each picture before it asks for the next, so no call waits for the last one's upload.
               test::Picture::read(surface.get());
               return seconds([&] { throwIfFailed(view->previewLayer(layer += kLayersPerBatch, 0)); });
           });
}

} // namespace

KV_BENCHMARK(layersKompress)
{
    const LayersBench bench;
    const EdgeFilterOptions filter = {EdgeFilterMode::Blur7x7, 200, 255};
    report("kompress", median([&] { return kompressSeconds(bench); }), "s");
    report("kompress with the edge filter", median([&] { return kompressSeconds(bench, filter); }), "s");

    // The two take turns, so that whatever else the machine is doing slows both alike.
    const std::vector<Image8> pictures = framePictures(bench);
    report("kompress against libpng alone",
           median([&] { return kompressSeconds(bench) / plainLibpngSeconds(pictures); }), "x", atMost(1.25));
}

KV_BENCHMARK(layersProjectorPicture)
{
    const LayersBench bench;
    const win::ComPtr<iLayers> layers = bench.slice(sphere());
    report("from voxels", projectorMilliseconds(*layers), "ms");
    throwIfFailed(layers->kompress(nullptr));
    report("from frames", projectorMilliseconds(*layers), "ms", atMost(15));

    const ProjectorGradientParams gradients = {0xFFFFC080, {900, 500, 0.3f, -1e-5f}, {1000, 600, 0.2f, -2e-5f}};
    report("setProjectorGradients",
           1000 * medianSeconds([&] { throwIfFailed(layers->setProjectorGradients(&gradients)); }), "ms");
    report("from frames, compensated", projectorMilliseconds(*layers), "ms", atMost(15));
}

} // namespace kelvane::bench
