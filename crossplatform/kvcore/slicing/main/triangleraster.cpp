#include "kvcore/slicing/main/triangleraster.h"

namespace kelvane {
namespace {

// A little more than half a voxel, so that a surface midway between two voxels takes both.
constexpr double kRadius = 0.500001;

// Of the squared cross product: below the first a triangle is only its edges, below the second it has no plane either.
constexpr double kLeastFace = 1.0000001111620804e-6; // the float just above 1e-6
constexpr double kLeastPlane = 1e-20;

// The three edges, each thickened to a capsule.
class Rim {
public:
    explicit Rim(const VoxelTriangle& t)
    {
        for (int index = 0; index < 3; ++index) {
            const Double3 along = t[(index + 1) % 3] - t[index];
            const double squared = lengthSquared(along);
            edges_[index] = {t[index], along, squared < 1e-12 ? 0 : 1 / squared};
        }
    }

    bool contains(Double3 point) const
    {
        double nearest = HUGE_VAL;
        for (const Edge& edge : edges_) {
            const Double3 offset = point - edge.from;
            const double fraction = std::min(std::max(dot(offset, edge.along) * edge.inverseSquared, 0.0), 1.0);
            nearest = std::min(nearest, lengthSquared(offset - edge.along * fraction));
        }
        return nearest <= square(kRadius);
    }

private:
    struct Edge {
        Double3 from;
        Double3 along;
        double inverseSquared;
    };

    Edge edges_[3];
};

// A stretch of a row along x; empty when its ends are crossed.
struct Stretch {
    double from;
    double to;

    bool empty() const { return from > to; }
};

// The plate of the face, and around it a hull that also holds the rim. Both are cut out by the same five planes, moved
// outwards by different amounts, so a row finds its way through both at once.
class Prisms {
public:
    struct Row {
        Stretch hull;
        Stretch plate;
    };

    explicit Prisms(const VoxelTriangle& t)
    {
        const Double3 area = cross(t[1] - t[0], t[2] - t[0]);
        const double areaSquared = lengthSquared(area);
        hasPlate_ = areaSquared >= kLeastFace;
        if (areaSquared < kLeastPlane)
            return;
        const Double3 normal = area * (1 / std::sqrt(areaSquared));
        const double thickness = kRadius * std::max({std::abs(normal.x), std::abs(normal.y), std::abs(normal.z)});
        addPlane(t[0], normal, 1, thickness);
        addPlane(t[0], -normal, 1, thickness);
        for (int index = 0; index < 3; ++index) {
            const Double3 outward = cross(t[(index + 1) % 3] - t[index], normal);
            addPlane(t[index], outward, length(outward), 0);
        }
    }

    bool hasPlate() const { return hasPlate_; }

    Row cut(double y, double z, Stretch within) const
    {
        Row row{within, {-HUGE_VAL, HUGE_VAL}};
        for (int index = 0; index < entryCount_; ++index) {
            const Plane& plane = planes_[index];
            const double x = plane.xAt(y, z);
            row.hull.from = std::max(row.hull.from, x + plane.hullShift);
            row.plate.from = std::max(row.plate.from, x + plane.plateShift);
        }
        for (int index = firstExit_; index < kPlaneCount; ++index) {
            const Plane& plane = planes_[index];
            const double x = plane.xAt(y, z);
            row.hull.to = std::min(row.hull.to, x + plane.hullShift);
            row.plate.to = std::min(row.plate.to, x + plane.plateShift);
        }
        return row;
    }

private:
    static constexpr int kPlaneCount = 5;

    struct Plane {
        double x0, xPerY, xPerZ;
        double hullShift, plateShift;

        double xAt(double y, double z) const { return x0 + xPerY * y + xPerZ * z; }
    };

    // A plane parallel to x is tilted by next to nothing: rows on its inner side then meet it far away, and the others
    // find their stretch empty. The slack keeps a row that lies in the plane itself on the inner side.
    void addPlane(Double3 point, Double3 outward, double outwardLength, double plateDistance)
    {
        constexpr double kLeastTilt = 1e-30, kSlack = 1e-11;
        const double perX = 1 / (std::abs(outward.x) < kLeastTilt ? kLeastTilt : outward.x);
        const double shiftPerDistance = outwardLength * perX;
        planes_[perX < 0 ? entryCount_++ : --firstExit_] = {dot(outward, point) * perX, -outward.y * perX,
                                                            -outward.z * perX, (kRadius + kSlack) * shiftPerDistance,
                                                            (plateDistance + kSlack) * shiftPerDistance};
    }

