// The geometry of the four kinds of segment. Spans are worked out for four neighbouring rows at a time, with exactly
// rounded operations only, so that every processor fills the same voxels.
#include "kvcore/supports/shapes/segmentspans.h"
#include "kvcore/supports/shapes/supportshape.h"
#include "kvcore/utils/numeric.h"

#include <algorithm>
#include <emmintrin.h>

namespace kelvane {
namespace {

using Floats = float __attribute__((vector_size(16)));
using Ints = std::int32_t __attribute__((vector_size(16)));

constexpr Floats all(float value)
{
    return Floats{value, value, value, value};
}

constexpr float kFar = SegmentSpanList::kFar;

// Both give `bound` where `value` is not a number.
Floats atLeast(Floats value, Floats bound)
{
    return _mm_max_ps(value, bound);
}

Floats atMost(Floats value, Floats bound)
{
    return _mm_min_ps(value, bound);
}

Floats rootOrZero(Floats value)
{
    return _mm_sqrt_ps(atLeast(value, all(0)));
}

Floats withinReach(Floats x)
{
    return atMost(atLeast(x, all(-kFar)), all(kFar));
}

Ints nearest(Floats x)
{
    return Ints(_mm_cvtps_epi32(withinReach(x)));
}

Ints roundDown(Floats x)
{
    const Ints rounded = nearest(x);
    return rounded + (_mm_cvtepi32_ps(__m128i(rounded)) > withinReach(x));
}

Ints roundUp(Floats x)
{
    return -roundDown(-x);
}

// Four rows in normalised space.
struct Rows {
    Floats y;
    float z;
};

// The part of each row that lies in a solid, along x in normalised space.
struct Chords {
    Floats low, high;

    static Chords where(Ints hit, Floats low, Floats high)
    {
        return {hit ? low : all(FLT_MAX), hit ? high : all(-FLT_MAX)};
    }

    friend Chords hull(Chords a, Chords b) { return {atMost(a.low, b.low), atLeast(a.high, b.high)}; }
};

struct Spans {
    Ints hit, start, end;
};

template <class SpansOfRows>
void fillSpans(const SupportShape& shape, SegmentSpanList& list, std::int32_t y0, std::int32_t z0, SpansOfRows spansOf)
{
    const SegmentDesc& desc = shape.desc;
    const Floats first = Floats{0, 1, 2, 3} + float(y0);
    const Floats halves[] = {(first - desc.a.y) / desc.radii.y, (first + 4 - desc.a.y) / desc.radii.y};
    const Ints missed = nearest(all(kFar));

    int row = 0;
    for (std::int32_t z = z0; z < z0 + 8; ++z) {
        const float height = (float(z) - desc.a.z) / desc.radii.z;
        for (const Floats y : halves) {
            const Spans spans = spansOf(Rows{y, height});
            _mm_store_si128(reinterpret_cast<__m128i*>(&list.start[row]), __m128i(spans.hit ? spans.start : missed));
            _mm_store_si128(reinterpret_cast<__m128i*>(&list.end[row]), __m128i(spans.hit ? spans.end : -missed));
            row += 4;
        }
    }
}

Spans ellipsoidSpans(const SegmentDesc& desc, Rows rows)
{
    const Floats room = 1 - square(rows.z) - square(rows.y);
    const Floats half = rootOrZero(room) * desc.radii.x;
    return {room > 0, roundDown(desc.a.x - half), roundUp(desc.a.x + half)};
}

Chords ballChords(Float3 center, float radius, Rows rows)
{
    const Floats room = square(radius) - square(rows.y - center.y) - square(rows.z - center.z);
    const Floats half = rootOrZero(room);
    return Chords::where(room >= 0, center.x - half, center.x + half);
}

// The cylinder or truncated cone between the middles of a swept shape's two balls. It is described by its radius along
// the axis and not by its apex, which a cylinder does not have and a slender cone has too far away for a float.
class Frustum {
public:
    explicit Frustum(const SupportShape::Sweep& sweep)
        : sweep_(sweep), growth_(sweep.slope * sweep.cosine), inverseCosine_(1 / sweep.cosine)
    {
        // A row parallel to the side of a cone leaves it only at infinity; very far away does as well.
        const float curvature = square(sweep.sine) - square(growth_);
        curvature_ = curvature == 0 ? 1e-12f : curvature;
    }

