// The question a user asks of supports: would the job print? Jobs are supported and sliced through the library, and
// their layers are read back as a host stores them.
#include "support/windows/hostarchive.h"
#include "support/windows/viewtest.h"

#include "kvcore/utils/matrix.h"
#include "kvcore/utils/text.h"

#include <climits>
#include <functional>
#include <optional>

namespace kelvane::test {
namespace {

// The projector's calibration as its definition puts it: a quadratic Bezier patch over the nine points, which are
// fractions of the plate.
struct Calibration {
    float grid[9][2];
    Double2 plate; // in pixels

    Double2 warp(Double2 pixel) const
    {
        const Double2 t = pixel / plate + Double2{0.5, 0.5};
        const auto weights = [](double s) { return std::array{(1 - s) * (1 - s), 2 * s * (1 - s), s * s}; };
        const auto wx = weights(t.x), wy = weights(t.y);
        Double2 warped;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                warped += Double2{grid[3 * row + column][0] - 0.5, grid[3 * row + column][1] - 0.5} * plate *
                          (wy[row] * wx[column]);
        return warped;
    }

    Double2 unwarp(Double2 warped) const
    {
        Double2 pixel = warped;
        for (int round = 0; round < 20; ++round)
            pixel -= warp(pixel) - warped;
        return pixel;
    }
};

// A voxel of a decoded job: pixels of the print area, counted from its corner, and layers above the plate.
using Place = Int3;

// The part of a layer picture that holds all its lit pixels, so that jobs of many layers fit into 32 bits.
class LitPart {
public:
    explicit LitPart(const Image8& image)
    {
        Int2 low{image.width(), image.height()}, high{-1, -1};
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.row(y)[x] != 0)
                    low = min(low, Int2{x, y}), high = max(high, Int2{x, y});
        origin = low;
        size = max(high - low + Int2{1, 1}, Int2{0, 0});
        for (int y = 0; y < size.y; ++y)
            pixels.insert(pixels.end(), image.row(origin.y + y) + origin.x,
                          image.row(origin.y + y) + origin.x + size.x);
    }

    std::uint8_t at(Int2 pixel) const
    {
        const Int2 inside = pixel - origin;
        if (inside.x < 0 || inside.y < 0 || inside.x >= size.x || inside.y >= size.y)
            return 0;
        return pixels[std::size_t(inside.y) * size.x + inside.x];
    }

    Int2 origin, size; // in pixels of the picture
    std::vector<std::uint8_t> pixels;
};

// The layers of one job, placed in the print area.
class Sliced {
public:
    Sliced(const MemoryArchive& archive, const Calibration& calibration)
        : header_(archive.header), calibration_(calibration)
    {
        const Int2 area = printArea();
        corner_ = area / 2 - Int2{header_.offsetX, header_.offsetY};
        plateLayer_ = header_.offsetZ - int(std::lround(header_.buildSizeZ * header_.densityZ / 2));
        for (int layer = 0; layer < header_.layerCount; ++layer) {
            const LitPart& lit = all_.emplace_back(archive.modelLayer(layer));
            tips_.emplace_back(archive.tipsLayer(layer));
            if (lit.size.x > 0) {
                litLow_ = min(litLow_, lit.origin);
                litHigh_ = max(litHigh_, lit.origin + lit.size);
            }
        }
    }

    Int2 printArea() const
    {
        return {int(std::lround(header_.buildSizeX * header_.densityX)),
                int(std::lround(header_.buildSizeY * header_.densityY))};
    }

    // Of the box around every solid voxel.
    std::size_t voxelCount() const
    {
        const Int2 size = max(litHigh_ - litLow_, Int2{0, 0});
        return std::size_t(size.x) * size.y * all_.size();
    }
    // Requires a solid voxel.
    std::size_t indexOf(Place p) const
    {
        const Int2 pixel = Int2{p.x, p.y} - corner_ - litLow_;
        return (std::size_t(p.z + plateLayer_) * (litHigh_.y - litLow_.y) + pixel.y) * (litHigh_.x - litLow_.x) +
               pixel.x;
    }

