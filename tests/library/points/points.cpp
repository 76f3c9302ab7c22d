/*
 * Tests support-points files from two sides: library functions that rewrite such files from stream
 * to stream, and a view that loads them onto models and saves them again. The view needs a
 * finished search before it accepts a file. Points are stored relative to their model, so the same
 * bytes must fit wherever the model stands.
 */
#include "support/pointsfiles.h"
#include "support/windows/viewtest.h"

namespace kelvane::test {
namespace {

using PointsExports = LibraryTest;

// The point of model 3 is cloned for model 9, filtering 9 out of the doubled file gives back the
// first one, and deleting model 3 leaves nothing, which is reported as S_FALSE.
TEST_F(PointsExports, RewriteAFileWithoutAnApplicationAndSayWhetherTheyWroteOne)
{
    HandWrittenPoints one, two;
    one.points = {{3, 1, {1, 2, 3}}};
    two.points = {{3, 1, {1, 2, 3}}, {9, 1, {1, 2, 3}}};
    HostReadStream original(one.bytes()), doubled(two.bytes()), single(one.bytes()), again(two.bytes());
    HostWriteStream cloned, filtered, emptied, full;
    std::uint32_t written = 7, copied = 7;

    EXPECT_EQ(dll.cloneModelsSupportPoints(&original, &cloned, 0x103, 9, &written, &copied), S_OK);
    EXPECT_EQ(std::tie(written, copied, cloned.memory.bytes), std::tuple(1u, 1u, two.bytes()));
    EXPECT_EQ(dll.filterSupportPoints(&doubled, &filtered, 9, &written), S_OK);
    EXPECT_EQ(std::tie(written, filtered.memory.bytes), std::tuple(1u, one.bytes()));
    EXPECT_EQ(dll.deleteModelsSupportPoints(&single, &emptied, 3, &written), S_FALSE);
    EXPECT_EQ(written, 0u);

    // The second call on this stream fails. The count is set to 7 beforehand, so the 0 afterwards
    // proves that the failing function reset it.
    full.memory.failingCall = 2;
    written = 7;
    EXPECT_EQ(dll.filterSupportPoints(&again, &full, 9, &written), kStreamFailure);
    EXPECT_EQ(written, 0u);
}

class StoredPoints : public ViewTest {
protected:
    HRESULT load(const std::string& bytes, std::uint8_t flags = 0, std::vector<std::uint8_t> idPairs = {})
    {
        // Each load reads a fresh stream from its start. The ids come as pairs of bytes, so {7, 1}
        // counts as one pair.
        HostReadStream file(bytes);
        return view->loadSupportPoints(&file, idPairs.data(), std::uint32_t(idPairs.size() / 2), flags);
    }

    // Whether the view shows a support at this point, seen level from the front and from the side.
    bool showsSupportAt(Float3 point)
    {
        // One view could be fooled by a support that stands before or behind the point on the same
        // line of sight; two views at right angles pin it down. The camera stays at the last view
        // tried.
        return std::ranges::all_of(std::array<Float3, 2>{{{0, -60, 0}, {60, 0, 0}}}, [&](Float3 offset) {
            look(Lens::orthographic({64, 48}, point + offset, point, 4));
            const Pixel pixel = frame().at(lens.pixelOf(point));
            return pixel.g > pixel.r + 20 && pixel.g > pixel.b + 20;
        });
    }
};

TEST_F(StoredPoints, FilesOfEveryVersionPutSupportsAndRingsOnTheModelWhereverItStands)
{
    HandWrittenPoints file;
    file.points = {{7, 2, {5, 2, 0}}};
    file.rings = {{7, {{0.5f, 0.5f, 0}, {1.5f, 0.5f, 0}, {1.5f, 1.5f, 0}, {0.5f, 1.5f, 0}}}};
    EXPECT_EQ(load(file.bytes()), kNoSupportsContext);

    const Matrix transform = rotation({0, 0, 1}, 70) * Matrix::translation({8, -6, kPlate + 4});
    place(addModel(box({0, 0, 0}, {6, 3, 1})), transform);
    ASSERT_EQ(findUnsupported().code, S_OK);
    // Version 0 is refused here because the flag for old versions is not given; the loop below
    // passes it.
    EXPECT_EQ(load(file.bytes(0)), kBadSupportPoints);

    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        ASSERT_EQ(load(file.bytes(version), kLoadOldVersions, {7, 1}), S_OK);
        // The three places lie 0.3 mm under the model: below the single point, in the middle of
        // the ring, and in the gap between the two, where nothing may show.
        EXPECT_TRUE(showsSupportAt(transformPoint({5, 2, -0.3f}, transform)));
        EXPECT_TRUE(showsSupportAt(transformPoint({1, 1, -0.3f}, transform)));
        EXPECT_FALSE(showsSupportAt(transformPoint({3, 2, -0.3f}, transform)));
    }

    // The pair {7, 1} gave the supports of model 7 in the file to model 1 of the view, so the
    // saved file carries the new id but unchanged positions.
    file.points[0].modelId = file.rings[0].modelId = 1;
    EXPECT_EQ(savePoints(), file.bytes());
}

TEST_F(StoredPoints, GrownSupportsFollowAModelThatIsMovedAndTurned)
{
    // A thin post, well off the model's origin.
    const ComPtr<iModel> model = addModel(box({3, 1, 0}, {3.4f, 1.4f, 2}));
    place(model, Matrix::translation({-12, 3, kPlate + 4}));
    growSupports();
    const std::string saved = savePoints();

    const Matrix moved = rotation({0, 0, 1}, 120) * Matrix::translation({9, -5, kPlate + 6});
    place(model, moved);
    ASSERT_EQ(findUnsupported().code, S_OK);
    ASSERT_EQ(load(saved), S_OK);
    // This is 1.5 mm below the middle of the post's underside, in its new place. Because the post
    // is off the origin, a wrong turn would miss it.
    EXPECT_TRUE(showsSupportAt(transformPoint({3.2f, 1.2f, -1.5f}, moved)));
    EXPECT_EQ(savePoints(), saved);

    // With its last byte missing the file is refused, and the supports loaded before must survive.
    EXPECT_EQ(load(saved.substr(0, saved.size() - 1)), kEndOfFile);
    EXPECT_EQ(savePoints(), saved);
}

} // namespace
} // namespace kelvane::test
