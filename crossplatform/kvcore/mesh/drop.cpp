#include "kvcore/mesh/drop.h"

#include "kvcore/config/environment.h"
#include "kvcore/utils/failure.h"

#include <optional>

namespace kelvane {
namespace {

constexpr int kStepsToThreeContacts = 3;
constexpr int kMaxRollingSteps = 48;

// A centre this close above the lowest point gives no direction to fall in.
constexpr double kBalancedSquaredDistance = 0.001;
// Points this close to the axis do not move when the model tips.
constexpr double kMinRun = 1e-5;
// Lets a centre on the line between two contacts count as over it, in spite of rounding.
constexpr double kOnEdgeTolerance = 1e-9;

Double2 unit(Double2 direction)
{
    return direction / length(direction);
}

// The model as a rigid body. It moves in double precision: with floats, rounding would let points on the axis pass
// for contacts, and fifty turns would leave the transform skewed.
class Body {
public:
    Body(const TriangleMesh& mesh, const Matrix& transform)
        : center_(transformPoint(mesh.centerOfMass, transform).as<double>())
    {
        points_.reserve(mesh.hullPoints.size());
        for (const Float3 point : mesh.hullPoints)
            points_.push_back(transformPoint(point, transform).as<double>());
    }

    Double3 center() const { return center_; }
    Double3 point(std::size_t contact) const { return points_[contact]; }

    // Requires a point.
    std::size_t lowestPoint() const
    {
        const auto isLower = [](const Double3& a, const Double3& b) { return a.z < b.z; };
        return std::min_element(points_.begin(), points_.end(), isLower) - points_.begin();
    }

    // Positive when the centre lies to the left of the line from one contact to the other, seen from above.
    double centerSide(std::size_t from, std::size_t to) const
    {
        return cross((points_[to] - points_[from]).xy(), (center_ - points_[from]).xy());
    }

    // Tips to the left of the horizontal axis through the pivot, until a further point is as low; gives that point.
    std::optional<std::size_t> tip(std::size_t pivot, Double2 axis)
    {
        const std::optional<std::size_t> contact = nextContactPoint(points_[pivot], axis);
        if (contact) {
            const Double3 reach = points_[*contact] - points_[pivot];
            turn(points_[pivot], {axis.x, axis.y, 0}, unit({cross(axis, reach.xy()), -reach.z}));
        }
        return contact;
    }

    std::optional<std::size_t> tipOver(std::size_t from, std::size_t to)
    {
        return tip(from, unit((points_[to] - points_[from]).xy()));
    }

    // All the turns so far, followed by a translation.
    Matrix motion(Double3 translation) const
    {
        const auto row = [](Double3 v, float w) { return Float4{float(v.x), float(v.y), float(v.z), w}; };
        return {{row(axes_[0], 0), row(axes_[1], 0), row(axes_[2], 0), row(origin_ + translation, 1)}};
    }

private:
    std::optional<std::size_t> nextContactPoint(Double3 pivot, Double2 axis) const
    {
        std::optional<std::size_t> contact;
        double leastSlope = DBL_MAX;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const Double3 reach = points_[i] - pivot;
            const double run = cross(axis, reach.xy());
            if (run >= kMinRun && reach.z / run <= leastSlope) {
                contact = i;
                leastSlope = reach.z / run;
            }
        }
        return contact;
    }

    // The angle is given as its cosine and sine.
    void turn(Double3 pivot, Double3 axis, Double2 angle)
    {
        const auto turned = [&](Double3 v) {
            return v * angle.x + cross(axis, v) * angle.y + axis * (dot(axis, v) * (1 - angle.x));
        };
        for (Double3& point : points_)
            point = pivot + turned(point - pivot);
        center_ = pivot + turned(center_ - pivot);
        origin_ = pivot + turned(origin_ - pivot);
        for (Double3& direction : axes_)
            direction = turned(direction);
    }

    std::vector<Double3> points_;
    Double3 center_;
    // Where the turns have taken the frame of the build volume.
    Double3 origin_;
    Double3 axes_[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

// Counter-clockwise, seen from above.
using Contacts = std::array<std::size_t, 3>;

std::optional<Contacts> tipOverEdge(Body& body, std::size_t from, std::size_t to)
{
    if (const auto third = body.tipOver(from, to))
        return Contacts{from, to, *third};
    return std::nullopt;
}

std::optional<Contacts> fallOntoThreePoints(Body& body)
{
    const std::size_t first = body.lowestPoint();
    const Double2 lean = (body.center() - body.point(first)).xy();
    const Double2 axis = lengthSquared(lean) > kBalancedSquaredDistance ? unit({lean.y, -lean.x}) : Double2{0, 1};
    const std::optional<std::size_t> second = body.tip(first, axis);
    if (!second)
        return std::nullopt;
    return body.centerSide(first, *second) < 0 ? tipOverEdge(body, *second, first) : tipOverEdge(body, first, *second);
}

// The edge of the contact triangle that the centre lies beyond, from that contact to the next; none when it is stable.
std::optional<int> overhungEdge(const Body& body, const Contacts& contacts)
{
    for (int edge = 0; edge < 3; ++edge)
        if (body.centerSide(contacts[edge], contacts[(edge + 1) % 3]) < -kOnEdgeTolerance)
            return edge;
    return std::nullopt;
}

std::optional<Contacts> settleOnPlate(Body& body)
{
    std::optional<Contacts> contacts = fallOntoThreePoints(body);
    for (int step = 0; contacts && step < kMaxRollingSteps; ++step) {
        const std::optional<int> edge = overhungEdge(body, *contacts);
        if (!edge) {
            logInfo("dropToBasePlate completed successfully in %i iterations", kStepsToThreeContacts + step);
            return contacts;
        }
        contacts = tipOverEdge(body, (*contacts)[(*edge + 1) % 3], (*contacts)[*edge]);
    }
    if (contacts)
        logWarning("dropToBasePlate ran %i iterations but the model's still not stable",
                   kStepsToThreeContacts + kMaxRollingSteps);
    return contacts;
}

} // namespace

Status dropToBasePlate(const TriangleMesh& mesh, Matrix& transform)
{
    const double plateHeight = -environment().geometry.buildSizeZ / 2;
    Body body(mesh, transform);
    const Double3 start = body.center();
    const std::optional<Contacts> contacts = mesh.hullPoints.empty() ? std::nullopt : settleOnPlate(body);
    if (!contacts)
        return KV_FAIL(kFail);

    const Double3 slide = start - body.center();
    transform = transform * body.motion({slide.x, slide.y, plateHeight - body.point(contacts->front()).z});
    return kOk;
}

} // namespace kelvane
