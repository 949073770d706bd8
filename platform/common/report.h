// The backends' side of plat::SetReportHook: one line about something the OS refused. Pairs with
// report.cpp; every backend reports through it, and app/ points the hook at the client's log.
#pragma once

#if defined(__clang__)
#define PLAT_PRINTF_LIKE __attribute__((format(printf, 1, 2)))
#elif defined(__GNUC__)
#define PLAT_PRINTF_LIKE __attribute__((format(gnu_printf, 1, 2)))
#else
#define PLAT_PRINTF_LIKE
#endif

namespace plat::common {

// printf-style, any thread; does nothing while no hook is set.
void Report(const char* format, ...) PLAT_PRINTF_LIKE;

}  // namespace plat::common
