#include "kvcore/supports/file/editpoints.h"

#include "kvcore/supports/file/pointsfile.h"
#include "kvcore/utils/failure.h"

namespace kelvane {
namespace {

template <class Edit>
Status rewrite(const char* logName, iStreamForRead& in, iStreamForWrite& out, const Edit& edit)
{
    SupportPointsFile file;
    KV_CHECK_AS(logName, readPointsFile(in, file));
    edit(file);
    const Status written = writePointsFile(out, file);
    KV_CHECK_AS(logName, written);
    return written;
}

} // namespace

Status filterPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t modelId)
{
    return rewrite(__func__, in, out, [=](SupportPointsFile& file) { file.removeModel(modelId); });
}

Status deleteModelPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t modelId)
{
    return rewrite(__func__, in, out, [=](SupportPointsFile& file) { file.removeModel(modelId); });
}

Status cloneModelPoints(iStreamForRead& in, iStreamForWrite& out, std::uint8_t sourceId, std::uint8_t newId,
                        bool& cloned)
{
    bool copied = false;
    const Status written =
        rewrite(__func__, in, out, [&](SupportPointsFile& file) { copied = file.cloneModel(sourceId, newId); });
    cloned = copied && written == kOk;
    return written;
}

} // namespace kelvane
