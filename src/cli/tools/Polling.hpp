#pragma once

#include "cli/models/ProgressResult.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The helpers of the batch phrase operations: the language-id lookup and the polling of a background operation.
namespace cli::tools {

/// The frames of the polling spinner (Braille patterns), drawn in this order.
inline constexpr std::array<std::string_view, 10> SPINNER_FRAMES_UNICODE = {
    "\u280B", "\u2819", "\u2839", "\u2838", "\u283C", "\u2834", "\u2826", "\u2827", "\u2807", "\u280F"};

/// Whether pollForResult may draw its spinner (it does only while console colours are on).
enum class PollOutput { Spinner, Silent };

/// The service's id of the project language `languageCode` (compared exactly), fetched from
/// url + "/v2/phrases/languages" with `key` and, when `branch` is not blank, the branch header. Throws the
/// failures of requireReply (no reply, a status other than 200, a reply over the size limit), ConnectionException
/// for a reply without body and an unknown code (naming the project's codes); the JSON reader's errors pass
/// unchanged.
std::int16_t resolveLanguageId(const std::string &url, const std::string &key, const std::string &languageCode,
                               const std::string &branch);

/// Asks url + "/v2/phrases/result/" + resultId about a background operation once a second until its status is
/// "finished", and returns that last state. Meanwhile a spinner turns on standard output when `output` allows it
/// and console colours are on; its line is cleared before the function returns or throws. Throws the failures of
/// requireReply for each poll and ConnectionException for the status "unknown"; the JSON reader's errors pass
/// unchanged. There is no limit on the number of polls.
models::ProgressResult pollForResult(const std::string &url, const std::string &key, const std::string &resultId,
                                     PollOutput output = PollOutput::Spinner);

} // namespace cli::tools
