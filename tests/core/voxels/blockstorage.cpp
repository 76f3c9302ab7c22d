/*
 * Tests the three-level voxel storage: how a grid is sized, how blocks are found by key, how full
 * blocks collapse into the level above, how volumes combine, and how a layer is walked. Most tests
 * run once with sparse and once with dense keys and compare the result with something simpler,
 * such as a map, a list of boxes or one flag per voxel. Volumes are filled at leaf level or marked
 * full higher up. The checks then expect a collapsed volume to hold nothing below a full state.
 */
#include "kvcore/slicing/blockstorage/blockcache.h"
#include "kvcore/slicing/blockstorage/blocksvisitor.h"
#include "support/coretest.h"
#include "support/volumes.h"

#include <map>
#include <random>

namespace kelvane::test {
namespace {

template <class Keys>
class BlockStorage : public CoreTest {
};
using BothKeys = ::testing::Types<SparseKeys, DenseKeys>;
// Each TYPED_TEST below is compiled and run for both kinds of keys, so an expectation has to hold
// for either.
TYPED_TEST_SUITE(BlockStorage, BothKeys);

TYPED_TEST(BlockStorage, GridSurroundsTheBoundsWithAMargin)
{
    // At 10 voxels per unit, the third box starts at voxel 4 in x and 3 in y. The 4 still fits a
    // grid from 0, while the 3 pushes the origin back a whole step to -512, which puts the margin
    // at about four voxels. At the top, 507 stays within 512, but 124 in z needs a second step of
    // 128.
    const std::pair<Box, VoxelBox> cases[] = {
        {{{-10, -10, -10}, {10, 10, 10}}, {{-512, -512, -128}, {512, 512, 128}}},
        {{{1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {512, 512, 128}}},
        {{{0.4f, 0.3f, 0.4f}, {50.7f, 50.7f, 12.4f}}, {{0, -512, 0}, {512, 512, 256}}},
    };
    for (const auto& [bounds, expected] : cases) {
        BasicContainersSet<TypeParam> volume;
        ASSERT_EQ(volume.initSize(bounds, Double3::all(10)), kOk);
        EXPECT_EQ(volume.box(), expected);
    }
}

TYPED_TEST(BlockStorage, RefusedBoundsLeaveTheVolumeAsItWas)
{
    const Box unit{{0, 0, 0}, {1, 1, 1}};
    const std::tuple<Box, double, Status> cases[] = {
        {Box{}, 10, kInvalidArg},
        {{{200, 0, 0}, {1, 1, 1}}, 10, kInvalidArg},
        {{{0, NAN, 0}, {1, 1, 1}}, 10, kInvalidArg},
        {unit, 0, kInvalidArg},
        {unit, NAN, kInvalidArg},
        {{{0, 0, 0}, {1, 1, 1e9f}}, 10, kVolumeTooLarge},
        {unit, 1e6, kVolumeTooLarge},
    };
    // Holds 2 * 2 * 2 = 8 solid voxels, which must outlive every refused call.
    auto volume = makeVolume<TypeParam>({{0, 0, 0}, {2, 2, 2}}, [](Int3) { return true; });
    for (const auto& [bounds, density, expected] : cases)
        EXPECT_EQ(volume.initSize(bounds, Double3::all(density)), expected);
    EXPECT_EQ(countSolid(volume), 8);
    // The base class depends on the template parameter, so its log is reached only through this->.
    EXPECT_TRUE(this->log.contains("ContainersSet::initSize failed, the bounds are { 200, 0, 0 } - { 1, 1, 1 }, "
                                   "resolution { 10, 10, 10 }"));
    EXPECT_TRUE(this->log.hasFailure("resize"));
}

TEST(BlockIndex, EachKindHasItsOwnLimitAndNamesItsLastBlock)
{
    // The sparse index is limited per axis: 65535 blocks in x pass and 65536 do not. The dense one
    // is limited by the product: 2048 * 2048 * 1023 stays below 2^32, and 1024 layers reach it
    // exactly. A box without blocks along one axis is refused by both.
    const std::tuple<Int3, Status, Status> cases[] = {
        {{65535, 32767, 2}, kOk, kOk},         {{65536, 32767, 1}, kVolumeTooLarge, kOk},
        {{2048, 2048, 1023}, kOk, kOk},        {{2048, 2048, 1024}, kOk, kVolumeTooLarge},
        {{1, 0, 1}, kInvalidArg, kInvalidArg},
    };
    for (const auto& [blocks, sparse, dense] : cases) {
        const Int3 origin{-512, -1024, -128};
        const VoxelBox box{origin, origin + blocks * 8};
        const auto check = [&](auto index, Status expected) {
            ASSERT_EQ(index.resize(box), expected);
            if (expected == kOk) {
                // The last voxel has the highest block coordinates, where a key with too few bits
                // would show. With 65535 blocks from -512, x ends at 523768, and voxel 523767 must
                // lead back to a block starting at 523760.
                EXPECT_EQ(index.originOf(index.keyOf(box.end - Int3::all(1))), box.end - Int3::all(8));
            }
        };
        check(SparseContainerIndex<Block1>(), sparse);
        check(DenseContainerIndex<Block1>(), dense);
    }
}

TYPED_TEST(BlockStorage, ContainerAgreesWithAMapAcrossPagesAndRemovals)
{
    SparseContainer<Block1, TypeParam> leaves;
    ASSERT_EQ(leaves.resize({{-256, -256, -64}, {256, 256, 0}}), kOk);
    // Gives each n from 0 to 32767 a leaf of its own in the 64 * 64 * 8 leaves of the box. The
    // offset {1, 7, 0} makes lookups start from a voxel inside the leaf and not from its origin; n
    // = 0 gives {-255, -249, -64}.
    const auto voxelOf = [](int n) { return Int3{n % 64 - 32, n / 64 % 64 - 32, n / 4096 - 8} * 8 + Int3{1, 7, 0}; };
    std::map<int, std::uint64_t> expected;
    std::mt19937 random(1);
    for (int round = 0; round < 100'000; ++round) {
        const int n = int(random() % 32768);
        if (random() % 4 == 0) {
            // Often names a leaf that is not there, which must change nothing.
            leaves.remove(voxelOf(n));
            expected.erase(n);
        } else {
            // Adding instead of assigning shows whether a leaf created again after a removal
            // starts from zero, as the map's entry does.
            leaves.findOrCreate(voxelOf(n)).planes[3] += round;
            expected[n] += round;
        }
    }
    // Sizes are compared only after compaction, once the removals have been worked in.
    leaves.compactContainer();
    ASSERT_EQ(leaves.size(), expected.size());
    ASSERT_GT(leaves.size(), 16384u);
    for (const auto& [n, value] : expected)
        ASSERT_EQ(leaves.find(voxelOf(n))->planes[3], value);
}

TYPED_TEST(BlockStorage, CombineIsTheUnionAndOwnsItsBlocks)
{
    const VoxelBox window{{-68, -68, -36}, {68, 68, 36}};
    // Halves of a leaf and of a Block2 that complete each other, and full blocks over and under mixed ones.
    const VoxelBox first[] = {{{0, 0, 0}, {64, 29, 32}}, {{-64, -64, -32}, {0, 0, 0}}, {{-60, 3, 1}, {-9, 40, 20}}};
    // The first box meets its counterpart at y = 29, inside the leaves from 24 to 32, so neither
    // volume has those leaves full but the union does. The second lies partly under a full Block2
    // of the other volume, and the third is a full Block2 over a mixed one.
    const VoxelBox second[] = {{{0, 29, 0}, {64, 64, 32}},
                               {{-30, -67, -20}, {13, -3, 5}},
                               {{-64, 0, 0}, {0, 64, 32}},
                               {{20, -50, -35}, {67, -20, -3}}};
    auto a = makeVolume<TypeParam>(window);
    for (const VoxelBox& box : first)
        addBox(a, box);
    {
        // Destroyed before the checks, so blocks that were merely shared with it would be gone by
        // then.
        auto b = makeVolume<TypeParam>(window);
        for (const VoxelBox& box : second)
            addBox(b, box);
        ASSERT_EQ(a.combine(b), kOk);
    }

    const auto inUnion = [&](Int3 p) {
        const auto holds = [p](const VoxelBox& box) { return box.contains(p); };
        return std::ranges::any_of(first, holds) || std::ranges::any_of(second, holds);
    };
    std::int64_t solid = 0, wrong = 0;
    forEachVoxel(window, [&](Int3 p) {
        solid += inUnion(p);
        wrong += inUnion(p) != isSolid(a, p);
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(countSolid(a), solid);
    EXPECT_EQ(a.getBlock2State({0, 0, 0}), BlockState::Full);
    // A volume laid out over another grid cannot be combined, so it is refused.
    EXPECT_EQ(a.combine(makeVolume<TypeParam>({{0, 0, 0}, {1, 1, 1}})), kInvalidArg);
}

// Voxels of a window around the origin, kept one by one.
class DenseVoxels {
public:
    static constexpr VoxelBox kWindow{{-72, -72, -40}, {72, 72, 40}};

    void set(Int3 p) { solid_[indexOf(p)] = true; }
    bool test(Int3 p) const { return solid_[indexOf(p)]; }
    std::int64_t count() const { return std::ranges::count(solid_, true); }

    DenseVoxels& operator|=(const DenseVoxels& other)
    {
        // Goes voxel by voxel because std::vector<bool> has no operator of its own for this.
        for (std::size_t index = 0; index < solid_.size(); ++index)
            solid_[index] = solid_[index] || other.solid_[index];
        return *this;
    }

private:
    static std::size_t indexOf(Int3 p)
    {
        // Rows along x lie together, then y, then z. The window is 144 * 144 * 80, so its origin
        // gets 0 and voxel {0, 0, 0} gets (40 * 144 + 72) * 144 + 72 = 839880. Nothing is checked:
        // p must lie in the window.
        const Int3 q = p - kWindow.origin, size = kWindow.size();
        return (std::size_t(q.z) * size.y + q.y) * size.x + q.x;
    }

    std::vector<bool> solid_ = std::vector<bool>(std::size_t(kWindow.size().x) * kWindow.size().y * kWindow.size().z);
};

// Whether a finished volume holds exactly these voxels, with nothing below a full state and no block all full.
template <class Keys>
void expectNormalisedAndEqual(const BasicContainersSet<Keys>& volume, const DenseVoxels& expected)
{
    std::int64_t wrong = 0;
    forEachVoxel(DenseVoxels::kWindow, [&](Int3 p) { wrong += isSolid(volume, p) != expected.test(p); });
    EXPECT_EQ(wrong, 0);
    // Also catches solid voxels outside the window, which the loop above does not visit.
    EXPECT_EQ(countSolid(volume), expected.count());
    for (std::uint32_t number = 0; number < volume.level1.size(); ++number)
        EXPECT_FALSE(volume.level1[number].allSet());
    for (std::uint32_t number = 0; number < volume.level2.size(); ++number)
        EXPECT_FALSE(volume.level2[number].full.allSet());
}

// Like the writers of the supports: loose voxels, and whole leaves and Block2s marked full above them or beside them,
// across the borders of all three levels.
template <class Keys>
BasicContainersSet<Keys> randomVolume(std::mt19937& random, DenseVoxels& truth)
{
    // The low end is included and the high end is not, so high must be greater than low.
    const auto within = [&](int low, int high) { return low + int(random() % unsigned(high - low)); };
    const VoxelBox window = DenseVoxels::kWindow;
    auto volume = makeVolume<Keys>(window);
    for (int count = 0; count < 30; ++count) {
        const Int3 origin{within(-72, 66), within(-72, 66), within(-40, 36)};
        const VoxelBox box{origin, min(origin + Int3{within(1, 40), within(1, 40), within(1, 20)}, window.end)};
        // Boxes with an odd count are filled solid, and the others lose about one voxel in eight.
        addLeafVoxels(volume, box, [&](Int3) { return random() % 8 != 0 || count % 2; });
        // The choice was random, so it is read back from the leaves instead of being made again.
        // Voxels set by earlier boxes are found too, which does no harm, as they are already in
        // truth.
        forEachVoxel(box, [&](Int3 p) {
            if (volume.level1.find(p)->test(Block1::positionOf(p)))
                truth.set(p);
        });
    }
    // Sets the full state of one child: a leaf within a Block2, or a Block2 within a Block3. The
    // origin must be the child's own, because truth is filled from there over the child's size.
    // Leaves already stored below stay until the collapse.
    const auto markFull = [&]<class Block>(Int3 origin) {
        Block merged;
        merged.markFull(origin);
        if constexpr (std::is_same_v<Block, Block2>)
            volume.level2.findOrCreate(origin) |= merged;
        else
            volume.level3.at(origin) |= merged;
        forEachVoxel({origin, origin + Block::Child::kSize}, [&](Int3 p) { truth.set(p); });
    };
    for (int count = 0; count < 40; ++count)
        markFull.template operator()<Block2>(blockOrigin<Block1>({within(-72, 72), within(-72, 72), within(-40, 40)}));
    // A Block2 made full over leaves in every position but one, where a leaf is all ones.
    const Int3 nearlyFull{0, -64, 0};
    forEachVoxel(
        {nearlyFull + Int3{8, 0, 0}, nearlyFull + Block2::kSize},
        [&](Int3 leaf) { markFull.template operator()<Block2>(leaf); }, Block1::kSize);
    // Filled voxel by voxel, so that the collapse has to find out for itself that the leaf is
    // full.
    addLeafVoxels(volume, {nearlyFull, nearlyFull + Int3::all(8)}, [](Int3) { return true; });
    forEachVoxel({nearlyFull, nearlyFull + Int3::all(8)}, [&](Int3 p) { truth.set(p); });
    for (const Int3 origin : {Int3{-64, 0, -32}, Int3{0, 0, -32}})
        markFull.template operator()<Block3>(origin);
    // Has to come after all the writing, since the callers expect a normalised volume.
    volume.collapseFullBlocks();
    return volume;
}

TYPED_TEST(BlockStorage, CollapseAndCombineAgreeWithTheUnionOfVoxels)
{
    std::mt19937 random(5);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        DenseVoxels first, second;
        auto a = randomVolume<TypeParam>(random, first);
        expectNormalisedAndEqual(a, first);
        {
            const auto b = randomVolume<TypeParam>(random, second);
            ASSERT_EQ(a.combine(b), kOk);
        }
        // No collapse is called after combine, which therefore has to leave the result normalised
        // by itself.
        expectNormalisedAndEqual(a, first |= second);
    }
}

TYPED_TEST(BlockStorage, CollapseKeepsNothingBelowAFullState)
{
    const VoxelBox block2{{-64, 0, -32}, {0, 64, 0}};
    auto volume = makeVolume<TypeParam>(block2, [](Int3) { return true; });
    // The box is exactly one Block2, so its state in level 3 is all that may remain.
    EXPECT_EQ(volume.level1.size() + volume.level2.size(), 0u);

    // One writer filled a leaf whole while another set a voxel in it; a third wrote under the full Block2.
    const Int3 shared{-100, 9, -9};
    addVoxels(volume, {shared, shared + Int3::all(1)}, [](Int3) { return true; });
    Block2 merged;
    merged.markFull(shared);
    volume.level2.findOrCreate(shared) |= merged;
    // These 27 voxels lie under the full Block2 and must not be counted again.
    addVoxels(volume, {block2.origin, block2.origin + Int3::all(3)}, [](Int3) { return true; });

    EXPECT_EQ(volume.level1.size(), 0u);
    EXPECT_FALSE(volume.level2.find(shared)->mixed.any());
    // One Block2 of 131072 voxels and one leaf of 512; the single voxel written into that leaf
    // adds nothing.
    EXPECT_EQ(countSolid(volume), 64 * 64 * 32 + 512);
}

TEST(BlockCache, ThreadsThatOverflowTheirCachesLoseNoBit)
{
    const ScopedThreadCount threads(4);
    const VoxelBox region{{-128, -128, -32}, {128, 128, 8}};
    ContainersSet volume = makeVolume(region);
    Mutex lock;
    parallelFor(8, [&](std::size_t writer) {
        BlockCache cache(volume.level1, lock);
        forEachVoxel(
            region,
            [&](Int3 p) {
                // Each writer sets a bit of its own in the same leaves, so a leaf handed over by
                // one thread has to be merged with the others' and not replace them.
                cache.getBlock(p).set({int(writer), 0, 0});
            },
            Block1::kSize);
        // Hands over the blocks still held in the cache before the voxels are counted.
        cache.flush();
    });
    // The region has 32 * 32 * 5 = 5120 leaves, each with one bit from each of the 8 writers.
    EXPECT_EQ(countSolid(volume), 32 * 32 * 5 * 8);
}

struct RecordingHandler {
    Status fullBlock(int x, int y, int width, int height)
    {
        calls.push_back({x, y, width, height});
        return result;
    }
    void mixedBlock1(int x, int y, int z, const Block1& block)
    {
        // A width of 0 tells a mixed leaf from a full region, and the fourth number counts the
        // voxels set in the layer. For z = -3 the mask gives plane 5, so it works below zero too.
        calls.push_back({x, y, 0, std::popcount(block.planes[z & 7])});
    }

    std::vector<std::array<int, 4>> calls;
    Status result = kOk;
};

class BlockWalk : public CoreTest {
protected:
    BlockWalk()
    {
        // The first box is one full Block2. The second covers four leaves, of which only the one
        // at {-16, 0, -8} is full. Both are added after the visitor was made, so it has to see
        // later changes to the volume.
        addBox(volume, {{64, -64, -32}, {128, 0, 0}});
        addBox(volume, {{-16, 0, -8}, {-5, 10, 0}});
    }

    ContainersSet volume = makeVolume({{-1, -1, -1}, {1, 1, 1}});
    CBlocksVisitor visitor{volume};
    RecordingHandler handler;
};

TEST_F(BlockWalk, HandsOnEachRegionAtItsCoarsestLevel)
{
    ASSERT_EQ(visitor.enumBlocksInLayer(0, handler), kOk);
    ASSERT_EQ(visitor.enumBlocksInLayer(-9, handler), kOk);
    ASSERT_EQ(visitor.enumBlocksInLayer(-3, handler), kOk);
    // Layer 0 adds nothing, since both boxes end below it, and layer -9 meets only the Block2. In
    // layer -3 the mixed leaves hold 8 * 2 = 16, 3 * 8 = 24 and 3 * 2 = 6 voxels.
    const std::vector<std::array<int, 4>> expected{{64, -64, 64, 64}, {64, -64, 64, 64}, {-16, 0, 8, 8},
                                                   {-16, 8, 0, 16},   {-8, 0, 0, 24},    {-8, 8, 0, 6}};
    EXPECT_EQ(handler.calls, expected);
}

TEST_F(BlockWalk, EndsAtAFailingHandlerOrAMissingBlock)
{
    EXPECT_EQ(visitor.enumBlocksInLayer(-3, RecordingHandler{.result = kBounds}), kBounds);
    // The Block2 above still calls this leaf mixed, so the walk looks for a block that is gone.
    volume.level1.remove({-8, 0, -3});
    EXPECT_EQ(visitor.enumBlocksInLayer(-3, handler), kPointer);
    EXPECT_TRUE(log.hasFailure("mixedBlock2"));
    volume.level2.remove({-8, 0, -3});
    EXPECT_EQ(visitor.enumBlocksInLayer(-3, handler), kPointer);
    // One line for each failed walk, the one ended by the handler included.
    EXPECT_EQ(log.count("enumBlocksInLayer ("), 3);
}

} // namespace
} // namespace kelvane::test
