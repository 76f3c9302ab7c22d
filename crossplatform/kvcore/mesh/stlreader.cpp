/*
 * Turns an STL stream into triangles for the caller's sink. read first finds out whether the file
 * is binary, which also yields the stream's size, the announced triangle count and the header's
 * unit that later steps use. Binary files then continue from the first record in batches, while
 * text files are rewound and parsed line by line. Both paths mirror the corners before handing
 * them on, and both ignore the normals in the file.
 */
#include "kvcore/mesh/stlreader.h"

#include "kvcore/utils/failure.h"
#include "kvcore/utils/textreader.h"

#include <charconv>
#include <cstring>
#include <optional>

namespace kelvane {
namespace {

constexpr std::uint32_t kHeaderSize = 80;
constexpr std::uint64_t kFirstRecordOffset = 84;
constexpr std::uint32_t kRecordSize = 50;
constexpr std::uint32_t kCornersOffset = 12; // within a record, after the normal
constexpr std::uint32_t kBatchRecords = 4096;
constexpr std::uint32_t kFacetsPerReport = 512;

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != text.npos;
}

// Only one exporter is known to write a unit, so only its headers are believed.
LengthUnit unitOf(std::string header)
{
    // Cuts the header at its first zero byte, so that nothing behind it is searched.
    header.resize(std::strlen(header.c_str()));
    for (char& letter : header)
        if (letter >= 'A' && letter <= 'Z')
            letter += 'a' - 'A';

    if (!contains(header, "netfabb"))
        return LengthUnit::Unknown;
    if (contains(header, "units=mm"))
        return LengthUnit::Millimetres;
    return contains(header, "units=inch") ? LengthUnit::Inches : LengthUnit::Unknown;
}

// Mirroring alone would turn the triangle inside out, so the last two corners change places.
// (0,0,0), (1,0,0), (0,1,0) become (0,0,0), (0,-1,0), (1,0,0), which still faces +z.
Triangle toModelCoordinates(const Triangle& file)
{
    const auto mirrored = [](Float3 point) { return Float3{point.x, -point.y, point.z}; };
    return {mirrored(file[0]), mirrored(file[2]), mirrored(file[1])};
}

// Tells which end of the floats' range a number lies beyond.
bool isTiny(std::string_view number)
{
    // A double reaches further than a float, so 1e-50 and 1e50 are told apart by value. Beyond
    // even that range, as with 1e-400, the sign of the exponent decides.
    double value = 0;
    if (std::from_chars(number.data(), number.data() + number.size(), value).ec == std::errc())
        return std::abs(value) < 1;
    return contains(number, "e-") || contains(number, "E-");
}

// Takes one number off the front of the text. Unlike strtof, it does not depend on the host's locale.
std::optional<float> takeNumber(std::string_view& text)
{
    // Blank text gives npos, which the minimum turns into the whole length.
    text.remove_prefix(std::min(text.find_first_not_of(" \t\v\f"), text.size()));
    // from_chars accepts no plus sign. "+-5" is left as it is and so fails, instead of passing as
    // -5.
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);

    float value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::invalid_argument)
        return std::nullopt;
    const std::string_view number(text.data(), end);
    text.remove_prefix(number.size());
    // Out of range is not an error here: 1e50 becomes infinity and -1e-50 becomes -0. The number
    // has been taken off the text either way.
    if (error == std::errc::result_out_of_range)
        return std::copysign(isTiny(number) ? 0.0f : INFINITY, number.starts_with('-') ? -1.0f : 1.0f);
    return value;
}

// Reads a line that must hold the keyword, and gives what follows it.
Status expectLine(TextReader& reader, std::string& line, std::string_view keyword, std::string_view& rest)
{
    KV_CHECK_AS("readText", reader.readLine(line));
    const std::size_t place = line.find(keyword);
    if (place == line.npos)
        return kMalformedStl;
    // A view into line, so it is valid until the next line is read.
    rest = std::string_view(line).substr(place + keyword.size());
    return kOk;
}

} // namespace

