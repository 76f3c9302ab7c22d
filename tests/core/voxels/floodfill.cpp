/*
 * Compares the two flood fills with a plain flood over single cells. Walls are drawn into a
 * window, rasterised into a volume for each fill, flooded in place, and must end up block for
 * block like the plain result, where everything the flood cannot reach from outside is solid.
 * Further tests cover the edges of the grid, the store that keeps the walls while the leaves are
 * flooded, and the progress reported.
 */
#include "kvcore/slicing/fill/floodfill.h"
#include "kvcore/slicing/fill/floodfill2.h"
#include "support/coretest.h"
#include "support/progresslog.h"
#include "support/volumes.h"

#include <random>

namespace kelvane::test {
namespace {

// Walls drawn into a window around the origin, where eight Block3s meet; it also spans borders of Block2s.
class Walls {
public:
    static constexpr VoxelBox kWindow{{-70, -70, -36}, {70, 70, 36}};

    void draw(const VoxelBox& box, bool wall = true)
    {
        forEachVoxel(box, [&](Int3 p) { at(p) = wall ? Wall : Unreached; });
    }

    void shell(const VoxelBox& box)
    {
        // Draws the first and last layer along each axis, one voxel thick. What lies inside is
        // left alone, but a hole pierced earlier is closed again if a new face runs over it.
        for (int axis = 0; axis < 3; ++axis) {
            VoxelBox low = box, high = box;
            low.end[axis] = box.origin[axis] + 1;
            high.origin[axis] = box.end[axis] - 1;
            draw(low);
            draw(high);
        }
    }

    void pierce(Int3 p) { at(p) = Unreached; }

    template <class Keys>
    BasicContainersSet<Keys> rasterized()
    {
        auto volume = makeVolume<Keys>(kWindow);
        // Walls go in at leaf level only, and cells the plain flood has marked do not count, so it
        // makes no difference whether solid() ran before.
        addLeafVoxels(volume, kWindow, [&](Int3 p) { return at(p) == Wall; });
        return volume;
    }

    // The plain six-connected flood; the walls must keep clear of the window's own border.
    BasicContainersSet<DenseKeys> solid()
    {
        // Neighbours are found by index alone, so a step past the end of a row lands in the next
        // one. That is harmless only while the border is free of walls and therefore all outside.
        const int row = kWindow.size().x, layer = row * kWindow.size().y;
        for (std::vector<int> stack{0}; !stack.empty();) {
            const int from = stack.back();
            stack.pop_back();
            for (const int to : {from - 1, from + 1, from - row, from + row, from - layer, from + layer}) {
                if (to >= 0 && to < int(cells_.size()) && cells_[to] == Unreached) {
                    // Marked when pushed, so that a cell is not pushed again from its other
                    // neighbours. The starting cell is not marked at first; its neighbour at index
                    // 1 does that.
                    cells_[to] = Outside;
                    stack.push_back(to);
                }
            }
        }
        return makeVolume<DenseKeys>(kWindow, [&](Int3 p) { return at(p) != Outside; });
    }

private:
    // Unreached has to stay the zero value, because the vector below starts out with zeroed cells.
    enum Cell : std::uint8_t { Unreached, Wall, Outside };

    Cell& at(Int3 p)
    {
        const Int3 q = p - kWindow.origin;
        return cells_[(q.z * kWindow.size().y + q.y) * kWindow.size().x + q.x];
    }

