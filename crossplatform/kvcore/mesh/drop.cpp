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
constexpr double kBalancedSquaredDistance = 0.001;
// Points this close to the axis do not move when the model tips.
constexpr double kMinRun = 1e-5;
// Slopes this close meet the plate together.
constexpr double kSameSlope = 1e-9;
// A centre this close to the line between two contacts, measured across it, counts as over it in spite of rounding.
constexpr double kOnEdgeTolerance = 1e-6;

Double2 unit(Double2 direction)
{
    return direction / length(direction);
}

// A transform of the engine's convention in double precision. Models may lie hundreds of millimetres from their own
// origin, where a float rounds by more than the distance that tells a point on the tipping axis from one beside it.
class Transform {
public:
    Transform() : Transform(Matrix{}) {}
    explicit Transform(const Matrix& m)
    {
        for (int row = 0; row < 4; ++row)
            rows_[row] = {m.rows[row].x, m.rows[row].y, m.rows[row].z, m.rows[row].w};
    }

    static Transform translation(Double3 t)
    {
        Transform m;
        m.rows_[3] = {t.x, t.y, t.z, 1};
        return m;
    }

    // The turn about the horizontal axis through `pivot` by the angle whose cosine and sine are given: a point on the
    // axis stays where it is.
    static Transform turnAbout(Double3 pivot, Double2 axis, double c, double s)
    {
        const Double3 u{axis.x, axis.y, 0};
        const double t = 1 - c;
        Transform rotation;
        rotation.rows_[0] = {t * u.x * u.x + c, t * u.x * u.y + s * u.z, t * u.x * u.z - s * u.y, 0};
        rotation.rows_[1] = {t * u.x * u.y - s * u.z, t * u.y * u.y + c, t * u.y * u.z + s * u.x, 0};
        rotation.rows_[2] = {t * u.x * u.z + s * u.y, t * u.y * u.z - s * u.x, t * u.z * u.z + c, 0};
        return translation(-pivot) * rotation * translation(pivot);
    }

    friend Transform operator*(const Transform& a, const Transform& b)
    {
        Transform product;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    sum += a.rows_[row][k] * b.rows_[k][column];
                product.rows_[row][column] = sum;
            }
        return product;
    }

    Double3 apply(Float3 point) const
    {
        double r[4];
        for (int column = 0; column < 4; ++column)
            r[column] =
                point.x * rows_[0][column] + point.y * rows_[1][column] + point.z * rows_[2][column] + rows_[3][column];
        return Double3{r[0], r[1], r[2]} / r[3];
    }

    Matrix toMatrix() const
    {
        Matrix m;
        for (int row = 0; row < 4; ++row)
            m.rows[row] = {float(rows_[row][0]), float(rows_[row][1]), float(rows_[row][2]), float(rows_[row][3])};
        return m;
    }

private:
    std::array<std::array<double, 4>, 4> rows_;
};

// The model's hull under its transform, which every turn updates. A contact is an index into the placed points, read
// again after each turn.
class Body {
public:
    Body(const TriangleMesh& mesh, const Matrix& transform, std::vector<Double3>& placed)
        : hull_(mesh.hullPoints), center_(mesh.centerOfMass), transform_(transform), placed_(placed)
    {
        place();
    }

    Double3 point(std::size_t contact) const { return placed_[contact]; }
    Double3 center() const { return placedCenter_; }
    Matrix transform() const { return transform_.toMatrix(); }

    void place()
    {
        for (std::size_t i = 0; i < hull_.size(); ++i)
            placed_[i] = transform_.apply(hull_[i]);
        placedCenter_ = transform_.apply(center_);
    }

    // Requires a point.
    std::size_t lowestPoint() const
    {
        const auto isLower = [](const Double3& a, const Double3& b) { return a.z < b.z; };
        return std::size_t(std::min_element(placed_.begin(), placed_.end(), isLower) - placed_.begin());
    }

    // How far the centre lies to the left of the line from one contact through the other, seen from above.
    double centerSide(std::size_t from, std::size_t to) const
    {
        return cross(unit((placed_[to] - placed_[from]).xy()), (placedCenter_ - placed_[from]).xy());
    }

    // Tips to the left of the horizontal axis through the pivot, until a further point is as low; gives that point.
    std::optional<std::size_t> tip(std::size_t pivot, Double2 axis)
    {
        const Double3 p = placed_[pivot];
        const std::optional<std::size_t> contact = nextContactPoint(p, axis);
        if (contact) {
            const Double3 reach = placed_[*contact] - p;
            const double run = cross(axis, reach.xy()), length = std::sqrt(run * run + reach.z * reach.z);
            transform_ = transform_ * Transform::turnAbout(p, axis, run / length, -reach.z / length);
        }
        return contact;
    }

