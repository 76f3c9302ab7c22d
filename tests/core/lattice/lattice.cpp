/*
 * Checks the lattice laid on the build plate under models and support feet: its extent, volume and
 * normals, and what happens with nothing to cover or with senseless parameters. The fixture adds a
 * box to a job, runs the search and then builds the lattice from the job's context, where the mesh
 * is left for the tests to inspect.
 */
#include "kvcore/supports/lattice/baseplatelattice.h"
#include "kvcore/supports/mesh/supportmesh.h"

#include "support/coretest.h"
#include "support/supportsjob.h"

namespace kelvane::test {
namespace {

constexpr LatticeParameters kLattice{.height = 0.5f, .pitch = 2, .width = 0.5f, .margin = 1};

struct Lattice : CoreTest {
    SupportsJob job;

    // Boxes pile up in the job, so a second call would build under both.
    Status buildUnder(Float3 min, Float3 max, const LatticeParameters& parameters = kLattice)
    {
        job.add(box(min, max));
        job.search();
        return buildBasePlateLattice(job.context, parameters);
    }
};

TEST_F(Lattice, IsOneClosedGridUnderTheModelAndKeepsItsMargin)
{
    // Grid lines at x = -4 to 6, and at y = 8 to 12: the next, 14, lies beyond 13.5 less the margin.
    ASSERT_EQ(buildUnder({-3.1f, 9, 0}, {4.9f, 13, 1}), kOk);
    const SupportMesh& lattice = *job.context.latticeMesh;
    // Bars reach half their width, 0.25, beyond the outer grid lines; z starts at the plate, 40 mm
    // below the origin.
    EXPECT_EQ(lattice.bounds, (Box{{-4.25f, 7.75f, -40}, {6.25f, 12.25f, -39.5f}}));
    EXPECT_FALSE(job.context.bounds.empty());

    const Triangles triangles = trianglesOf(lattice);
    EXPECT_TRUE(isClosed(triangles));
    // Six lines by three leave 5 * 2 holes, each the pitch less the width, 1.5, on a side: (47.25
    // - 22.5) * 0.5 = 12.375.
    EXPECT_NEAR(enclosedVolume(triangles), (10.5 * 4.5 - 5 * 2 * 1.5 * 1.5) * 0.5, 1e-3);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const auto& [a, b, c] = triangles[i];
        // Looks at the first vertex of each triangle, which must carry the normal of that face.
        ASSERT_EQ(lattice.vertices[lattice.indices[3 * i]].normal, packDirection(faceNormal(a, b, c)));
    }
}

TEST_F(Lattice, NeedsSomethingOnThePlateAndThenCoversTheFeet)
{
    // The box hovers 4 mm above the plate, so there is nothing to cover until supports have grown.
    EXPECT_EQ(buildUnder({5, -6, 4}, {8, -3, 5}), kFalse);
    EXPECT_TRUE(log.contains("unable to find the area"));

    ASSERT_EQ(job.grow(), kOk);
    ASSERT_EQ(job.context.buildMeshesSingleCore(), kOk);
    ASSERT_EQ(buildBasePlateLattice(job.context, kLattice), kOk);
    const Box& lattice = job.context.latticeMesh->bounds;
    Box supports;
    for (const auto& mesh : job.context.meshes)
        supports.add(mesh->bounds);
    for (int axis = 0; axis < 2; ++axis) {
        // The margin of 1 plus half a bar gives 1.25. Lines sit on multiples of the pitch, so the
        // edge may shift by half a pitch, 1, and a little slack.
        EXPECT_NEAR(supports.min[axis] - lattice.min[axis], 1.25, 1.05);
        EXPECT_NEAR(lattice.max[axis] - supports.max[axis], 1.25, 1.05);
    }
}

TEST_F(Lattice, BadParametersAreRefused)
{
    ASSERT_EQ(buildUnder({1, 1, 0}, {5, 5, 1}), kOk);
    // Keeps the mesh of a successful build, to show that a refused call does not replace it.
    const auto first = job.context.latticeMesh;
    for (const LatticeParameters& senseless : {LatticeParameters{1, 0, 1, 1},
                                               {1, -2, 1, 1},
                                               {1, INFINITY, 1, 1},
                                               {NAN, 2, 1, 1},
                                               {1, 2, NAN, 1},
                                               {1, 2, 1, NAN}}) {
        EXPECT_EQ(buildBasePlateLattice(job.context, senseless), kInvalidArg);
        EXPECT_EQ(job.context.latticeMesh, first);
    }

    // A single grid line, none at all, and more than any mesh holds.
    for (const LatticeParameters& unbuildable : {LatticeParameters{1, 30, 1, 1}, {1, 2, 1, 1e30f}, {1, 1e-30f, 1, 1}})
        EXPECT_EQ(buildBasePlateLattice(job.context, unbuildable), kInvalidArg);
}

} // namespace
} // namespace kelvane::test
