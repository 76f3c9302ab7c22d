/*
 * Checks the line reader on whole and failing streams, and the progress reports that nested ranges
 * send to a callback.
 */
#include "kvcore/platform/system.h"
#include "kvcore/utils/progress.h"
#include "kvcore/utils/textreader.h"
#include "support/coretest.h"
#include "support/memorystream.h"
#include "support/progresslog.h"

namespace kelvane::test {
namespace {

using Streams = CoreTest;
using Lines = std::vector<std::string>;

TEST_F(Streams, ReaderDeliversTheLinesThatAreNotEmpty)
{
    const std::string oneBuffer(32768, 'x');
    // CR, LF and CRLF all end a line, empty lines vanish and a last line needs no ending. The long
    // texts put a line's end at 32768 bytes and well past it.
    const std::pair<std::string, Lines> cases[] = {
        {"", {}},
        {"\r\n\n", {}},
        {"a\r\n\r\nb\n", {"a", "b"}},
        {"a\rb", {"a", "b"}},
        {oneBuffer + "\nb", {oneBuffer, "b"}},
        {"a\n" + oneBuffer + oneBuffer, {"a", oneBuffer + oneBuffer}},
    };
    for (const auto& [text, expected] : cases) {
        MemoryStream stream(text);
        TextReader reader(stream, kTruncatedInput);
        Lines lines;
        std::string line;
        while (reader.readLine(line) == kOk)
            lines.push_back(line);
        EXPECT_TRUE(lines == expected) << "for a text of " << text.size() << " bytes";
        // The status given to the constructor marks the end of the text, and asking again repeats
        // it without logging a failure.
        EXPECT_EQ(reader.readLine(line), kTruncatedInput);
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(Streams, ReaderDoesNotPassOffALineCutShortByAFailure)
{
    MemoryStream stream(std::string(40000, 'x'));
    stream.failingCall = 1;
    std::string line;
    // The characters read before the failure must not come back as a line with kOk.
    EXPECT_EQ(TextReader(stream, kTruncatedInput).readLine(line), kStreamFailure);
    EXPECT_TRUE(log.hasFailure("ensureBuffer"));
}

TEST(Progress, NestedRangesMapOntoTheOperationAndReportsAreThrottled)
{
    const ProgressLog progress;
    ProgressReporter reporter(ProgressLog::callback);
    // The first step covers 0.5 to 1 and the second its lower half, 0.5 to 0.75, so reporting 0.5
    // means 0.625 overall.
    const ProgressRange range = ProgressRange{&reporter}.between(0.5, 1).between(0, 0.5);

    const std::uint64_t start = tickCount();
    while (progress.fractions.size() < 3)
        reportProgress(range, 0.5);
    // The loop reports without pause, so only throttling can spread three recorded reports over 80
    // ticks.
    EXPECT_GE(tickCount() - start, 80u);
    EXPECT_EQ(progress.fractions.front(), 0.625);

    ProgressReporter withoutCallback(nullptr);
    reportProgress({&withoutCallback}, 1);
}

} // namespace
} // namespace kelvane::test
