/*
 * Writes a mesh as a header plus two raw blocks, vertices then indices, and reads it back. Loading
 * takes the leading size field on its own, and its value, 16 or 12, picks the reader; that reader
 * fetches the rest of the header and leaves it to readBlocks to check the sizes, fill the arrays
 * and check their contents. Both directions move their blocks through moveInPieces, and each block
 * gets a part of the progress range in proportion to its bytes.
 */
#include "kvcore/mesh/rawmesh.h"

#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

constexpr std::uint32_t kPieceBytes = 512 * 1024;
constexpr std::uint32_t kTriangleBytes = 3 * sizeof(std::uint32_t);

struct BlockSizes {
    std::uint32_t vertexBytes;
    std::uint32_t indexBytes;

    // Widened before adding, so that two blocks near 4 GiB do not wrap round.
    std::uint64_t total() const { return std::uint64_t(vertexBytes) + indexBytes; }
    // Zero when both blocks are empty, which avoids 0 / 0. With 300 vertex bytes and 100 index
    // bytes it is 0.75, so the vertices take the first three quarters of the progress.
    double vertexShare() const { return total() ? vertexBytes / double(total()) : 0; }
};

// A file begins with the size of its header, which also tells the versions apart.
struct HeaderV0 {
    std::uint32_t headerSize = sizeof(HeaderV0);
    BlockSizes sizes;
};

struct HeaderV1 {
    std::uint32_t headerSize = sizeof(HeaderV1);
    std::uint32_t version = 1;
    BlockSizes sizes;
};

struct VertexV0 {
    Float3 position;
    Float3 normal;
};

// The structs go to and from the file byte for byte, so their sizes are part of the format. The
// two header sizes must also differ, because loadRawBinary goes by nothing else.
static_assert(sizeof(HeaderV0) == 12 && sizeof(HeaderV1) == 16 && sizeof(VertexV0) == 24);

// Calls move(offset, size) for one piece after another and stops at the first failure: 1,200,000
// bytes go as 524,288, 524,288 and 151,424. With no bytes the loop is not entered, so the division
// by byteCount is not reached.
template <class Move>
Status moveInPieces(const char* logName, std::uint32_t byteCount, ProgressRange progress, Move move)
{
    for (std::uint32_t done = 0; done < byteCount;) {
        const std::uint32_t piece = std::min(byteCount - done, kPieceBytes);
        KV_CHECK_AS(logName, move(done, piece));
        done += piece;
        reportProgress(progress, double(done) / byteCount);
    }
    return kOk;
}

Status writeBuffer(iStreamForWrite& stream, std::uint32_t byteCount, const void* data, ProgressRange progress)
{
    return moveInPieces(__func__, byteCount, progress, [&](std::uint32_t offset, std::uint32_t size) {
        return stream.Write(static_cast<const char*>(data) + offset, size);
    });
}

template <class Record>
Status readBuffer(iStreamForRead& stream, std::uint32_t byteCount, std::vector<Record>& records, ProgressRange progress)
{
    // Rounds down, so byteCount must be a multiple of the record size, or the last piece would run
    // past the array. readBlocks checks that beforehand.
    records.resize(byteCount / sizeof(Record));
    return moveInPieces(__func__, byteCount, progress, [&](std::uint32_t offset, std::uint32_t size) {
        return Read(stream, reinterpret_cast<char*>(records.data()) + offset, size);
    });
}

template <class Header>
Status readRestOfHeader(iStreamForRead& stream, Header& header)
{
    // loadRawBinary has already consumed the size field, so reading resumes just behind it. That
    // field must stay the first in both headers.
    constexpr std::uint32_t kKnown = sizeof header.headerSize;
    return Read(stream, reinterpret_cast<char*>(&header) + kKnown, sizeof header - kKnown);
}