    Chords chords(Rows rows) const
    {
        // Each row is `aside` from the plane that holds the axis and the x direction, and `ahead` within that plane.
        const Floats ahead = rows.y * sweep_.heading.x + rows.z * sweep_.heading.y;
        const Floats aside = rows.y * sweep_.heading.y - rows.z * sweep_.heading.x;

        const Chords ends = betweenEnds(ahead);
        const Chords side = insideSide(ahead, aside);
        const Floats low = atLeast(side.low, ends.low);
        const Floats high = atMost(side.high, ends.high);
        return Chords::where(low <= high, low, high);
    }

private:
    Chords betweenEnds(Floats ahead) const
    {
        const Floats height = ahead * sweep_.sine;
        const Floats atA = -height * inverseCosine_;
        const Floats atB = (sweep_.length - height) * inverseCosine_;
        return {atMost(atA, atB), atLeast(atA, atB)};
    }

    // Solves curvature x^2 - 2 b x + c <= 0, in the form that loses no digits to a small curvature.
    Chords insideSide(Floats ahead, Floats aside) const
    {
        const Floats radius = 1 + ahead * (sweep_.slope * sweep_.sine);
        const Floats offAxis = ahead * sweep_.cosine;
        const Floats b = offAxis * sweep_.sine + radius * growth_;
        const Floats c = square(offAxis) + square(aside) - square(radius);
        const Floats discriminant = square(sweep_.sine + ahead * sweep_.slope) - curvature_ * square(aside);

        const Floats root = rootOrZero(discriminant);
        const Floats q = b + (b >= 0 ? root : -root);
        const Floats outer = q / curvature_, inner = c / q;
        const Floats entry = b >= 0 ? inner : outer, exit = b >= 0 ? outer : inner;
        if (curvature_ > 0)
            return Chords::where(discriminant > 0, entry, exit);

        // The rows are closer to the axis than the side is, so they stay inside where the cone widens.
        return growth_ > 0 ? Chords{entry, all(FLT_MAX)} : Chords{all(-FLT_MAX), exit};
    }

    SupportShape::Sweep sweep_;
    float growth_; // of the radius, along a row
    float inverseCosine_;
    float curvature_;
};

SupportShape::Sweep describeSweep(Float3 axis, float endRatio)
{
    // An axis along the rows or square to them is tilted by this much, which no voxel notices and no division minds.
    constexpr float kTiny = 1e-6f;

    const float size = length(axis);
    if (!(size > kTiny))
        return {.cosine = 1, .sine = kTiny, .heading = {1, 0}};

    const Float2 across{axis.y, axis.z};
    const float sine = length(across) / size, cosine = axis.x / size;
    return {.length = size,
            .cosine = std::abs(cosine) > kTiny ? cosine : kTiny,
            .sine = std::max(sine, kTiny),
            .heading = sine > kTiny ? across / length(across) : Float2{1, 0},
            .slope = (endRatio - 1) / size};
}

// From a point to the nearest point of a box.
Float3 gapTo(const Box& box, Float3 point)
{
    return min(max(point, box.min), box.max) - point;
}

// Whether a ball touches the box while it moves from the origin to `axis` and its radius changes from 1 to `endRatio`.
bool sweptBallTouches(const Box& box, Float3 axis, float endRatio)
{
    const float growth = endRatio - 1;
    const auto touchesAt = [&](float t) { return lengthSquared(gapTo(box, axis * t)) <= square(1 + growth * t); };
    if (touchesAt(0) || touchesAt(1))
        return true;

    // Between the moments at which the centre passes a face's plane, squared distance less squared radius is a
    // parabola.
    for (float from = 0, to; from < 1; from = to) {
        to = 1;
        for (int i = 0; i < 3; ++i) {
            if (axis[i] == 0)
                continue;
            for (const float passing : {box.min[i] / axis[i], box.max[i] / axis[i]})
                to = passing > from ? std::min(to, passing) : to;
        }

        const float middle = (from + to) / 2;
        const Float3 gap = gapTo(box, axis * middle);
        const Float3 closing{gap.x != 0 ? axis.x : 0, gap.y != 0 ? axis.y : 0, gap.z != 0 ? axis.z : 0};
        const float curvature = lengthSquared(closing) - square(growth);
        const float descent = dot(gap, closing) + growth * (1 + growth * middle);
        if (touchesAt(curvature > 0 ? std::clamp(middle + descent / curvature, from, to) : to))
            return true;
    }
    return false;
}

class EllipsoidTraits : public iSegmentTraits {
public:
    Box computeBounds(const SupportShape& shape) const override
    {
        return {shape.desc.a - shape.desc.radii, shape.desc.a + shape.desc.radii};
    }

