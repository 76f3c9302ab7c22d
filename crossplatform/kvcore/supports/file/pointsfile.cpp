#include "kvcore/supports/file/pointsfile.h"

#include "kvcore/utils/failure.h"

#include <bit>
#include <cstring>
#include <limits>

namespace kelvane {
namespace {

// A file begins with the size of its header, and one of these follows.
struct Header {
    std::uint32_t settingsSize = sizeof(sTipSettings);
    std::uint32_t pointSize = sizeof(sStoredSupportPoint);
    std::uint32_t settingsCount = 0, pointCount = 0, ringCount = 0;
};

struct HeaderV0 {
    std::uint32_t pointSize, pointCount, ringCount;
};

template <class Fields>
constexpr std::uint32_t kHeaderSize = sizeof(std::uint32_t) + sizeof(Fields);

// Each version added fields to the end of sTipSettings.
using SettingsV0 = std::array<float, 4>;
using SettingsV1 = std::array<float, 8>;
using SettingsV2 = std::array<float, 12>;
using SettingsV3 = std::array<float, 14>;

struct PointV0 {
    ModelAnchor anchor;
    SettingsV0 settings;
};

struct RingHeader {
    std::uint32_t modelId, pointCount;
};

struct ContourPointV0 {
    Float3 position, normal;
};

static_assert(kHeaderSize<Header> == 24 && kHeaderSize<HeaderV0> == 16 && sizeof(PointV0) == 44 &&
              sizeof(RingHeader) == 8 && sizeof(ContourPointV0) == 24);

template <std::size_t Count>
sTipSettings completeSettings(const std::array<float, Count>& first, sTipSettings rest)
{
    std::memcpy(&rest, first.data(), sizeof first);
    return rest;
}

VertexPositionNormal currentForm(const VertexPositionNormal& point)
{
    return point;
}

VertexPositionNormal currentForm(const ContourPointV0& point)
{
    return {point.position, packDirection(point.normal)};
}

template <class Floats>
bool allFinite(const Floats& values)
{
    return std::ranges::all_of(values, [](float value) { return std::isfinite(value); });
}

bool isSound(const SupportPointsFile& file)
{
    const auto soundSettings = [](const sTipSettings& tip) { return allFinite(std::bit_cast<SettingsV3>(tip)); };
    const auto soundPoint = [&](const sStoredSupportPoint& point) {
        return point.settingsIndex < file.settings.size() && isFinite(point.anchor.localPosition) &&
               isFinite(point.anchor.localDirection);
    };
    const auto soundRing = [](const StoredRing& ring) {
        return std::ranges::all_of(ring.contour, [](const auto& point) { return isFinite(point.position); });
    };
    return std::ranges::all_of(file.settings, soundSettings) && std::ranges::all_of(file.points, soundPoint) &&
           std::ranges::all_of(file.rings, soundRing);
}

class FileReader {
public:
    FileReader(iStreamForRead& stream, SupportPointsFile& file, const std::optional<sTipSettings>& current)
        : stream_(stream), file_(file), current_(current)
    {
    }

    Status load()
    {
        std::uint32_t headerSize = 0;
        KV_CHECK(stream_.getSize(streamSize_));
        KV_CHECK(readRecord(stream_, headerSize));
        if (headerSize == kHeaderSize<HeaderV0> && current_)
            return loadPoints_v0();
        if (headerSize != kHeaderSize<Header>)
            return KV_FAIL(kBadSupportPoints);

        Header header;
        KV_CHECK(readRecord(stream_, header));
        if (header.pointSize != sizeof(sStoredSupportPoint))
            return KV_FAIL(kBadSupportPoints);
        KV_CHECK(readSettings(header));
        KV_CHECK(readArray(file_.points, header.pointCount));
        KV_CHECK(loadRingContours<VertexPositionNormal>(header.ringCount));
        return kOk;
    }

private:
    Status loadPoints_v0()
    {
        HeaderV0 header;
        KV_CHECK(readRecord(stream_, header));
        if (header.pointSize != sizeof(PointV0))
            return KV_FAIL(kBadSupportPoints);

        std::vector<PointV0> points;
        KV_CHECK(readArray(points, header.pointCount));
        TipSettingsTable table;
        for (const PointV0& point : points)
            file_.points.push_back({point.anchor, table.intern(completeSettings(point.settings, *current_))});
        file_.settings = table.records();

        KV_CHECK(loadRingContours<ContourPointV0>(header.ringCount));
        file_.convertedFromVersion0 = true;
        return kOk;
    }

