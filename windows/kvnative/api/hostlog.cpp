/*
 * Forwards the engine's log to the host's sink and opens named resources through that same sink.
 * log() calls the host without a null check, so the logger may be the log target only while a sink
 * is held.
 */
#include "kvnative/api/hostlog.h"

#include "kvnative/utils/immortal.h"

namespace kelvane::win {
namespace {

struct LoggerSink final : iLogTarget {
    ComPtr<iLoggingSink> host;

    void log(LogLevel level, LogCategory category, const char* text) override
    {
        host->log(std::uint8_t(level), std::uint8_t(category), text);
    }
};

constinit Immortal<LoggerSink> gLogger;

} // namespace

void installLoggingSink(iLoggingSink* sink, LogLevel maxLevel)
{
    // When the sink is null, the log target has to go before the reference does, or a message
    // could reach log() with no host behind it.
    setLogTarget(sink ? &gLogger.value : nullptr, maxLevel);
    gLogger.value.host = sink;
}

HRESULT openHostResource(const char* name, ComPtr<iReadStream>& stream)
{
    if (!gLogger.value.host)
        return E_POINTER;
    KV_PROPAGATE(gLogger.value.host->openResource(name, stream.put()));
    // A host may report success and still supply no stream; that counts as a failure too.
    return stream ? S_OK : E_POINTER;
}

} // namespace kelvane::win
