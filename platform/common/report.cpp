// The report hook of platform/platform.h and the backends' Report, behind report.h.
#include "platform/common/report.h"

#include <atomic>   // Required for: std::atomic (set on the main thread, read on any)
#include <cstdarg>  // Required for: va_list
#include <cstdio>   // Required for: std::vsnprintf

#include "platform/platform.h"

namespace {
std::atomic<plat::ReportHook> reportHook{nullptr};
}  // namespace

namespace plat {

void SetReportHook(ReportHook hook) { reportHook = hook; }

}  // namespace plat

namespace plat::common {

void Report(const char* format, ...) {
    const ReportHook hook = reportHook.load();
    if (hook == nullptr) return;
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    hook(line);
}

}  // namespace plat::common
