#include "kvcore/supports/mesh/segmentmesh.h"

#include "kvcore/supports/mesh/geodesicsphere.h"
#include "kvcore/supports/settings.h"

#include <span>

namespace kelvane {
namespace {

struct Frame {
    Double3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};

// The rotation that takes +z onto the axis by the shortest way; straight down it is a half turn about y.
Frame axisFrame(Double3 axis)
{
    const Double3 u = normalize(axis);
    if (u == Double3{})
        return {};
    if (1 + u.z < 1e-8)
        return {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};

    const Double3 pull{u.x, u.y, 1 + u.z};
    return {Double3{1, 0, 0} - pull * (u.x / pull.z), Double3{0, 1, 0} - pull * (u.y / pull.z), u};
}

// How many bands a tube gets, to make their triangles about as tall as those of its caps.
int ringCount(const GeodesicSphere& sphere, const SegmentDesc& segment)
{
    // A hair-thin segment would otherwise ask for any amount of memory.
    constexpr float kMostBands = 1024;

    const Float3 face = segment.radii * sphere.meanFaceExtent;
    const float bands = dot(segment.b - segment.a, face) / dot(face, face);
    return bands > 1 ? int(std::min(bands, kMostBands)) : 1;
}

// Puts a segment together from runs of the sphere's vertices, each placed on the segment's axis.
class SegmentMesher {
public:
    SegmentMesher(TriangleMesh& mesh, const SegmentDesc& segment, const GeodesicSphere& sphere)
        : mesh_(mesh), segment_(segment), sphere_(sphere), radii_(segment.radii.as<double>())
    {
    }

    // A foot is the ellipsoid with its lower half pressed flat.
    void addEllipsoid(bool flatBottom)
    {
        const std::uint32_t base = vertexCount();
        emitSphereVertices(0, sphere_.vertices.size(), 0, 1);
        if (flatBottom) {
            for (VertexPositionNormal& vertex : std::span(mesh_.vertices).subspan(base, sphere_.equatorEnd))
                vertex.position.z = segment_.a.z;
        }
        appendFaces(sphere_.faces, base);
    }

    void addTube()
    {
        const Double3 axis = (segment_.b - segment_.a).as<double>() / radii_;
        frame_ = axisFrame(axis);
        const std::span faces = sphere_.faces;

        appendFaces(faces.first(sphere_.lowerFaceCount), vertexCount());
        emitSphereVertices(0, sphere_.equatorEnd, 0, 1);

        const int bands = ringCount(sphere_, segment_);
        for (int band = 1; band <= bands; ++band) {
            const double t = double(band) / bands;
            addBand();
            emitSphereVertices(sphere_.equatorBegin, sphere_.equatorEnd, t * length(axis),
                               (1 - t) + t * segment_.endRatio());
        }

        appendFaces(faces.subspan(sphere_.lowerFaceCount), vertexCount() - sphere_.equatorEnd);
        emitSphereVertices(sphere_.equatorEnd, sphere_.vertices.size(), length(axis), segment_.endRatio());
    }

private:
    std::uint32_t vertexCount() const { return std::uint32_t(mesh_.vertices.size()); }

    // `along` the axis and `size` are in units of the radii.
    void emitSphereVertices(std::size_t begin, std::size_t end, double along, double size)
    {
        const Double3 scale = Double3::all(kSegmentMeshMargin) / radii_ + Double3::all(size);
        const Double3 origin = segment_.a.as<double>();
        for (const Double3 vertex : std::span(sphere_.vertices).subspan(begin, end - begin)) {
            const Double3 local = vertex * scale;
            const Double3 turned = frame_.x * local.x + frame_.y * local.y + frame_.z * (local.z + along);
            mesh_.vertices.push_back({(turned * radii_ + origin).as<float>()});
        }
    }

    // `base` is where the sphere's vertex 0 would be in the mesh.
    void appendFaces(std::span<const GeodesicSphere::Face> faces, std::uint32_t base)
    {
        for (const GeodesicSphere::Face& face : faces) {
            for (const std::uint32_t corner : face)
                mesh_.indices.push_back(base + corner);
        }
    }

    // Joins the ring that was emitted last to the one that comes next.
    void addBand()
    {
        const std::uint32_t size = sphere_.equatorEnd - sphere_.equatorBegin;
        const std::uint32_t next = vertexCount(), last = next - size;
        for (std::uint32_t from = size - 1, to = 0; to < size; from = to++) {
            mesh_.indices.insert(mesh_.indices.end(),
                                 {last + from, last + to, next + from, next + from, last + to, next + to});
        }
    }

    TriangleMesh& mesh_;
    const SegmentDesc& segment_;
    const GeodesicSphere& sphere_;
    Double3 radii_;
    Frame frame_;
};

} // namespace

void buildSegmentMesh(TriangleMesh& mesh, const SegmentDesc& segment, const SupportsParameters& parameters)
{
    const Float3 detailRadii = segment.radii * segment.detailFactor / voxelsPerMm(parameters).as<float>();
    SegmentMesher mesher(mesh, segment, sphereForDetail(detailRadii, parameters.meshDetail));
    if (segment.kind == SegmentKind::Capsule || segment.kind == SegmentKind::Cone)
        mesher.addTube();
    else
        mesher.addEllipsoid(segment.kind == SegmentKind::HalfEllipsoid);
}

} // namespace kelvane
