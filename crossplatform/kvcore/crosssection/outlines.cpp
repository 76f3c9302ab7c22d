/*
 * Rounds the loops to whole grid steps, unites them with Clipper under the non-zero rule, and
 * copies the resulting tree back into nested outlines in millimetres. clipCrossSection calls
 * unite, which works against a time limit, and then outlinesWithin. A failure while uniting is
 * logged there and ends as an empty list.
 */
#include "kvcore/crosssection/outlines.h"

#include "kvcore/platform/system.h"
#include "kvcore/utils/log.h"

#include <clipper.hpp>

namespace kelvane {
namespace {

constexpr float kStepsPerMillimetre = 512;
constexpr float kMaxSteps = 46340;

class TimedClipper final : public ClipperLib::Clipper {
public:
    // The time runs from here, so adding the paths counts towards it as well as the sweep.
    explicit TimedClipper(std::uint32_t timeoutMilliseconds) : deadline_(tickCount() + timeoutMilliseconds) {}

private:
    // Added to the library by cmake/PatchClipper.cmake.
    void Checkpoint() override
    {
        if (tickCount() > deadline_)
            throw std::runtime_error("This operation returned because the timeout period expired.");
    }

    // The library's sweep swallows exceptions, ours among them.
    bool ExecuteInternal() override
    {
        const bool succeeded = Clipper::ExecuteInternal();
        // After a failure the clock is asked again: past the deadline this throws anew, now
        // outside the library's catch, and unite can log the timeout.
        if (!succeeded)
            Checkpoint();
        return succeeded;
    }

    std::uint64_t deadline_;
};

ClipperLib::cInt toSteps(float millimetres)
{
    const float steps = millimetres * kStepsPerMillimetre;
    // Written so that NaN fails too. With ties going to even, 46340.5 still rounds to 46340.
    if (!(std::abs(steps) <= kMaxSteps + 0.5f))
        throw std::range_error("Coordinate outside allowed range");
    return roundToEven(steps);
}

ClipperLib::Paths toClipperPaths(const std::vector<Polyline>& loops)
{
    ClipperLib::Paths paths;
    for (const Polyline& loop : loops) {
        ClipperLib::Path& path = paths.emplace_back();
        for (const Float2 point : loop)
            path.emplace_back(toSteps(point.x), toSteps(point.y));
    }
    return paths;
}

std::vector<Outline> outlinesWithin(const ClipperLib::PolyNode& parent)
{
    std::vector<Outline> outlines;
    for (const ClipperLib::PolyNode* node : parent.Childs) {
        Outline& outline = outlines.emplace_back();
        for (const ClipperLib::IntPoint point : node->Contour)
            outline.points.push_back(Float2{float(point.X), float(point.Y)} / kStepsPerMillimetre);
        // The recursion fills a list of its own, so the reference `outline` stays valid.
        outline.children = outlinesWithin(*node);
    }
    return outlines;
}

bool unite(const std::vector<Polyline>& loops, std::uint32_t timeoutMilliseconds, ClipperLib::PolyTree& tree)
{
    // Names the failing call for the log. A coordinate out of range counts as AddPaths, since
    // toSteps runs for its argument.
    const char* step = "AddPaths";
    try {
        TimedClipper clipper(timeoutMilliseconds);
        clipper.StrictlySimple(true);
        clipper.AddPaths(toClipperPaths(loops), ClipperLib::ptSubject, true);
        step = "Execute";
        // Two overlapping loops of the same direction wind to 2 and stay solid; a clockwise loop
        // inside a counter-clockwise one gives 1 - 1 = 0, a hole.
        if (clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftNonZero))
            return true;
        logError("Crossection failed, clipper.Execute returned false");
    } catch (const std::exception& error) {
        logError("Crossection failed in clipper.%s: %s", step, error.what());
    } catch (...) {
        logError("Crossection failed in clipper.%s", step);
    }
    return false;
}

} // namespace

std::vector<Outline> clipCrossSection(const std::vector<Polyline>& loops, std::uint32_t timeoutMilliseconds)
{
    if (loops.empty()) {
        logDebug("Crossection failed - no polygons");
        return {};
    }
    ClipperLib::PolyTree tree;
    if (!unite(loops, timeoutMilliseconds, tree))
        return {};

    if (tree.Total() == 0)
        logInfo("Crossection contains no polygons");
    else
        logDebug("Crossection clipped OK, %i paths", tree.Total());
    // The root has no contour of its own; its children are the outermost outlines.
    return outlinesWithin(tree);
}

} // namespace kelvane
