// The engine's own mesh file, through the whole of loading, and saved again when it loads.
#include "kvcore/mesh/rawmesh.h"
#include "fuzz/fuzzing.h"
#include "kvcore/mesh/load.h"
#include "kvcore/mesh/modelmesh.h"

using namespace kelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    test::MemoryStream stream = fuzz::streamOf(data, size);
    ModelMesh mesh;
    LoadInfo info;
    if (load(mesh, stream, MeshFormat::Raw, {}, info) != kOk)
        return 0;
    test::MemoryStream saved;
    fuzz::require(saveRawBinary(mesh, saved) == kOk);
    return 0;
}