    Status readSettings(const Header& header)
    {
        if (header.settingsSize == sizeof(SettingsV3))
            return readArray(file_.settings, header.settingsCount);
        if (header.settingsSize == sizeof(SettingsV2) && current_)
            return upgradeParams<SettingsV2>(header.settingsCount, 2);
        if (header.settingsSize == sizeof(SettingsV1) && current_)
            return upgradeParams<SettingsV1>(header.settingsCount, 1);
        return kBadSupportPoints;
    }

    template <class OldSettings>
    Status upgradeParams(std::uint32_t count, int version)
    {
        std::vector<OldSettings> records;
        KV_CHECK(readArray(records, count));
        for (const OldSettings& record : records)
            file_.settings.push_back(completeSettings(record, *current_));
        if (count > 0)
            logInfo("Converted support format version %i => 3", version);
        return kOk;
    }

    template <class ContourPoint>
    Status loadRingContours(std::uint32_t count)
    {
        if (count == 0)
            return kOk;
        KV_CHECK(readRecord(stream_, file_.ringParameters));
        if (file_.ringParameters.size != sizeof(RingSupportParameters))
            return KV_FAIL(kBadSupportPoints);

        std::vector<ContourPoint> points;
        for (std::uint32_t i = 0; i < count; ++i) {
            RingHeader header;
            KV_CHECK(readRecord(stream_, header));
            KV_CHECK(readArray(points, header.pointCount));
            StoredRing& ring = file_.rings.emplace_back(StoredRing{header.modelId, {}});
            for (const ContourPoint& point : points)
                ring.contour.push_back(currentForm(point));
        }
        return kOk;
    }

    // A damaged count must not decide how much is allocated.
    template <class Record>
    Status readArray(std::vector<Record>& records, std::uint32_t count)
    {
        const std::uint64_t bytes = std::uint64_t(count) * sizeof(Record);
        if (bytes > std::min<std::uint64_t>(streamSize_, std::numeric_limits<std::uint32_t>::max()))
            return kEndOfFile;
        records.resize(count);
        return count == 0 ? kOk : Read(stream_, records.data(), std::uint32_t(bytes));
    }

    iStreamForRead& stream_;
    SupportPointsFile& file_;
    const std::optional<sTipSettings>& current_;
    std::uint64_t streamSize_ = 0;
};

template <class Record>
Status writeArray(iStreamForWrite& stream, const std::vector<Record>& records)
{
    if (records.size() > std::numeric_limits<std::uint32_t>::max() / sizeof(Record))
        return kInvalidArg;
    return records.empty() ? kOk : stream.Write(records.data(), std::uint32_t(records.size() * sizeof(Record)));
}

} // namespace

void SupportPointsFile::removeModel(std::uint8_t modelId)
{
    std::erase_if(points, [=](const sStoredSupportPoint& point) { return point.anchor.modelId == modelId; });
    std::erase_if(rings, [=](const StoredRing& ring) { return ring.modelId == modelId; });
}

bool SupportPointsFile::cloneModel(std::uint8_t sourceId, std::uint8_t newId)
{
    const std::size_t pointCount = points.size(), ringCount = rings.size();
    for (std::size_t i = 0; i < pointCount; ++i) {
        if (points[i].anchor.modelId == sourceId)
            points.emplace_back(points[i]).anchor.modelId = newId;
    }
    for (std::size_t i = 0; i < ringCount; ++i) {
        if (rings[i].modelId == sourceId)
            rings.push_back({newId, rings[i].contour});
    }
    return points.size() > pointCount || rings.size() > ringCount;
}

Status readPointsFile(iStreamForRead& stream, SupportPointsFile& file, const std::optional<sTipSettings>& current)
{
    file = {};
    KV_PROPAGATE(FileReader(stream, file, current).load());
    return isSound(file) ? kOk : KV_FAIL_AS("load", kBadSupportPoints);
}

Status writePointsFile(iStreamForWrite& stream, const SupportPointsFile& file)
{
    if (file.empty())
        return kFalse;

    const Header header{.settingsCount = std::uint32_t(file.settings.size()),
                        .pointCount = std::uint32_t(file.points.size()),
                        .ringCount = std::uint32_t(file.rings.size())};
    KV_CHECK_AS("save", writeRecord(stream, kHeaderSize<Header>));
    KV_CHECK_AS("save", writeRecord(stream, header));
    KV_CHECK_AS("save", writeArray(stream, file.settings));
    KV_CHECK_AS("save", writeArray(stream, file.points));
    if (!file.rings.empty())
        KV_CHECK_AS("save", writeRecord(stream, file.ringParameters));
    for (const StoredRing& ring : file.rings) {
        KV_CHECK_AS("save", writeRecord(stream, RingHeader{ring.modelId, std::uint32_t(ring.contour.size())}));
        KV_CHECK_AS("save", writeArray(stream, ring.contour));
    }
    return kOk;
}

} // namespace kelvane
