/*
 * Drives the slicer on generated solids and checks the voxels, bounds, statuses, log lines and
 * pictures that come out. rasterize1 draws the walls into the slicer's containers and fill1 then
 * makes the inside solid in the same containers, so walls have to be counted or copied between the
 * two calls. Expected numbers follow from sizes in millimetres times the resolution, with the
 * models turned half a turn about z.
 */
#include "kvcore/slicing/fill/floodfill.h"
#include "kvcore/slicing/fill/floodfill2.h"
#include "support/coretest.h"
#include "support/slicerjob.h"
#include "support/volumes.h"

#include <filesystem>
#include <png.h>
#include <random>

namespace kelvane::test {
namespace {

using Slicer = CoreTest;

const SlicerSettings kCoarse{.resolution = {10, 10, 5}, .mode = {1}};

TEST_F(Slicer, ClosedMeshesAtRandomPosesNeverLeak)
{
    const Triangles solids[] = {sphere({}, 3, 300), box({-3, -2, -1}, {3, 2, 1}), tube({0, 0, -2}, 1.5f, 3, 4, 17),
                                table({-3, -3, -2}, {3, 3, 2}, 1.2f)};
    std::mt19937 random(3);
    const auto unit = [&] { return float(random() % 2001) / 1000 - 1; };
    // Each of the four solids gets six poses; its first one is a shift by half a voxel on each
    // axis, as 0.05 * 10 and 0.1 * 5 are both 0.5.
    for (int pose = 0; pose < 24; ++pose) {
        const Triangles& solid = solids[pose % std::size(solids)];
        const Float3 axis{unit(), unit(), unit()}, place{unit(), unit(), unit()};
        // The first poses put faces exactly between voxels.
        const Matrix transform = pose < 4 ? Matrix::translation({0.05f, 0.05f, 0.1f})
                                          : rotation(axis, 180 * unit()) * Matrix::translation(place * 5);
        const auto slicer = makeSlicer(modelMesh(solid), kCoarse, transform);
        ASSERT_EQ(slicer->rasterize1({}, {}, CancelFlag(false)), kOk);
        const std::int64_t walls = countSolid(slicer->getContainers());
        ASSERT_EQ(slicer->fill1({}), kOk);

        // The surface runs through the middle of the walls, which are a small part of these solids.
        const double expected = enclosedVolume(solid) * 500 + double(walls) / 2;
        // A cubic millimetre holds 10 * 10 * 5 = 500 voxels, so the 6 x 4 x 2 mm box encloses
        // 24000. If the inside were lost, little more than the walls would be counted.
        EXPECT_NEAR(double(countSolid(slicer->getContainers())), expected, double(walls) / 8) << "pose " << pose;
    }
}

template <class Fill, class Keys>
BasicContainersSet<Keys> filledCopy(const ContainersSet& rasterized)
{
    // The leaf blocks are copied into a new volume, so the rasterized one stays unfilled and can
    // serve several fills and key types.
    auto volume = makeVolume<Keys>(rasterized.box());
    for (std::uint32_t number = 0; number < rasterized.level1.size(); ++number)
        volume.level1.findOrCreate(rasterized.level1.originAt(number)) = rasterized.level1[number];
    EXPECT_EQ(Fill(volume).Run({}), kOk);
    return volume;
}

TEST_F(Slicer, SphereHasItsVolumeWhateverTheThreadsAndTheFill)
{
    const auto mesh = modelMesh(sphere({1, -2, 3}, 5, 8000));
    std::optional<BasicContainersSet<DenseKeys>> reference;
    for (const int threadCount : {1, 3, 8}) {
        const ScopedThreadCount threads(threadCount);
        const auto slicer = makeSlicer(mesh, {.resolution = {10, 10, 30}, .mode = {4}});
        ASSERT_EQ(slicer->rasterize1({}, {}, CancelFlag(false)), kOk);
        // The first pass, on one thread, sets the reference with FloodFill; FloodFill2 must then
        // give the same blocks after rasterizing on 1, 3 and 8 threads.
        if (!reference)
            reference = filledCopy<FloodFill, DenseKeys>(slicer->getContainers());
        EXPECT_TRUE(sameBlocks(filledCopy<FloodFill2, SparseKeys>(slicer->getContainers()), *reference));
    }
    // The radius of 5 mm makes 5 * 10 * 4 = 200 voxels in x and y and 5 * 30 = 150 in z; the outer
    // half of the wall adds 0.5 to each.
    const double formula = 4 * kPi / 3 * 200.5 * 200.5 * 150.5;
    EXPECT_NEAR(double(countSolid(*reference)), formula, 0.005 * formula);
}

TEST_F(Slicer, SolidThatHoldsWholeCellsIsFilledThrough)
{
    // The box measures 26 * 40 = 1040 voxels in x and y and 34 * 4 = 136 in z. Both end voxels
    // count, which gives 1041 and 137, and in x the thicker walls add one more on either side:
    // 1043.
    const auto slicer = solidify(box({-13, -13, -33}, {13, 13, 1}), {.resolution = {40, 40, 4}, .mode = {1}});
    // The ends of a row are rounded outwards, so a wall across x is three voxels thick.
    EXPECT_EQ(countSolid(slicer->getContainers()), 1043 * 1041 * 137);
}

TEST_F(Slicer, ModelsAreTurnedHalfATurnAndReportedInOutputPixels)
{
    Scene scene;
    CSlicerImpl slicer;
    slicer.settings = {.resolution = {4, 2, 5}, .mode = {0x24}};
    slicer.addMesh(*addModel(scene, box({0, 0, 0}, {2.1f, 1.1f, 1}), Matrix::translation({1.1f, 2.1f, -40})));
    slicer.addMesh(*addModel(scene, box({-5.1f, 4, -39}, {-4, 5.1f, -36})));
    ASSERT_EQ(rasterizeAndFill(slicer), kOk);

    EXPECT_EQ(slicer.getGridSize(), (Int3{1024, 512, 256}));
    EXPECT_EQ(slicer.getOffset(), (Int3{128, 128, 256}));
    // Together the models span x -5.1 to 3.2 and y 2.1 to 5.1 mm. Half a turn makes that -3.2 to
    // 5.1 and -5.1 to -2.1, and at 4 and 2 pixels per millimetre, rounded outwards, -13 to 21 and
    // -11 to -4.
    EXPECT_EQ(slicer.getMinCorner(), (Int3{128 - 13, 128 - 11, 256 - 200}));
    EXPECT_EQ(slicer.getMaxCorner(), (Int3{128 + 21, 128 - 4, 256 - 180}));
    // Voxels are finer than the reported pixels, here 16, 8 and 10 per millimetre: the point x 2,
    // y 2.5, z -39.5 in the first model turns into -32, -20, -395.
    EXPECT_TRUE(isSolid(slicer.getContainers(), {-32, -20, -395}));
    EXPECT_TRUE(isSolid(slicer.getContainers(), {72, -36, -375}));
    for (const char* line : {"Starting, total volume { 1024 x 512 x 256 } voxels", "Filling the volume…", "Filled OK.",
                             "Rasterized successfully, RAM usage: "})
        EXPECT_TRUE(log.contains(line)) << line;
}

TEST_F(Slicer, BoundsTakeInTheSupportsAndStopAtThePlateButNotAtTheTop)
{
    env.geometry.projectorWidth = 3840;
    env.geometry.projectorHeight = 2160;
    const auto slicer = makeSlicer(modelMesh(box({-60, 1.03f, 30}, {1.03f, 2, 50})), kCoarse);
    const Box supports{{-20.2f, -40.2f, -300}, {0, 0, 0}};
    ASSERT_EQ(slicer->rasterize1(supports, {}, CancelFlag(false)), kOk);
    // In pixels the turned model spans x -10.3 to 600, y -20 to -10.3 and z 150 to 250. So -200
    // and 81 come from the supports, 600 is cut to 240 at the plate, and the top stays at 250.
    EXPECT_EQ(slicer->getMinCorner() - slicer->getOffset(), (Int3{-11, -20, -200}));
    EXPECT_EQ(slicer->getMaxCorner() - slicer->getOffset(), (Int3{240, 81, 250}));
}

TEST_F(Slicer, RefusesWhatItCannotVoxelise)
{
    CalibrationGrid broken = kIdentityGrid;
    broken[5].y = INFINITY;
    // Numbers that are not finite are invalid, while finite ones that make the volume too big give
    // kVolumeTooLarge, even where 2 * 3e38 leaves the range of a float.
    const std::tuple<SlicerSettings, Matrix, Status> cases[] = {
        {kCoarse, Matrix::translation({0, NAN, 0}), kInvalidArg},
        {kCoarse, Matrix::scaling({1, 1, INFINITY}), kInvalidArg},
        {{.resolution = {10, NAN, 5}, .mode = {1}}, {}, kInvalidArg},
        {{.resolution = {10, 10, -5}, .mode = {1}}, {}, kInvalidArg},
        {{.resolution = {10, 10, 5}, .mode = {0x20}}, {}, kInvalidArg},
        {{.resolution = {10, 10, 5}, .mode = {1}, .calibrationGrid = broken}, {}, kInvalidArg},
        {kCoarse, Matrix::scaling({1e12f, 1, 1}), kVolumeTooLarge},
        {kCoarse, Matrix::scaling(Float3::all(3e38f)), kVolumeTooLarge},
        {{.resolution = {10, 10, 1e10}, .mode = {1}}, {}, kVolumeTooLarge},
    };
    const auto mesh = modelMesh(box({-2, -2, -2}, {2, 2, 2}));
    for (const auto& [settings, transform, expected] : cases)
        EXPECT_EQ(rasterizeAndFill(*makeSlicer(mesh, settings, transform)), expected);
    EXPECT_EQ(log.count("rasterize1 ("), int(std::size(cases)));

    CSlicerImpl empty;
    empty.settings = kCoarse;
    const auto lines = std::make_shared<TriangleMesh>(VisualKind::Model, ConstantBufferMode::None, Topology::LineList);
    EXPECT_THROW(empty.addMesh(ModelSliceInput{lines}), std::runtime_error);
    EXPECT_EQ(rasterizeAndFill(empty), kInvalidArg);
}

TEST_F(Slicer, HugelyScaledModelFillsThePlateUnderACalibration)
{
    SlicerSettings settings{.resolution = {20, 20, 5}, .mode = {1}};
    settings.calibrationGrid[4] = {0.51f, 0.49f};
    const auto slicer = solidify(box({-1, -1, -1}, {1, 1, 1}), settings, Matrix::scaling({1e6f, 1e6f, 2}));
    EXPECT_TRUE(isSolid(slicer->getContainers(), {470, -260, 0}));
    EXPECT_FALSE(isSolid(slicer->getContainers(), {470, -260, 12}));
}

TEST_F(Slicer, HostCanCancelFromItsProgressCallback)
{
    static CancelFlag cancel;
    static double reported;
    cancel = false;
    ProgressReporter reporter([](double fraction) KELVANE_CALL {
        reported = fraction;
        cancel = true;
    });
    const ScopedThreadCount threads(1);
    EXPECT_EQ(makeSlicer(modelMesh(sphere({}, 3)), kCoarse)->rasterize1({}, {&reporter, 0.2, 0.5}, cancel), kCancelled);
    // The variable keeps the last fraction told, so a value just above the start of 0.2 means that
    // the work stopped soon after the cancel.
    EXPECT_GT(reported, 0.2);
    EXPECT_LT(reported, 0.25);
}

// The white pixels of a picture, and its size.
std::pair<std::ptrdiff_t, Int2> readWhite(const std::filesystem::path& file)
{
    png_image image{.version = PNG_IMAGE_VERSION};
    if (!png_image_begin_read_from_file(&image, file.string().c_str()))
        return {-1, {}};
    // The format has to be set before PNG_IMAGE_SIZE, which depends on it. Gray takes one byte per
    // pixel, so counting bytes counts pixels.
    image.format = PNG_FORMAT_GRAY;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    return {std::ranges::count(pixels, 255), {int(image.width), int(image.height)}};
}

TEST_F(Slicer, DebugPicturesShowTheLeavesOrTheWholeVolume)
{
    const std::filesystem::path folder = ::testing::TempDir() + "voxels" + std::to_string(std::random_device()());
    const auto slicer = solidify(box({-4, -3, 2}, {-1, -1, 6}), kCoarse);
    ASSERT_EQ(slicer->dbgSaveRasterized((folder / "leaves").wstring()), kOk);
    ASSERT_EQ(slicer->dbgSaveUpsampled((folder / "whole").wstring()), kOk);

    // The turned box takes voxels 9 to 41 in x, 10 to 30 in y and layers 10 to 30. The crop goes
    // by blocks of 8, from 8 to 47 and 8 to 31, so the picture is 40 x 24, and layer 9 is there
    // but empty.
    EXPECT_EQ(readWhite(folder / "leaves/0009.png"), std::pair(std::ptrdiff_t(0), Int2{40, 24}));
    EXPECT_EQ(readWhite(folder / "leaves/0010.png").first, 33 * 21);
    // Three blocks of 8 x 8, at x 16 to 39 and y 16 to 23, are solid throughout and missing among
    // the leaves; the whole volume shows them.
    EXPECT_EQ(readWhite(folder / "leaves/0020.png").first, 33 * 21 - 3 * 64);
    EXPECT_EQ(readWhite(folder / "whole/0020.png"), std::pair(std::ptrdiff_t(33 * 21), Int2{512, 512}));
    EXPECT_EQ(readWhite(folder / "whole/0127.png").first, 0);
    EXPECT_TRUE(failed(slicer->dbgSaveUpsampled((folder / "whole/0000.png/below").wstring())));

    // One leaf gives one slab of pictures, numbered from the volume's first layer, and the crop goes to the console.
    CSlicerImpl single;
    ASSERT_EQ(single.getContainers().initSize(VoxelBox{{0, 0, 0}, {1, 1, 1}}), kOk);
    // The voxel lies in layer 16 + 3 = 19, and the leaf's eight layers give pictures 0016 to 0023.
    single.getContainers().level1.findOrCreate({24, 8, 16}).set({1, 2, 3});
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(single.dbgSaveRasterized((folder / "single").wstring()), kOk);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "writeBits - cropping:\n\t{ 24 8 16 } - { 24 8 16 }\n\tTotal volume { 8 x 8 x 8 }\n");
    EXPECT_EQ(readWhite(folder / "single/0019.png"), std::pair(std::ptrdiff_t(1), Int2{8, 8}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "single"), {}), 8);

    // Without leaves the crop is still told, and there is no picture.
    CSlicerImpl empty;
    ASSERT_EQ(empty.getContainers().initSize(VoxelBox{{0, 0, 0}, {1, 1, 1}}), kOk);
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(empty.dbgSaveRasterized((folder / "empty").wstring()), kOk);
    // No leaf narrows the crop, so its minimum is still the largest integer and its maximum the
    // smallest, and the size is told as 0.
    EXPECT_EQ(
        ::testing::internal::GetCapturedStdout(),
        "writeBits - cropping:\n\t{ 2147483647 2147483647 2147483647 } - { -2147483648 -2147483648 -2147483648 }\n"
        "\tTotal volume { 0 x 0 x 0 }\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder / "empty"));
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace kelvane::test
