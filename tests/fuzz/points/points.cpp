// A support-points file of any version. What reads must write, and read back to the same bytes; then the file is
// loaded into a small job, whose trees and rings are built. The first byte chooses whether older versions are accepted
// and whether the file maps its model ids.
#include "fuzz/fuzzing.h"
#include "kvcore/supports/file/loadpoints.h"
#include "kvcore/supports/file/pointsfile.h"
#include "support/supportsjob.h"

using namespace kelvane;

namespace {

std::string written(const SupportPointsFile& file)
{
    test::MemoryStream stream;
    const Status status = writePointsFile(stream, file);
    fuzz::require(status == (file.empty() ? kFalse : kOk));
    return stream.bytes;
}

// A post that floats above the plate, searched once. Loading replaces its trees and rings each time.
SupportsContext& job()
{
    static test::SupportsJob* const job = [] {
        auto* made = new test::SupportsJob;
        made->add(test::box({0, 0, 3}, {1, 0.6f, 4}));
        made->search();
        return made;
    }();
    return job->context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    if (size == 0)
        return 0;
    const bool acceptOldVersions = (data[0] & 1) != 0;
    const bool mapped = (data[0] & 2) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    test::MemoryStream stream(bytes);
    SupportPointsFile file;
    const std::optional<sTipSettings> current =
        acceptOldVersions ? std::optional(tipSettingsOf(test::defaultSupportsParameters())) : std::nullopt;
    if (readPointsFile(stream, file, current) != kOk || file.empty())
        return 0;
    test::MemoryStream once(written(file));
    SupportPointsFile again;
    fuzz::require(readPointsFile(once, again) == kOk);
    fuzz::require(written(again) == once.bytes);

    SupportsContext& context = job();
    test::MemoryStream loaded(bytes);
    const ModelIdPair pairs[] = {{2, 1}, {1, 3}};
    if (loadPoints(context, loaded, mapped ? std::span(pairs) : std::span<const ModelIdPair>(),
                   {.acceptOldVersions = acceptOldVersions}) == kOk)
        (void)context.buildMeshesOmp({});
    return 0;
}
