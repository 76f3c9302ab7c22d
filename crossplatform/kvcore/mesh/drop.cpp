#include "kvcore/mesh/drop.h"

#include "kvcore/config/environment.h"
#include "kvcore/utils/failure.h"

#include <array>
#include <exception>
#include <optional>

namespace kelvane {
namespace {

constexpr int kStepsToThreeContacts = 3;
constexpr int kMaxRollingSteps = 48;

// A centre this close above the lowest point gives no direction to fall in.
constexpr float kBalancedSquaredDistance = 0.001f;
// Points this close to the axis do not move when the model tips.
constexpr float kMinRun = 1e-5f;
// The sine of the angle by which the centre may lie beyond an edge of the contacts and still count as on it. A box
// on a face has its centre on the diagonal of its contacts, and single precision would let it tip to and fro there.
constexpr float kOnEdgeSine = 1e-5f;

Float2 unit(Float2 direction)
{
    return direction / length(direction);
}

// The turn about the horizontal axis through `pivot` by the angle whose cosine and sine are given: a point on the axis
// stays where it is.
Matrix turnAbout(Float3 pivot, Float2 axis, float c, float s)
{
    const Float3 u{axis.x, axis.y, 0};
    const float t = 1 - c;
    const Matrix rotation{{{t * u.x * u.x + c, t * u.x * u.y + s * u.z, t * u.x * u.z - s * u.y, 0},
                           {t * u.x * u.y - s * u.z, t * u.y * u.y + c, t * u.y * u.z + s * u.x, 0},
                           {t * u.x * u.z + s * u.y, t * u.y * u.z - s * u.x, t * u.z * u.z + c, 0},
                           {0, 0, 0, 1}}};
    return Matrix::translation(-pivot) * rotation * Matrix::translation(pivot);
}

// The model's hull under its transform, which every turn updates in single precision, as the host's own matrices are.
// A contact is an index into the placed points, read again after each turn.
class Body {
public:
    Body(const TriangleMesh& mesh, Matrix& transform, std::vector<Float3>& placed)
        : hull_(mesh.hullPoints), center_(mesh.centerOfMass), transform_(transform), placed_(placed)
    {
        place();
    }

    Float3 point(std::size_t contact) const { return placed_[contact]; }
    Float3 center() const { return placedCenter_; }

    void place()
    {
        transformPoints(placed_, hull_, transform_);
        placedCenter_ = transformPoint(center_, transform_);
    }

    // Requires a point.
    std::size_t lowestPoint() const
    {
        const auto isLower = [](Float3 a, Float3 b) { return a.z < b.z; };
        return std::size_t(std::min_element(placed_.begin(), placed_.end(), isLower) - placed_.begin());
    }

    // Positive when the centre lies to the left of the line from one contact to the other, seen from above.
    float centerSide(std::size_t from, std::size_t to) const
    {
        const Float3 a = placed_[from], b = placed_[to];
        return (b.x - a.x) * (placedCenter_.y - a.y) - (b.y - a.y) * (placedCenter_.x - a.x);
    }

    // Tips to the left of the horizontal axis through the pivot, until a further point is as low; gives that point.
    std::optional<std::size_t> tip(std::size_t pivot, Float2 axis)
    {
        const Float3 p = placed_[pivot];
        const std::optional<std::size_t> contact = nextContactPoint(p, axis);
        if (contact) {
            const Float3 reach = placed_[*contact] - p;
            const float run = cross(axis, reach.xy()), length = std::sqrt(run * run + reach.z * reach.z);
            transform_ = transform_ * turnAbout(p, axis, run / length, -reach.z / length);
        }
        return contact;
    }

    std::optional<std::size_t> tipOver(std::size_t from, std::size_t to)
    {
        return tip(from, unit((placed_[to] - placed_[from]).xy()));
    }

    void move(Float3 offset) { transform_ = transform_ * Matrix::translation(offset); }

private:
    std::optional<std::size_t> nextContactPoint(Float3 pivot, Float2 axis) const
    {
        std::optional<std::size_t> contact;
        float leastSlope = 0;
        for (std::size_t i = 0; i < placed_.size(); ++i) {
            const Float3 reach = placed_[i] - pivot;
            const float run = cross(axis, reach.xy());
            if (run < kMinRun)
                continue;
            if (const float slope = reach.z / run; !contact || slope <= leastSlope) {
                contact = i;
                leastSlope = slope;
            }
        }
        return contact;
    }