    bool solid(Place p) const { return at(all_, p) != 0; }
    bool tip(Place p) const { return at(tips_, p) != 0; }

    // Calls visit(place) for every solid voxel, layer by layer and row by row.
    template <class Visitor>
    void forEachSolid(Visitor&& visit) const
    {
        for (int layer = 0; layer < int(all_.size()); ++layer) {
            const LitPart& lit = all_[layer];
            for (int y = 0; y < lit.size.y; ++y)
                for (int x = 0; x < lit.size.x; ++x)
                    if (lit.pixels[std::size_t(y) * lit.size.x + x] != 0)
                        visit(Place{corner_.x + lit.origin.x + x, corner_.y + lit.origin.y + y, layer - plateLayer_});
        }
    }

    // Where the voxel lies in the scene, in millimetres: the layers are turned half a turn and warped.
    Float2 sceneOf(Place p) const
    {
        const Double2 centred = Int2{p.x, p.y}.as<double>() - printArea().as<double>() / 2;
        const Double2 straight = calibration_.unwarp(centred);
        return Double2{-straight.x / header_.densityX, -straight.y / header_.densityY}.as<float>();
    }

private:
    std::uint8_t at(const std::vector<LitPart>& layers, Place p) const
    {
        const int layer = p.z + plateLayer_;
        if (layer < 0 || layer >= int(layers.size()))
            return 0;
        return layers[layer].at(Int2{p.x, p.y} - corner_);
    }

    LayersHeader header_;
    Calibration calibration_;
    Int2 corner_;
    int plateLayer_;
    std::vector<LitPart> all_, tips_;
    Int2 litLow_{INT_MAX, INT_MAX}, litHigh_{INT_MIN, INT_MIN};
};

// Counts the voxels that break a rule, and keeps the first of them to show.
struct Breaches {
    int count = 0;
    Place first;