    // Those through which a row enters come first, those through which it leaves last.
    Plane planes_[kPlaneCount];
    int entryCount_ = 0;
    int firstExit_ = kPlaneCount;
    bool hasPlate_;
};

// Sets the voxels from `first` to the one at x = lastX on the same row.
void setRun(LeafCache& leaves, Int3 first, int lastX)
{
    const Int3 inLeaf = Block1::positionOf(first);
    const int row = inLeaf.z * 8 + inLeaf.y;
    unsigned bits = 0xFF << inLeaf.x;
    for (first.x -= inLeaf.x; first.x + 7 < lastX; first.x += 8, bits = 0xFF)
        leaves.getBlock(first).addToRow(row, std::uint8_t(bits));
    leaves.getBlock(first).addToRow(row, std::uint8_t(bits & 0xFF >> (first.x + 7 - lastX)));
}

// Works relative to a voxel in the triangle's middle, so that single precision is as good everywhere in the volume.
class TriangleRasterState {
public:
    TriangleRasterState(const VoxelTriangle& relative, Int3 anchor, LeafCache& leaves)
        : rim_(relative), prisms_(relative), anchor_(anchor), leaves_(leaves)
    {
    }

    void scanRow(int y, int z, int lowX, int highX)
    {
        const Prisms::Row row = prisms_.cut(y, z, {lowX - 1.0, highX + 1.0});
        if (row.hull.empty())
            return;
        const int first = std::max(ceilToInt(row.hull.from), lowX), last = std::min(floorToInt(row.hull.to), highX);
        int plateFirst = last + 1, plateLast = last;
        if (prisms_.hasPlate() && !row.plate.empty()) {
            plateFirst = std::max(roundToEven(float(row.plate.from)), lowX);
            plateLast = std::min(roundToEven(float(row.plate.to)), highX);
            if (plateFirst <= plateLast)
                setRun(leaves_, anchor_ + Int3{plateFirst, y, z}, anchor_.x + plateLast);
        }
        scanRim(first, std::min(plateFirst - 1, last), y, z);
        scanRim(std::max(plateLast + 1, first), last, y, z);
    }

private:
    void scanRim(int first, int last, int y, int z)
    {
        for (Int3 voxel{first, y, z}; voxel.x <= last; ++voxel.x) {
            if (rim_.contains(voxel.as<double>()))
                leaves_.getBlock(anchor_ + voxel).set(Block1::positionOf(anchor_ + voxel));
        }
    }

    const Rim rim_;
    const Prisms prisms_;
    const Int3 anchor_;
    LeafCache& leaves_;
};

} // namespace

void rasterizeTriangle(const VoxelTriangle& triangle, const VoxelBox& clip, LeafCache& leaves)
{
    const Int3 anchor = nearestVoxel(((triangle[0] + triangle[1] + triangle[2]) / 3).as<float>());
    const Double3 origin = anchor.as<double>();
    const VoxelTriangle t{triangle[0] - origin, triangle[1] - origin, triangle[2] - origin};

    const Float3 least = lowCorner(t).as<float>() - Float3::all(float(kRadius));
    const Float3 most = highCorner(t).as<float>() + Float3::all(float(kRadius));
    // The ends of a run are rounded, so in x a voxel may lie just outside the bounds.
    const Int3 low = max(Int3{roundToEven(least.x), ceilToInt(least.y), ceilToInt(least.z)}, clip.origin - anchor);
    const Int3 high =
        min(Int3{roundToEven(most.x), floorToInt(most.y), floorToInt(most.z)}, clip.end - Int3::all(1) - anchor);
    if (low.x > high.x || low.y > high.y || low.z > high.z)
        return;

    TriangleRasterState state(t, anchor, leaves);
    for (int z = low.z; z <= high.z; ++z) {
        for (int y = low.y; y <= high.y; ++y)
            state.scanRow(y, z, low.x, high.x);
    }
}

} // namespace kelvane