    const std::vector<Float3>& hull_;
    Float3 center_;
    Matrix& transform_;
    std::vector<Float3>& placed_;
    Float3 placedCenter_;
};

// Counter-clockwise, seen from above.
using Contacts = std::array<std::size_t, 3>;

std::optional<Contacts> tipOverEdge(Body& body, std::size_t from, std::size_t to)
{
    if (const auto third = body.tipOver(from, to))
        return Contacts{from, to, *third};
    return std::nullopt;
}

std::optional<Contacts> fallOntoThreePoints(Body& body, float plateHeight)
{
    const std::size_t first = body.lowestPoint();
    const float lift = plateHeight - body.point(first).z;
    const Float2 lean = (body.center() - body.point(first)).xy();
    const Float2 axis = lengthSquared(lean) > kBalancedSquaredDistance ? unit({lean.y, -lean.x}) : Float2{0, 1};
    const std::optional<std::size_t> second = body.tip(first, axis);
    if (!second)
        return std::nullopt;
    body.move({0, 0, lift});
    body.place();
    const Float3 p = body.point(first), center = body.center();
    const Float2 e = unit((body.point(*second) - p).xy());
    const bool centerOnTheRight = e.x * (center.y - p.y) - e.y * (center.x - p.x) < 0;
    return centerOnTheRight ? tipOverEdge(body, *second, first) : tipOverEdge(body, first, *second);
}

// The edge of the contact triangle that the centre lies beyond, from that contact to the next; none when it is stable.
std::optional<int> overhungEdge(const Body& body, const Contacts& contacts)
{
    for (int edge = 0; edge < 3; ++edge) {
        const Float3 from = body.point(contacts[edge]), to = body.point(contacts[(edge + 1) % 3]);
        const float onEdge = kOnEdgeSine * length((to - from).xy()) * length((body.center() - from).xy());
        if (body.centerSide(contacts[edge], contacts[(edge + 1) % 3]) < -onEdge)
            return edge;
    }
    return std::nullopt;
}

// kFalse when the model still rolls after the last step.
Status settleOnPlate(Body& body, float plateHeight)
{
    std::optional<Contacts> contacts = fallOntoThreePoints(body, plateHeight);
    for (int step = 0; contacts && step < kMaxRollingSteps; ++step) {
        body.place();
        const std::optional<int> edge = overhungEdge(body, *contacts);
        if (!edge) {
            logInfo("dropToBasePlate completed successfully in %i iterations", kStepsToThreeContacts + step);
            return kOk;
        }
        contacts = tipOverEdge(body, (*contacts)[(*edge + 1) % 3], (*contacts)[*edge]);
    }
    if (!contacts)
        return kFail;
    // The centre that the model slides back by is where the last turn has left it.
    body.place();
    logWarning("dropToBasePlate ran %i iterations but the model's still not stable",
               kStepsToThreeContacts + kMaxRollingSteps);
    return kFalse;
}

} // namespace

Status dropToBasePlate(const TriangleMesh& mesh, Matrix& transform)
{
    const auto plateHeight = float(-environment().geometry.buildSizeZ / 2);
    std::vector<Float3> placed;
    try {
        placed.resize(mesh.hullPoints.size());
    } catch (const std::exception& error) {
        logError("%s", error.what());
        return KV_FAIL(kFail);
    } catch (...) {
        logError("Unknown exception");
        return KV_FAIL(kFail);
    }

    // The caller's transform changes only when the model has come to rest.
    Matrix moved = transform;
    Body body(mesh, moved, placed);
    const Float2 start = body.center().xy();
    if (placed.empty())
        return KV_FAIL(kFail);
    KV_CHECK(settleOnPlate(body, plateHeight));

    const Float2 slide = start - body.center().xy();
    body.move({slide.x, slide.y, 0});
    transform = moved;
    return kOk;
}

} // namespace kelvane