Status StlReader::read(iStreamForRead& stream, LengthUnit& unit, StlSinks sinks, ProgressRange progress)
{
    StlReader reader(stream, sinks, progress);
    bool binary = false;
    KV_CHECK(reader.isStlBinary(binary));
    // Set before the first triangle reaches a sink.
    unit = binary ? reader.headerUnit_ : LengthUnit::Unknown;
    if (binary)
        return reader.readBinary();
    // The test has consumed the first 84 bytes, which in a text file are part of the text.
    KV_CHECK(stream.Rewind());
    return reader.readText();
}

// Binary files may begin with "solid" too, so only the size tells. Leaves the stream at the first record.
Status StlReader::isStlBinary(bool& binary)
{
    KV_CHECK(stream_.getSize(size_));
    // Applies to text files as well. A binary file with no triangles has exactly 84 bytes and is
    // refused here.
    if (size_ <= kFirstRecordOffset)
        return kTruncatedInput;
    KV_CHECK(skipHeader());
    KV_CHECK(readRecord(stream_, announcedCount_));
    // With 12 triangles the size must be 84 + 600 = 684 bytes. The product is taken in 64 bits,
    // because a large count would overflow 32.
    binary = size_ == kFirstRecordOffset + std::uint64_t(kRecordSize) * announcedCount_;
    return kOk;
}

Status StlReader::skipHeader()
{
    std::string header(kHeaderSize, '\0');
    KV_CHECK(Read(stream_, header.data(), kHeaderSize));
    headerUnit_ = unitOf(std::move(header));
    return kOk;
}

Status StlReader::readBinary()
{
    KV_CHECK(sinks_.count(announcedCount_));

    std::vector<char> batch(std::min(announcedCount_, kBatchRecords) * kRecordSize);
    for (std::uint32_t done = 0; done < announcedCount_;) {
        const std::uint32_t records = std::min(announcedCount_ - done, kBatchRecords);
        KV_CHECK(Read(stream_, batch.data(), records * kRecordSize));
        for (std::uint32_t record = 0; record < records; ++record) {
            Triangle corners;
            // Copied out, because records of 50 bytes do not keep the floats aligned. The two
            // bytes after the corners are skipped.
            std::memcpy(static_cast<void*>(&corners), &batch[record * kRecordSize + kCornersOffset], sizeof corners);
            KV_CHECK(sinks_.triangle(toModelCoordinates(corners)));
        }
        done += records;
        // A short last batch is not reported, and done - 1 keeps the value below 1: after 4096 of
        // 4096 it is 4095 / 4096.
        if (records == kBatchRecords)
            reportProgress(progress_, double(done - 1) / announcedCount_);
    }
    return kOk;
}

Status StlReader::readText()
{
    TextReader reader(stream_, kTruncatedInput);
    std::string line;
    KV_CHECK(reader.readLine(line)); // the solid's name

    for (std::uint64_t facets = 1;; ++facets) {
        KV_CHECK(reader.readLine(line));
        // The normal way out of the loop; if the text stops earlier, readLine has to fail.
        if (contains(line, "endsolid"))
            return kOk;
        if (!contains(line, "facet"))
            return kMalformedStl;
        KV_PROPAGATE(readFacetBody(reader, line));
        if (facets % kFacetsPerReport == 0)
            reportProgress(progress_, double(reader.bytesRead()) / double(size_));
    }
}

// Starts after the "facet" line, which readText has consumed, and ends with the "endfacet" line.
Status StlReader::readFacetBody(TextReader& reader, std::string& line)
{
    std::string_view rest;
    KV_PROPAGATE(expectLine(reader, line, "outer loop", rest));

    Triangle corners;
    for (Float3& corner : corners) {
        KV_PROPAGATE(expectLine(reader, line, "vertex", rest));
        for (int axis = 0; axis < 3; ++axis) {
            const std::optional<float> number = takeNumber(rest);
            if (!number)
                return KV_FAIL_AS("readText", kMalformedStl);
            corner[axis] = *number;
        }
    }
    // Handed on before the closing lines are checked, so a sink may already hold the triangle of a
    // facet that then fails.
    KV_CHECK_AS("readText", sinks_.triangle(toModelCoordinates(corners)));

    KV_PROPAGATE(expectLine(reader, line, "endloop", rest));
    return expectLine(reader, line, "endfacet", rest);
}

} // namespace kelvane