    void add(Place p) { first = count++ == 0 ? p : first; }
    friend std::ostream& operator<<(std::ostream& out, const Breaches& b)
    {
        return out << b.count << ", the first at " << b.first.x << ", " << b.first.y << ", layer " << b.first.z;
    }
};

constexpr Int3 kSixNeighbours[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Which solid voxels of a job a walk has come to.
class Reached {
public:
    explicit Reached(const Sliced& job) : job_(job), reached_(job.voxelCount()) {}

    // Whether the walk had come to the voxel before; from now on it has.
    bool operator()(Place p)
    {
        auto bit = reached_[job_.indexOf(p)];
        const bool before = bit;
        bit = true;
        return before;
    }

private:
    const Sliced& job_;
    std::vector<bool> reached_;
};

// The first voxel of every 4-connected region of a layer that stands neither on the layer below nor on the plate.
Breaches regionsInTheAir(const Sliced& job)
{
    Breaches breaches;
    Reached visited(job);
    job.forEachSolid([&](Place start) {
        if (visited(start))
            return;
        bool rests = start.z == 0;
        for (std::vector<Place> pending{start}; !pending.empty();) {
            const Place p = pending.back();
            pending.pop_back();
            rests = rests || job.solid(p - Int3{0, 0, 1});
            for (const Int3 step : kSixNeighbours)
                if (const Place next = p + step; step.z == 0 && job.solid(next) && !visited(next))
                    pending.push_back(next);
        }
        if (!rests)
            breaches.add(start);
    });
    return breaches;
}

// The first voxel of every support that holds nothing up: a 6-connected part of the job outside the models that
// nowhere touches them.
Breaches supportsThatHoldNothing(const Sliced& job, const Sliced& models)
{
    Breaches breaches;
    Reached visited(job);
    const auto isSupport = [&](Place p) { return job.solid(p) && !models.solid(p); };
    job.forEachSolid([&](Place start) {
        if (!isSupport(start) || visited(start))
            return;
        bool holds = false;
        for (std::vector<Place> pending{start}; !pending.empty();) {
            const Place p = pending.back();
            pending.pop_back();
            for (const Int3 step : kSixNeighbours) {
                const Place next = p + step;
                holds = holds || models.solid(next);
                if (isSupport(next) && !visited(next))
                    pending.push_back(next);
            }
        }
        if (!holds)
            breaches.add(start);
    });
    return breaches;
}

// The pixels of the print area that some voxel covers, seen from above.
class Footprint {
public:
    explicit Footprint(Int2 area) : area_(area), covered_(std::size_t(area.x) * area.y) {}

    void add(Place p)
    {
        if (p.x >= 0 && p.y >= 0 && p.x < area_.x && p.y < area_.y)
            covered_[std::size_t(p.y) * area_.x + p.x] = true;
    }

    // In millimetres of the scene.
    Box bounds(const Sliced& job) const
    {
        Box box;
        for (int y = 0; y < area_.y; ++y)
            for (int x = 0; x < area_.x; ++x)
                if (covered_[std::size_t(y) * area_.x + x]) {
                    const Float2 scene = job.sceneOf({x, y, 0});
                    box.add(Float3{scene.x, scene.y, 0});
                }
        return box;
    }

private:
    Int2 area_;
    std::vector<bool> covered_;
};

std::string describe(const Box& box)
{
    return formatString("{%.3f, %.3f} - {%.3f, %.3f}", box.min.x, box.min.y, box.max.x, box.max.y);
}

struct Job {
    const char* name;
    std::vector<Triangles> models;
    bool distorted;
    std::uint8_t downsampleMode;
    bool printsAlone = false; // whether every region of the models alone rests on something, however long the span
};

std::ostream& operator<<(std::ostream& out, const Job& job)
{
    return out << job.name;
}

// Off the plate's centre, and none the same on its two sides.
const Triangles kBallNearTheEdge = sphere({21.3f, -9, kPlate + 5.5f}, 2.5f, 800);
const Triangles kTableWithAnOverhang = unionOfBoxes({{{-6, 2, kPlate + 3}, {2, 6, kPlate + 3.5f}},
                                                     {{-6, 2, kPlate}, {-5.5f, 2.5f, kPlate + 3}},
                                                     {{-6, 5.5f, kPlate}, {-5.5f, 6, kPlate + 3}},
                                                     {{-3, 2, kPlate}, {-2.5f, 2.5f, kPlate + 3}},
                                                     {{-3, 5.5f, kPlate}, {-2.5f, 6, kPlate + 3}}});
const Triangles kIslandBesideAColumn =
    joined(box({8, 8, kPlate}, {9.5f, 9, kPlate + 5}), box({10.5f, 7, kPlate + 2}, {13, 9.5f, kPlate + 2.5f}));

const Job kJobs[] = {
    {"LiftedBallNearTheEdge", {kBallNearTheEdge}, false, 1},
    {"LiftedBallNearTheEdgeDistorted", {kBallNearTheEdge}, true, 4},
    {"TableWithAnOverhang", {kTableWithAnOverhang}, false, 4, true},
    {"TableWithAnOverhangDistorted", {kTableWithAnOverhang}, true, 1, true},
    {"IslandBesideAColumn", {kIslandBesideAColumn}, false, 1},
    {"IslandBesideAColumnDistorted", {kIslandBesideAColumn}, true, 4},
};

SupportsParameters parametersFor(const Job& job)
{
    SupportsParameters parameters = defaultSupportsParameters();
    if (job.distorted) {
        parameters.calibrationGrid[1][1] += 0.01f;
        parameters.calibrationGrid[3][0] += 0.02f;
        parameters.calibrationGrid[4][0] -= 0.015f;
        parameters.calibrationGrid[4][1] += 0.01f;
        parameters.calibrationGrid[8][0] -= 0.01f;
    }
    return parameters;
}

SlicingParameters slicingFor(const Job& job)
{
    SlicingParameters slicing = defaultSlicingParameters(job.downsampleMode);
    std::memcpy(slicing.calibrationGrid, parametersFor(job).calibrationGrid, sizeof slicing.calibrationGrid);
    return slicing;
}

class SupportedJob : public ViewTest, public ::testing::WithParamInterface<Job> {
protected:
    void SetUp() override
    {
        // Seen from below, the view shows whole supports and not just their tips.
        std::string configuration = kViewConfig;
        const std::string tipsFromBelow = R"(bottomView="1")";
        configuration.replace(configuration.find(tipsFromBelow), tipsFromBelow.size(), R"(bottomView="0")");
        start(configuration);
        for (const Triangles& model : GetParam().models)
            addModel(model);
        const Box models = modelsBounds();
        below_ = Lens::orthographic({300, 200}, {models.center().x, models.center().y, kPlate - 30},
                                    {models.center().x, models.center().y, kPlate}, 15);
        calibration_ = {{}, {48 * 40, 27 * 40}};
        std::memcpy(calibration_.grid, parametersFor(GetParam()).calibrationGrid, sizeof calibration_.grid);
    }

    void sliceAndStore(std::optional<Sliced>& job)
    {
        const auto [sliced, layers] = slice(slicingFor(GetParam()));
        ASSERT_EQ(sliced, S_OK);
        HostArchive archive;
        ASSERT_EQ(layers->kompress(nullptr), S_OK);
        ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);
        job.emplace(archive.memory, calibration_);
    }

    // Where, seen from below, a frame differs from the plain one as `differs` says; in millimetres of the plate.
    Box changedSince(const Picture& plain, const std::function<bool(Pixel now, Pixel before)>& differs)
    {
        look(below_);
        const Picture now = frame();
        const Viewport viewport{0, 0, float(now.size.x), float(now.size.y), 0, 1};
        Box changed;
        for (int y = 0; y < now.size.y; ++y)
            for (int x = 0; x < now.size.x; ++x)
                if (differs(now.at({x, y}), plain.at({x, y})))
                    changed.add(
                        unprojectPoint(viewport, {x + 0.5f, y + 0.5f, 0}, lens.projection, lens.view, lens.world) /
                        lens.sceneScale);
        return {{changed.min.x, changed.min.y, 0}, {changed.max.x, changed.max.y, 0}};
    }

    Picture plainFromBelow()
    {
        look(below_);
        return frame();
    }

    static bool within(const Box& inner, const Box& outer, float margin)
    {
        return inner.min.x >= outer.min.x - margin && inner.min.y >= outer.min.y - margin &&
               inner.max.x <= outer.max.x + margin && inner.max.y <= outer.max.y + margin;
    }

    Lens below_;
    Calibration calibration_;
};

TEST_P(SupportedJob, WouldPrint)
{
    const Picture plain = plainFromBelow();
    const auto [found, areas] = findUnsupported(parametersFor(GetParam()));
    ASSERT_EQ(found, S_OK);
    ASSERT_EQ(view->ShowUnsupported(areas.get()), S_OK);
    const Box tinted = changedSince(plain, [](Pixel now, Pixel before) { return now.g > before.g + 15; });
    ASSERT_FALSE(tinted.empty());
    ASSERT_EQ(view->ShowUnsupported(nullptr), S_OK);

    const auto [built, supports] = buildSupports(areas.get());
    ASSERT_EQ(built, S_OK);
    ASSERT_EQ(view->RefreshSupports(), S_OK);
    const Box shown = changedSince(
        plain, [](Pixel now, Pixel before) { return now != before && now.g > now.r + 30 && now.g > now.b + 30; });
    std::optional<Sliced> supported, alone;
    ASSERT_NO_FATAL_FAILURE(sliceAndStore(supported));
    ASSERT_EQ(view->ClearSupports(), S_OK);
    ASSERT_NO_FATAL_FAILURE(sliceAndStore(alone));
    const Sliced &job = *supported, &models = *alone;

    Breaches leftOut, outside, touching, belowThePlate;
    const Int2 area = job.printArea();
    Footprint supportsInLayers(area), contactsInLayers(area), modelsInLayers(area);
    job.forEachSolid([&](Place p) {
        if (p.x < 0 || p.y < 0 || p.x >= area.x || p.y >= area.y)
            outside.add(p);
        if (p.z < 0)
            belowThePlate.add(p);
        const bool meetsModel = std::ranges::any_of(kSixNeighbours, [&](Int3 step) { return models.solid(p + step); });
        if (models.solid(p))
            return;
        supportsInLayers.add(p);
        if (meetsModel && job.tip(p))
            contactsInLayers.add(p);
        if (meetsModel && !job.tip(p))
            touching.add(p);
    });
    models.forEachSolid([&](Place p) {
        modelsInLayers.add(p);
        if (!job.solid(p))
            leftOut.add(p);
    });

    EXPECT_EQ(regionsInTheAir(job).count, 0) << "regions that rest on nothing: " << regionsInTheAir(job);
    EXPECT_EQ(regionsInTheAir(models).count == 0, GetParam().printsAlone);
    EXPECT_EQ(supportsThatHoldNothing(job, models).count, 0)
        << "supports that reach no model: " << supportsThatHoldNothing(job, models);
    EXPECT_EQ(touching.count, 0) << "supports that meet a model away from their tips: " << touching;
    EXPECT_EQ(outside.count, 0) << "outside the build area: " << outside;
    EXPECT_EQ(belowThePlate.count, 0) << belowThePlate;
    EXPECT_EQ(leftOut.count, 0) << "model voxels lost to the supports: " << leftOut;

    // The layers, the meshes in the view and the tint all lie where the models are.
    const Box modelsInScene = modelsBounds(), modelsSliced = modelsInLayers.bounds(models);
    EXPECT_TRUE(within(modelsSliced, modelsInScene, 0.05f) && within(modelsInScene, modelsSliced, 0.05f))
        << describe(modelsSliced) << " against " << describe(modelsInScene);
    const Box supportsSliced = supportsInLayers.bounds(job);
    EXPECT_TRUE(within(supportsSliced, shown, 0.1f) && within(shown, supportsSliced, 0.1f))
        << describe(supportsSliced) << " against " << describe(shown);
    // Where the heads press into the models, the tint was; it spreads no farther than the points are apart.
    const Box contacts = contactsInLayers.bounds(job);
    const float spacing = parametersFor(GetParam()).areaSpacing;
    EXPECT_TRUE(within(contacts, tinted, 0.25f) && within(tinted, contacts, spacing))
        << describe(contacts) << " against " << describe(tinted);
}

INSTANTIATE_TEST_SUITE_P(, SupportedJob, ::testing::ValuesIn(kJobs), ::testing::PrintToStringParamName());

// The library reads its thread count when it is loaded, so each count gets a library of its own.
TEST(SupportedJobs, AreTheSameOnEveryRunAndThreadCount)
{
    const Job& job = kJobs[5];
    std::vector<std::uint32_t> digests;
    for (const char* threads : {"OMP_NUM_THREADS=1", "OMP_NUM_THREADS=6"}) {
        ASSERT_EQ(_putenv(threads), 0);
        Host host;
        ASSERT_EQ(host.createApplication(), S_OK);
        HostView sliced(host);
        sliced.openView();
        for (const Triangles& model : job.models)
            sliced.addModel(model);
        sliced.growSupports(parametersFor(job));
        const auto [code, layers] = sliced.slice(slicingFor(job));
        ASSERT_EQ(code, S_OK);
        HostArchive archive;
        ASSERT_EQ(layers->kompress(nullptr), S_OK);
        ASSERT_EQ(layers->save(&archive, 0, 0), S_OK);
        digests.push_back(archive.memory.digest());
    }
    ASSERT_EQ(_putenv("OMP_NUM_THREADS="), 0);
    EXPECT_EQ(digests[0], digests[1]);
}

} // namespace
} // namespace kelvane::test