    std::vector<Cell> cells_ = std::vector<Cell>(kWindow.size().x * kWindow.size().y * kWindow.size().z);
};

// Returns the number of solid voxels.
std::int64_t expectBothFillsMatchThePlainFlood(Walls& walls)
{
    auto dense = walls.rasterized<DenseKeys>();
    auto sparse = walls.rasterized<SparseKeys>();
    EXPECT_EQ(FloodFill(dense).Run({}), kOk);
    EXPECT_EQ(FloodFill2(sparse).Run({}), kOk);
    // The flood leaves its marks in the cells, so any drawing has to be done before this call.
    const auto expected = walls.solid();
    EXPECT_TRUE(sameBlocks(dense, expected));
    EXPECT_TRUE(sameBlocks(sparse, expected));
    return countSolid(sparse);
}

TEST(FloodFill, ClosedCavityBecomesSolid)
{
    Walls walls;
    walls.shell({{-65, -65, -33}, {65, 65, 33}});
    walls.shell({{-8, -8, -8}, {8, 8, 8}});
    // The inner shell lies in space that is closed off already, so the result is the whole outer
    // box.
    EXPECT_EQ(expectBothFillsMatchThePlainFlood(walls), 130 * 130 * 66);
}

TEST(FloodFill, OneVoxelOnABorderOfEveryLevelOpensAHollow)
{
    // Six chambers, each with a wall in the first or last layer of a Block3 and a hole in that wall.
    Walls walls;
    for (int axis = 0; axis < 3; ++axis) {
        for (const int side : {-1, 1}) {
            // For axis 0 and side 1 the hole is {0, 24, 24} in a chamber from {0, 15, 15} to {12,
            // 33, 33}. For side -1 the pierced wall is at x = -1, on the other side of the same
            // border.
            Int3 hole = Int3::all(24 * side);
            hole[axis] = side > 0 ? 0 : -1;
            VoxelBox chamber{hole - Int3::all(9), hole + Int3::all(9)};
            chamber.origin[axis] = side > 0 ? 0 : -12;
            chamber.end[axis] = side > 0 ? 12 : 0;
            walls.shell(chamber);
            walls.pierce(hole);
        }
    }
    // Each chamber keeps 3888 - 2560 - 1 = 1327 voxels: its box without the hollow and without the
    // hole.
    EXPECT_EQ(expectBothFillsMatchThePlainFlood(walls), 6 * (18 * 18 * 12 - 16 * 16 * 10 - 1));
}

TEST(FloodFill, LeafOfWallsAloneStaysSolidInAFloodedBlock2)
{
    Walls walls;
    // This leaf is full of walls while all around it in the same Block2 is flooded, so flooding
    // that block as a whole must not sweep it away.
    walls.draw({{8, 8, 8}, {16, 16, 16}});
    walls.draw({{-64, -64, -32}, {0, 0, 0}});
    EXPECT_EQ(expectBothFillsMatchThePlainFlood(walls), 512 + 64 * 64 * 32);
}

TEST(FloodFill, RandomShellsAndNoiseMatchThePlainFlood)
{
    for (const int threadCount : {1, 3, 8}) {
        SCOPED_TRACE(threadCount);
        const ScopedThreadCount threads(threadCount);
        std::mt19937 random(threadCount);
        // Mostly on or beside a border between leaves.
        const auto coordinate = [&](int leaves) {
            // With 8 leaves this gives -65 to 65, and with 4 it gives -33 to 33. The shells reach
            // at most 2 further, which keeps them clear of the window's border.
            return (int(random() % (2 * leaves + 1)) - leaves) * 8 + int(random() % 3) - 1;
        };
        const auto point = [&] { return Int3{coordinate(8), coordinate(8), coordinate(4)}; };

        Walls walls;
        // So dense that the gaps form mazes and closed pockets.
        forEachVoxel({{-20, -20, -12}, {20, 20, 12}}, [&](Int3 p) {
            walls.draw({p, p + Int3::all(1)}, random() % 100 < 62);
        });
        for (int count = 0; count < 14; ++count) {
            const Int3 a = point(), b = point();
            const VoxelBox box{min(a, b), max(a, b) + Int3::all(2)};
            walls.shell(box);
            Int3 hole = box.origin + box.size() / 2;
            // The hole goes into the middle of one face: the low one for odd counts, the high one
            // for even counts, with the axis changing each time. Shells 0, 5 and 10 stay closed.
            hole[count % 3] = count % 2 ? box.origin[count % 3] : box.end[count % 3] - 1;
            if (count % 5 != 0)
                walls.pierce(hole);
        }
        expectBothFillsMatchThePlainFlood(walls);
    }
}

TEST(FloodFill, NeverLeavesTheGrid)
{
    const VoxelBox grid{{-512, 0, 0}, {512, 512, 128}};
    // The flood starts in the top corner. In the second case it cannot pass the wall at x = -3, so
    // the wall and the 509 layers below it stay solid, 510 in all. In the third the start itself
    // is a wall and nothing is flooded.
    const std::pair<VoxelBox, std::int64_t> cases[] = {
        {{}, 0},
        {{{-3, 0, 0}, {-2, 512, 128}}, 510 * 512 * 128}, // cuts the grid in two
        {{{511, 511, 127}, grid.end}, 1024 * 512 * 128}, // on the seed
    };
    for (const auto& [wall, solid] : cases) {
        const CapturedLog log;
        auto dense = makeVolume<DenseKeys>(grid);
        auto sparse = makeVolume<SparseKeys>(grid);
        addLeafVoxels(dense, wall, [](Int3) { return true; });
        addLeafVoxels(sparse, wall, [](Int3) { return true; });
        ASSERT_EQ(FloodFill(dense).Run({}), kOk);
        ASSERT_EQ(FloodFill2(sparse).Run({}), kOk);
        EXPECT_EQ(countSolid(sparse), solid);
        EXPECT_TRUE(sameBlocks(dense, sparse));
        // The walls have all been given back by then, but one chunk stays allocated.
        EXPECT_TRUE(log.contains("Fill succeeded, RAM usage: wall 0 elts, 1.00 MB; lvl#1 (bits) "));
    }
}

// Random bits do not compress, so the batches run over the borders of the store's chunks.
TEST(WallStore, GivesEveryLeafBackFlippedWithItsWalls)
{
    const ScopedThreadCount threads(3);
    const auto check = [&]<class Keys>() {
        std::mt19937_64 random(9);
        const auto randomLeaf = [&] {
            Block1 leaf;
            // A bit is set only where both numbers have it, so about one in four.
            for (std::uint64_t& plane : leaf.planes)
                plane = random() & random();
            return leaf;
        };
        SparseContainer<Block1, Keys> leaves;
        ASSERT_EQ(leaves.resize({{-512, -512, -128}, {512, 512, 128}}), kOk);
        for (int count = 0; count < 20'000; ++count)
            leaves.findOrCreate(Int3{int(random() % 1024), int(random() % 1024), int(random() % 256)} -
                                Int3{512, 512, 128}) = randomLeaf();
        std::vector<Block1> expected;
        CWallStore walls;
        ASSERT_EQ(walls.backupWalls(leaves), kOk);
        // Makes sure that the data really takes more than one chunk.
        EXPECT_GT(walls.getMemoryStats().count, CWallStore::kChunkBytes);
        for (std::uint32_t number = 0; number < leaves.size(); ++number) {
            const Block1 flooded = randomLeaf();
            // A voxel ends up solid if the flood missed it or if it was a wall: flooded 0110 with
            // wall 0010 gives 1001 | 0010 = 1011.
            expected.push_back({~flooded | leaves[number]});
            // Overwrites the only other copy of the walls, which now have to come from the store.
            // Leaves are matched by number, so none may be added or removed between the two calls.
            leaves[number] = flooded;
        }
        ASSERT_EQ(walls.flipAndExcludeWalls(leaves), kOk);
        for (std::uint32_t number = 0; number < leaves.size(); ++number)
            ASSERT_EQ(leaves[number], expected[number]) << number;
        EXPECT_EQ(walls.getMemoryStats().count, 0u);
        EXPECT_EQ(walls.getMemoryStats().bytesAllocated, CWallStore::kChunkBytes);
    };
    check.template operator()<SparseKeys>();
    check.template operator()<DenseKeys>();
}

// The reporter passes its first call always, and later ones at most every 40 ms.
TEST(FloodFill, ReportsProgressWithinItsRange)
{
    Walls walls;
    walls.shell({{-20, -20, -20}, {20, 20, 20}});
    const auto check = [&]<class Fill, class Keys>(double first) {
        auto volume = walls.rasterized<Keys>();
        const ProgressLog progress;
        ProgressReporter reporter(progress.callback);
        ASSERT_EQ(Fill(volume).Run({&reporter, 0.5, 0.4}), kOk);
        ASSERT_FALSE(progress.fractions.empty());
        // Only the first call is certain to get through, so it alone is compared exactly. The
        // others must merely rise and stay within 0.5 + 0.4 = 0.9.
        EXPECT_EQ(progress.fractions.front(), first);
        EXPECT_TRUE(std::ranges::is_sorted(progress.fractions));
        EXPECT_LE(progress.fractions.back(), 0.9);
    };
    check.template operator()<FloodFill2, SparseKeys>(0.5 + 0.25 * 0.4);
    check.template operator()<FloodFill, DenseKeys>(0.5 + 0.1 * 0.4);
}

} // namespace
} // namespace kelvane::test
