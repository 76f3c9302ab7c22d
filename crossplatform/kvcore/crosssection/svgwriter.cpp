/*
 * Builds the whole document as one string and hands it to a stream in a single Write. The
 * constructor writes the opening tag, each layer call appends a complete group, and finish adds
 * the closing tag, so layers go before finish and finish is called once.
 */
#include "kvcore/crosssection/svgwriter.h"

#include "kvcore/utils/text.h"

#include <charconv>

namespace kelvane {

SvgWriter::SvgWriter(Double2 plateSize)
    : text_("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
            "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n"
            "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
            "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"1366\" height=\"768\" viewBox=\"")
{
    // Puts the origin at the middle of the plate: 120 by 68 gives a viewBox of -60 -34 120 68.
    addNumber(-plateSize.x / 2, " ");
    addNumber(-plateSize.y / 2, " ");
    addNumber(plateSize.x, " ");
    addNumber(plateSize.y, "\">\r\n");
}

void SvgWriter::addSegmentsLayer(const SectionSegments& cut, std::span<const std::size_t> nodeEnds)
{
    const auto addCommand = [&](const char* command, std::uint32_t point) {
        text_ += command;
        addNumber(cut.points()[point].x, " ");
        addNumber(cut.points()[point].y, " ");
    };

    openLayer("orig", "#444444");
    // Runs on across the nodes, so the ends must not decrease: ends of 3, 3 and 5 give segments 0
    // to 2, an empty path, and segments 3 and 4.
    std::size_t segment = 0;
    for (const std::size_t end : nodeEnds) {
        text_ += "\t<path style=\"fill:none;stroke-width:0.025px;stroke-linecap:round;\" \r\n\td=\"";
        for (; segment < end; ++segment) {
            addCommand("M ", cut.segments()[segment].from);
            addCommand("L ", cut.segments()[segment].to);
        }
        text_ += "\" />\r\n";
    }
    closeLayer();
}

void SvgWriter::addOutlinesLayer(const std::vector<Outline>& outlines)
{
    openLayer("edge", "#CCCCCC");
    // The space round everything is written too, as a hole without points.
    addPolygons({}, outlines, true);
    closeLayer();
}

Status SvgWriter::finish(iStreamForWrite& stream)
{
    text_ += "</svg>";
    // Beyond 32 bits the cast drops the upper part, the sizes differ, and the stream is left
    // untouched.
    const auto size = std::uint32_t(text_.size());
    return size == text_.size() ? stream.Write(text_.data(), size) : kBounds;
}

void SvgWriter::openLayer(const char* name, const char* stroke)
{
    formatTo(text_, "\t<g inkscape:groupmode=\"layer\" inkscape:label=\"%s\" id=\"%s\" stroke=\"%s\">\r\n", name, name,
             stroke);
}

void SvgWriter::closeLayer()
{
    text_ += "\t</g>\r\n";
}

// Writes a parent before its children and flips the colour at each level, since solid areas and
// holes alternate.
void SvgWriter::addPolygons(const Polyline& points, const std::vector<Outline>& children, bool isHole)
{
    text_ += "\t<polygon style=\"fill:none;stroke-width:0.025px;stroke-linejoin:round;\" stroke=\"";
    text_ += isHole ? "#880000" : "#007700";
    text_ += "\" \r\n\t\tpoints=\"";
    for (const Float2 point : points) {
        addNumber(point.x, ",");
        addNumber(point.y, " ");
    }
    text_ += " \" />\r\n";
    for (const Outline& child : children)
        addPolygons(child.points, child.children, !isHole);
}

// Six decimals after a full stop, whatever the host's locale.
void SvgWriter::addNumber(double value, std::string_view after)
{
    // Room for the longest double: a sign, 309 digits, the point and six decimals make 317 of the
    // 318 characters, so to_chars cannot run out.
    char digits[DBL_MAX_10_EXP + 10];
    text_.append(digits, std::to_chars(digits, std::end(digits), value, std::chars_format::fixed, 6).ptr);
    text_ += after;
}

} // namespace kelvane