template <class Header, class Vertex>
Status readBlocks(const char* logName, iStreamForRead& stream, const Header& header, std::vector<Vertex>& vertices,
                  std::vector<std::uint32_t>& indices, ProgressRange progress)
{
    const BlockSizes sizes = header.sizes;
    if (sizes.vertexBytes % sizeof(Vertex) != 0 || sizes.indexBytes % kTriangleBytes != 0)
        return kInvalidArg;

    // A damaged header must not make us allocate gigabytes.
    std::uint64_t streamSize = 0;
    KV_CHECK_AS(logName, stream.getSize(streamSize));
    if (sizeof header + sizes.total() > streamSize)
        return KV_FAIL_AS(logName, kEndOfFile);

    KV_CHECK_AS(logName, readBuffer(stream, sizes.vertexBytes, vertices, progress.between(0, sizes.vertexShare())));
    KV_CHECK_AS(logName, readBuffer(stream, sizes.indexBytes, indices, progress.between(sizes.vertexShare(), 1)));

    // Needs both blocks, so a failure from here on leaves the arrays filled. Their contents count
    // only after kOk.
    if (std::any_of(indices.begin(), indices.end(), [&](std::uint32_t index) { return index >= vertices.size(); }))
        return KV_FAIL_AS(logName, kInvalidArg);
    if (!std::all_of(vertices.begin(), vertices.end(), [](const Vertex& vertex) { return isFinite(vertex.position); }))
        return KV_FAIL_AS(logName, kInvalidMesh);
    return kOk;
}

Status loadRawBinary_v1(TriangleMesh& mesh, iStreamForRead& stream, ProgressRange progress)
{
    HeaderV1 header;
    KV_CHECK(readRestOfHeader(stream, header));
    if (header.version != HeaderV1{}.version) {
        logError("Unknown scene version %i", int(header.version));
        return kInvalidArg;
    }
    return readBlocks(__func__, stream, header, mesh.vertices, mesh.indices, progress);
}

std::vector<VertexPositionNormal> packVertexNormals(const std::vector<VertexV0>& records)
{
    std::vector<VertexPositionNormal> vertices;
    vertices.reserve(records.size());
    for (const VertexV0& record : records)
        vertices.push_back({record.position, packDirection(record.normal)});
    return vertices;
}

Status loadRawBinary_v0(TriangleMesh& mesh, iStreamForRead& stream, ProgressRange progress)
{
    HeaderV0 header;
    KV_CHECK(readRestOfHeader(stream, header));
    std::vector<VertexV0> records;
    // The indices go straight into the mesh; the vertices need a detour, because their 24-byte
    // records carry unpacked normals.
    KV_PROPAGATE(readBlocks(__func__, stream, header, records, mesh.indices, progress));
    mesh.vertices = packVertexNormals(records);
    logInfo("Converted mesh format version 0 => 1");
    return kOk;
}

} // namespace

Status saveRawBinary(const VisualElement& mesh, iStreamForWrite& stream, ProgressRange progress)
{
    const MeshGeometry geometry = mesh.getGeometry();
    // The casts may cut off high bits, which the comparison below notices: 4 GiB plus 24 bytes
    // would become 24.
    const BlockSizes sizes = {std::uint32_t(geometry.vertexBytes), std::uint32_t(geometry.indexBytes)};
    if (sizes.vertexBytes != geometry.vertexBytes || sizes.indexBytes != geometry.indexBytes)
        return KV_FAIL(kBounds);

    KV_CHECK(writeRecord(stream, HeaderV1{.sizes = sizes}));
    KV_CHECK(writeBuffer(stream, sizes.vertexBytes, geometry.vertexData, progress.between(0, sizes.vertexShare())));
    KV_CHECK(writeBuffer(stream, sizes.indexBytes, geometry.indexData, progress.between(sizes.vertexShare(), 1)));
    return kOk;
}

Status loadRawBinary(TriangleMesh& mesh, iStreamForRead& stream, ProgressRange progress)
{
    std::uint32_t headerSize = 0;
    KV_CHECK(readRecord(stream, headerSize));
    if (headerSize == sizeof(HeaderV1))
        return loadRawBinary_v1(mesh, stream, progress);
    if (headerSize == sizeof(HeaderV0))
        return loadRawBinary_v0(mesh, stream, progress);
    logError("Invalid scene, probably created by incompatible software version");
    return kInvalidArg;
}

} // namespace kelvane