    std::optional<std::size_t> tipOver(std::size_t from, std::size_t to)
    {
        return tip(from, unit((placed_[to] - placed_[from]).xy()));
    }

    void move(Double3 offset) { transform_ = transform_ * Transform::translation(offset); }

private:
    // Of the points that meet the plate at once, the one farthest from the axis: on a face that already lies flat,
    // rounding alone would pick among them, and the model would roll across the face from one to the next.
    std::optional<std::size_t> nextContactPoint(Double3 pivot, Double2 axis) const
    {
        const auto runOf = [&](std::size_t i) { return cross(axis, (placed_[i] - pivot).xy()); };
        const auto slopeOf = [&](std::size_t i) { return (placed_[i].z - pivot.z) / runOf(i); };
        std::optional<double> leastSlope;
        for (std::size_t i = 0; i < placed_.size(); ++i)
            if (runOf(i) >= kMinRun && (!leastSlope || slopeOf(i) < *leastSlope))
                leastSlope = slopeOf(i);
        std::optional<std::size_t> contact;
        for (std::size_t i = 0; leastSlope && i < placed_.size(); ++i)
            if (runOf(i) >= kMinRun && slopeOf(i) <= *leastSlope + kSameSlope &&
                (!contact || runOf(i) >= runOf(*contact)))
                contact = i;
        return contact;
    }

    const std::vector<Float3>& hull_;
    Float3 center_;
    Transform transform_;
    std::vector<Double3>& placed_;
    Double3 placedCenter_;
};

// Counter-clockwise, seen from above.
using Contacts = std::array<std::size_t, 3>;

std::optional<Contacts> tipOverEdge(Body& body, std::size_t from, std::size_t to)
{
    if (const auto third = body.tipOver(from, to))
        return Contacts{from, to, *third};
    return std::nullopt;
}

std::optional<Contacts> fallOntoThreePoints(Body& body, double plateHeight)
{
    const std::size_t first = body.lowestPoint();
    const double lift = plateHeight - body.point(first).z;
    const Double2 lean = (body.center() - body.point(first)).xy();
    const Double2 axis = lengthSquared(lean) > kBalancedSquaredDistance ? unit({lean.y, -lean.x}) : Double2{0, 1};
    const std::optional<std::size_t> second = body.tip(first, axis);
    if (!second)
        return std::nullopt;
    body.move({0, 0, lift});
    body.place();
    return body.centerSide(first, *second) < 0 ? tipOverEdge(body, *second, first) : tipOverEdge(body, first, *second);
}

// The edge of the contact triangle that the centre lies beyond, from that contact to the next; none when it is stable.
// The first edge is the one that the model has just tipped over, and tipping only carries the centre further inside it,
// so it is not tested: the slope of a new contact almost on the axis is rounding over a tiny run and may turn the model
// back by a hair, and the model would then tip back over that edge and forth again until the step limit.
std::optional<int> overhungEdge(const Body& body, const Contacts& contacts)
{
    for (int edge = 1; edge < 3; ++edge)
        if (body.centerSide(contacts[edge], contacts[(edge + 1) % 3]) < -kOnEdgeTolerance)
            return edge;
    return std::nullopt;
}

// kFalse when the model still rolls after the last step.
Status settleOnPlate(Body& body, double plateHeight)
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
    // The centre that the model slides back by is where the last turn has left it, so that it does end over its start.
    body.place();
    logWarning("dropToBasePlate ran %i iterations but the model's still not stable",
               kStepsToThreeContacts + kMaxRollingSteps);
    return kFalse;
}

} // namespace

Status dropToBasePlate(const TriangleMesh& mesh, Matrix& transform)
{
    const double plateHeight = -environment().geometry.buildSizeZ / 2;
    std::vector<Double3> placed;
    try {
        placed.resize(mesh.hullPoints.size());
    } catch (const std::exception& error) {
        logError("%s", error.what());
        return KV_FAIL(kFail);
    } catch (...) {
        logError("Unknown exception");
        return KV_FAIL(kFail);
    }

    Body body(mesh, transform, placed);
    const Double2 start = body.center().xy();
    if (placed.empty())
        return KV_FAIL(kFail);
    KV_CHECK(settleOnPlate(body, plateHeight));

    const Double2 slide = start - body.center().xy();
    body.move({slide.x, slide.y, 0});
    // A model still rolling at the step limit is left where its last turn took it; only a failure keeps the caller's
    // transform.
    transform = body.transform();
    return kOk;
}

} // namespace kelvane
