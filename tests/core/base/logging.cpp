/*
 * Checks what callers leave in the log: plain messages, timings, failed status checks and
 * exceptions turned into codes, along with the text helpers for log lines. The Logging fixture
 * supplies env and a captured log, and tests that loop clear that log each round so the first line
 * is their own.
 */
#include "kvcore/utils/failure.h"
#include "kvcore/utils/scopedtimer.h"
#include "kvcore/utils/text.h"
#include "support/coretest.h"

#include <gmock/gmock.h>

namespace kelvane::test {
namespace {

using Logging = CoreTest;

TEST_F(Logging, MessagesOfAnyLengthArriveWhole)
{
    for (const std::size_t length : {0, 1023, 1024, 1025, 12'000'000}) {
        const std::string text(length, 'x');
        log.clear();
        logError("%s", text.c_str());
        // A plain truth check keeps a mismatch from printing two texts of 12 million characters.
        EXPECT_TRUE(log.lines().at(0).text == text) << length;
    }
}

TEST_F(Logging, TimingsRiseToInfoInDeveloperMode)
{
    for (const bool developerMode : {false, true}) {
        env.developerMode = developerMode;
        publishEnvironment(&env);
        log.clear();
        // Both timers are temporaries that end at their semicolon, so they have logged before the
        // checks; the null name must add no line.
        ScopedTimer{nullptr};
        ScopedTimer{"Work"};
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, developerMode ? LogLevel::Info : LogLevel::Debug);
        EXPECT_THAT(log.lines()[0].text, ::testing::MatchesRegex("Work completed in .+\\.... ms"));
    }
}

// The 3 leads from this line to the KV_FAIL line, so it must grow with any line put between them.
constexpr int kLineOfInner = __LINE__ + 3;
Status inner()
{
    return KV_FAIL(kBadSupportPoints);
}

Status outer()
{
    // kFalse passes the check without a log line, so outer goes on to inner.
    KV_CHECK(kFalse);
    KV_CHECK(inner());
    return kOk;
}

TEST_F(Logging, FailureLeavesOneLineAtEachLevel)
{
    EXPECT_EQ(outer(), kBadSupportPoints);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].text, "inner (logging.cpp, line " + std::to_string(kLineOfInner) +
                                       "): 0xFFFFFFF3 Unknown status code = 0xfffffff3 (-13)");
    EXPECT_TRUE(log.hasFailure("outer"));
}

template <class Exception>
Status guarded(Exception exception)
try {
    throw exception;
}
KV_GUARD

TEST_F(Logging, GuardTurnsExceptionsIntoCodes)
{
    EXPECT_EQ(guarded(StatusError(kCancelled)), kCancelled);
    EXPECT_EQ(guarded(std::bad_alloc()), kOutOfMemory);
    // An int is no std::exception, so it takes a catch-all handler to give it a code.
    EXPECT_EQ(guarded(42), kFail);
    EXPECT_EQ(log.count("guarded ("), 3);
}

TEST(Text, VectorsAndWideTextAreFormattedForTheLog)
{
    std::string text = "at ";
    formatVec3(text, {1, 0.5f, 1e10f});
    EXPECT_EQ(text, "at { 1, 0.5f, 1e+10 }");
    EXPECT_EQ(toUtf8(L"é汎\U0001F5A8"), "é汎\U0001F5A8");
    EXPECT_EQ(toUtf8(std::wstring(3000, L'a').c_str()).size(), 2048u);
    EXPECT_EQ(toUtf8(nullptr), "");
}

} // namespace
} // namespace kelvane::test