    void precompute(SupportShape& shape) const override { shape.desc.b = shape.desc.a; }

    void rasterizeSpans(const SupportShape& shape, SegmentSpanList& spans, std::int32_t y0,
                        std::int32_t z0) const override
    {
        fillSpans(shape, spans, y0, z0, [&](Rows rows) { return ellipsoidSpans(shape.desc, rows); });
    }

    bool intersectsBox(const SupportShape&, const Box& box) const override
    {
        return lengthSquared(gapTo(box, {})) <= 1;
    }
};

class HalfEllipsoidTraits final : public EllipsoidTraits {
public:
    Box computeBounds(const SupportShape& shape) const override
    {
        Box bounds = EllipsoidTraits::computeBounds(shape);
        bounds.min.z = shape.desc.a.z;
        return bounds;
    }

    void rasterizeSpans(const SupportShape& shape, SegmentSpanList& spans, std::int32_t y0,
                        std::int32_t z0) const override
    {
        fillSpans(shape, spans, y0, z0,
                  [&](Rows rows) { return rows.z < 0 ? Spans{} : ellipsoidSpans(shape.desc, rows); });
    }
};

// A capsule is the cone of ratio 1.
class SweptTraits final : public iSegmentTraits {
public:
    Box computeBounds(const SupportShape& shape) const override
    {
        const SegmentDesc& desc = shape.desc;
        const Float3 endRadii = desc.radii * desc.endRatio();
        return {min(desc.a - desc.radii, desc.b - endRadii), max(desc.a + desc.radii, desc.b + endRadii)};
    }

    void precompute(SupportShape& shape) const override
    {
        shape.axis = (shape.desc.b - shape.desc.a) * shape.inverseRadii;
        shape.sweep = describeSweep(shape.axis, shape.desc.endRatio());
    }

    void rasterizeSpans(const SupportShape& shape, SegmentSpanList& spans, std::int32_t y0,
                        std::int32_t z0) const override
    {
        const SegmentDesc desc = shape.desc;
        const Float3 axis = shape.axis;
        const Frustum frustum(shape.sweep);
        fillSpans(shape, spans, y0, z0, [&](Rows rows) {
            const Chords balls = hull(ballChords({}, 1, rows), ballChords(axis, desc.endRatio(), rows));
            const auto [low, high] = hull(balls, frustum.chords(rows));
            // A row that only grazes a capsule misses it.
            const Ints hit = desc.kind == SegmentKind::Cone ? low <= high : low < high;
            return Spans{hit, nearest(desc.a.x + low * desc.radii.x), nearest(desc.a.x + high * desc.radii.x)};
        });
    }

    bool intersectsBox(const SupportShape& shape, const Box& box) const override
    {
        return sweptBallTouches(box, shape.axis, shape.desc.endRatio());
    }
};

constexpr EllipsoidTraits kEllipsoidTraits;
constexpr HalfEllipsoidTraits kHalfEllipsoidTraits;
constexpr SweptTraits kSweptTraits;

} // namespace

const iSegmentTraits& getSegmentTraits(SegmentKind kind)
{
    switch (kind) {
    case SegmentKind::Ellipsoid: return kEllipsoidTraits;
    case SegmentKind::HalfEllipsoid: return kHalfEllipsoidTraits;
    default: return kSweptTraits;
    }
}

} // namespace kelvane
