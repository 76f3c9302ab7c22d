// An STL file, binary or text, through the whole of loading. The first byte chooses the options.
#include "fuzz/fuzzing.h"
#include "kvcore/mesh/load.h"
#include "kvcore/mesh/modelmesh.h"

using namespace kelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    if (size == 0)
        return 0;
    const LoadOptions options{.smooth = (data[0] & 1) != 0, .repair = (data[0] & 2) != 0};
    test::MemoryStream stream = fuzz::streamOf(data + 1, size - 1);
    ModelMesh mesh;
    LoadInfo info;
    if (load(mesh, stream, MeshFormat::Stl, options, info) == kOk)
        fuzz::require(mesh.triangleCount() > 0);
    return 0;
}
