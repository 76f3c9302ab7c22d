// A small job on a small printer, and its pictures in plain memory.
#pragma once

#include "kvcore/slicing/layers/layerset.h"

#include "support/coretest.h"
#include "support/slicedjobs.h"

namespace kelvane::test {

// The visible rectangle of a picture.
struct Canvas {
    static constexpr std::uint32_t kUnwritten = 0xDEADBEEF;

    explicit Canvas(const LayerSet& layers)
        : size(layers.viewRect().visibleSize), pixels(std::size_t(size.x) * size.y, kUnwritten)
    {
    }

    PictureTarget target() { return {pixels, std::size_t(size.x)}; }
    std::uint32_t at(int x, int y) const { return pixels.at(y * size.x + x); }

    Int2 size;
    std::vector<std::uint32_t> pixels;
};

// With the default parameters the tetrahedron gives 128 layers of 128 x 128 pixels, and lies in layers 18 to 37. The
// images begin at the centre of the print area, so their first 100 rows are visible.
class LayerSetTest : public CoreTest {
protected:
    LayerSetTest() { env.geometry = kTinyPrinter; }

    void slice(const SlicingParameters& parameters = defaultSlicingParameters())
    {
        create(sliceSolid(smallTetrahedron(), parameters));
    }

    // The stem covers pixel (2, 90) in layers 0 to 9, and the tip pixel (2, 90) in layers 10 and 11.
    void sliceWithSupport(const SlicingParameters& parameters = defaultSlicingParameters())
    {
        auto slicer = sliceSolid(smallTetrahedron(), parameters);
        addSupport(*slicer, {{0, 88, 0}, {6, 94, 10}}, {{2, 90, 9}, {4, 92, 12}});
        create(std::move(slicer));
    }

    void create(std::unique_ptr<CSlicerImpl> slicer)
    {
        layers = std::make_unique<LayerSet>();
        ASSERT_EQ(layers->create(std::move(slicer)), kOk);
    }

    MemoryArchive kompressAndSave()
    {
        MemoryArchive archive;
        EXPECT_EQ(layers->kompress({}), kOk);
        EXPECT_EQ(layers->save(archive), kOk);
        archive.calls = 0;
        return archive;
    }

    Status load(MemoryArchive& archive)
    {
        layers = std::make_unique<LayerSet>();
        return layers->load(archive);
    }

    Canvas projected(int layer, ProjectorMode mode = ProjectorMode::Layer, Status expected = kOk)
    {
        Canvas canvas(*layers);
        EXPECT_EQ(layers->generateProjectorView(layer, mode, canvas.target()), expected) << "layer " << layer;
        return canvas;
    }

    // Whether the picture is the visible part of this image, in grey.
    bool shows(const Canvas& canvas, const Image8& image) const
    {
        const Int2 corner = layers->viewRect().visibleOrigin - layers->viewRect().origin;
        for (int y = 0; y < canvas.size.y; ++y)
            for (int x = 0; x < canvas.size.x; ++x)
                if (canvas.at(x, y) != image.row(corner.y + y)[corner.x + x] * 0x01010101u)
                    return false;
        return true;
    }

    std::unique_ptr<LayerSet> layers;
};

} // namespace kelvane::test
