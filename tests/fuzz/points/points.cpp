// A support-points file of any version. What reads must write, and read back to the same bytes. The first byte
// chooses whether older versions are accepted.
#include "fuzz/fuzzing.h"
#include "kvcore/supports/file/pointsfile.h"

using namespace kelvane;

namespace {

std::string written(const SupportPointsFile& file)
{
    test::MemoryStream stream;
    const Status status = writePointsFile(stream, file);
    fuzz::require(status == (file.empty() ? kFalse : kOk));
    return stream.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    if (size == 0)
        return 0;
    const std::optional<sTipSettings> current =
        (data[0] & 1) != 0 ? std::optional<sTipSettings>(sTipSettings{}) : std::nullopt;
    test::MemoryStream stream = fuzz::streamOf(data + 1, size - 1);
    SupportPointsFile file;
    if (readPointsFile(stream, file, current) != kOk || file.empty())
        return 0;

    test::MemoryStream once(written(file));
    SupportPointsFile again;
    fuzz::require(readPointsFile(once, again) == kOk);
    fuzz::require(written(again) == once.bytes);

    file.cloneModel(0, 1);
    file.removeModel(0);
    return 0;
}
