#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

constexpr LatticeParameters kLattice{.height = 0.5f, .pitch = 2, .width = 0.5f, .margin = 1};
constexpr float kPixelsPerMm = 40;

class BasePlateLattice : public ViewTest {
protected:
    // A layer this many above the plate.
    Image8 sliceLayer(int layer)
    {
        HostArchive archive;
        const ComPtr<iLayers> layers = slice(defaultSlicingParameters(1)).result;
        EXPECT_TRUE(layers && layers->kompress(nullptr) == S_OK && layers->save(&archive, 0, 0) == S_OK);
        const LayersHeader& header = archive.memory.header;
        return archive.memory.modelLayer(header.offsetZ - int(header.buildSizeZ * header.densityZ / 2) + layer);
    }

    // Of the pixels lit in the image but not in `unless`.
    static Box litPixels(const Image8& image, const Image8* unless = nullptr)
    {
        Box lit;
        for (std::int32_t y = 0; y < image.height(); ++y)
            for (std::int32_t x = 0; x < image.width(); ++x)
                if (image.row(y)[x] > 0 && (!unless || unless->row(y)[x] == 0))
                    lit.add(Float3{float(x), float(y), 0});
        return lit;
    }
};

TEST_F(BasePlateLattice, NeedsASearchThatHasFilledTheJobAsStoredPointsDo)
{
    HostReadStream nothing("");
    EXPECT_EQ(view->BasePlateLattice(&kLattice), kNoSupportsContext);
    EXPECT_EQ(view->loadSupportPoints(&nothing, nullptr, 0, 0), kNoSupportsContext);

    place(addModel(box({0, 0, kPlate}, {1, 1, kPlate + 1})), Matrix::scaling(Float3::all(1e7f)));
    EXPECT_EQ(findUnsupported().code, kVolumeTooLarge);
    EXPECT_EQ(view->BasePlateLattice(&kLattice), kNoSupportsContext);
    EXPECT_EQ(view->loadSupportPoints(&nothing, nullptr, 0, 0), kNoSupportsContext);
    // Rings would be traced over a volume that holds nothing.
    const POINT anywhere{5, 5};
    const RingSupportParameters rings{};
    EXPECT_EQ(view->RingSupports(&anywhere, &rings, nullptr), kNoSupportsContext);
}

TEST_F(BasePlateLattice, IsSlicedAroundTheFootOfTheModelAndStaysThroughARefusal)
{
    // Off centre and longer than wide, so that a lattice that is mirrored or turned misses it.
    const ComPtr<iModel> model = addModel(box({0, 0, kPlate}, {5, 2, kPlate + 1}));
    place(model, rotation({0, 0, 1}, 20) * Matrix::translation({9, -7, 0}));
    ASSERT_EQ(findUnsupported().code, S_OK);
    const Image8 bare = sliceLayer(4);
    ASSERT_EQ(view->BasePlateLattice(&kLattice), S_OK);
    ASSERT_EQ(view->RefreshSupports(), S_OK);
    const Image8 withLattice = sliceLayer(4);

    // Each side lies beyond the model's by up to a pitch and half a wall.
    const Box foot = litPixels(bare), lattice = litPixels(withLattice, &bare);
    ASSERT_FALSE(foot.empty() || lattice.empty());
    const float farthest = (kLattice.pitch + kLattice.width / 2) * kPixelsPerMm + 2;
    for (int axis = 0; axis < 2; ++axis) {
        SCOPED_TRACE(axis);
        EXPECT_GT(foot.min[axis] - lattice.min[axis], 0);
        EXPECT_LT(foot.min[axis] - lattice.min[axis], farthest);
        EXPECT_GT(lattice.max[axis] - foot.max[axis], 0);
        EXPECT_LT(lattice.max[axis] - foot.max[axis], farthest);
    }

    LatticeParameters senseless = kLattice;
    senseless.pitch = -2;
    EXPECT_EQ(view->BasePlateLattice(&senseless), E_INVALIDARG);
    EXPECT_TRUE(sliceLayer(4) == withLattice);
}

} // namespace
} // namespace kelvane::test
