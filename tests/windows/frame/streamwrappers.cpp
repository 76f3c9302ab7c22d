#include "kvnative/utils/streamwrappers.h"
#include "support/windows/hostobjects.h"

namespace kelvane::test {
namespace {

// Says S_FALSE for a read that reaches the end, as many hosts' streams do.
struct EndingStream final : HostReadStream {
    using HostReadStream::HostReadStream;

    HRESULT KELVANE_CALL Read(void* buffer, std::uint32_t size, std::uint32_t* read) override
    {
        KV_PROPAGATE(HostReadStream::Read(buffer, size, read));
        return *read < size ? S_FALSE : S_OK;
    }
};

using StreamWrappers = CoreTest;

TEST_F(StreamWrappers, HostSuccessCodesBecomeOkAndShortExactReadsEndOfFile)
{
    EndingStream host("abc");
    win::CReadStreamWrapper stream(&host);
    char bytes[8];
    std::uint32_t read = 0;
    EXPECT_EQ(stream.Read(bytes, sizeof bytes, read), kOk);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(stream.Rewind(), kOk);
    EXPECT_EQ(Read(stream, bytes, 4), kEndOfFile);
    EXPECT_TRUE(log.lines().empty());

    host.memory.failingCall = host.memory.calls;
    EXPECT_EQ(Read(stream, bytes, 1), kStreamFailure);
    EXPECT_EQ(log.count("Read ("), 2); // the wrapper's line and the exact read's
}

} // namespace
} // namespace kelvane::test
