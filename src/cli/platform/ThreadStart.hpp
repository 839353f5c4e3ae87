#pragma once

#include "cli/exceptions/ParlentoException.hpp"

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace cli::platform {

/// A thread could not be started: a failure of the local system (exit 90), never one of the data or a service.
PARLENTO_DECLARE_EXCEPTION(ThreadStartException);

/// Starts `count` threads into `threads`, thread i running `body(i)`. When a start fails (the system refuses a
/// thread, or memory runs out), `stop` is called so that the threads already started come to an end, they are
/// joined and removed, and ThreadStartException "<what> could not be started: <reason>." is thrown.
void startThreads(std::vector<std::thread> &threads, unsigned count, const std::function<void(unsigned)> &body,
                  const std::string &what, const std::function<void()> &stop = {});

/// For tests: when set, startThreads runs it before each start, and what it throws counts as that start failing.
inline std::function<void()> THREAD_START_PROBE;

} // namespace cli::platform
