/*
 * Reads the phrase endpoints of the service. resolveLanguageId fetches the project's language list
 * and maps a language code to its numeric id. pollForResult keeps fetching an operation's result
 * until its status is "finished" or "unknown", and sends each new request one second after the
 * previous reply was handled. An optional console spinner draws frames during each wait and keeps
 * its frame position across waits. It is erased on every exit, thrown errors included.
 */
#include "cli/tools/Polling.hpp"

#include "cli/Printer.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/models/LanguagesResponse.hpp"
#include "cli/platform/StandardOutput.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

#include <chrono>
#include <thread>
#include <vector>

namespace cli::tools {
namespace {

using exceptions::ConnectionException;
using namespace std::chrono_literals;

// Measured from when a reply was handled, so the time a request takes adds to the period between
// requests.
constexpr auto kPollInterval = 1000ms;
constexpr auto kFrameInterval = 100ms;
constexpr std::string_view kWorking = " Working...";

// The flush makes a frame show at once even though no newline follows it.
void writeOut(std::string_view text) {
  platform::StandardOutput::write(text);
  platform::StandardOutput::flush();
}

/// The spinner of one polling run; the frame index carries over from one wait to the next.
class Spinner {
public:
  explicit Spinner(bool shown) : shown_(shown) {}

  // Waits until the interval since `since` has passed, drawing a frame every 100 ms when shown.
  void waitFrom(std::chrono::steady_clock::time_point since) {
    if (!shown_) {
      std::this_thread::sleep_until(since + kPollInterval);
      return;
    }
    // The clock is checked before each frame, so about ten frames are drawn per wait, and the last
    // sleep can run up to 100 ms past the second.
    while (std::chrono::steady_clock::now() - since < kPollInterval) {
      writeOut("\r" + std::string(SPINNER_FRAMES_UNICODE[frame_]) + std::string(kWorking));
      frame_ = (frame_ + 1) % SPINNER_FRAMES_UNICODE.size();
      std::this_thread::sleep_for(kFrameInterval);
    }
  }

  void clear() const {
    if (shown_) {
      // Each frame is one character wide.
      writeOut("\r" + std::string(1 + kWorking.size(), ' ') + "\r");
    }
  }

private:
  bool shown_;
  std::size_t frame_ = 0;
};

} // namespace

std::int16_t resolveLanguageId(const std::string &url, const std::string &key, const std::string &languageCode,
                               const std::string &branch) {
  platform::http::Headers headers;
  // The branch header is only sent when a branch is set.
  if (!platform::unicode::isBlank(branch)) {
    headers.emplace_back("X-Parlento-Branch", branch);
  }
  platform::http::TextResponse reply = platform::http::Http().getText(url + "/v2/phrases/languages", key, headers);
  requireReply(reply);
  if (!reply.body) {
    throw ConnectionException("Failed to fetch languages from the server.");
  }
  auto languages =
      records::fromJson<std::vector<models::LanguagesResponse>>(platform::unicode::trim(*reply.body), preparedJson());
  // The message collects every code in reply order while scanning, so a missing code reports all
  // available ones.
  platform::LineText message =
      platform::LineText("Language '") + languageCode + "' not found in the project. Available languages: ";
  bool first = true;
  for (const auto &language : languages) {
    if (language.code == languageCode) {
      return language.id;
    }
    if (!first) {
      message += ", ";
    }
    message += language.code;
    first = false;
  }
  throw ConnectionException(std::move(message));
}

models::ProgressResult pollForResult(const std::string &url, const std::string &key, const std::string &resultId,
                                     PollOutput output) {
  // The spinner is drawn only for spinner output when colors are on.
  Spinner spinner(output == PollOutput::Spinner && colors().useColors);
  const std::string address = url + "/v2/phrases/result/" + platform::http::Http::encodePathSegment(resultId);
  const platform::http::Http http;
  try {
    for (;;) {
      platform::http::TextResponse reply = http.getText(address, key);
      requireReply(reply);
      auto result =
          records::fromJson<models::ProgressResult>(platform::unicode::trim(reply.body.value_or("")), preparedJson());
      // Taken after parsing, so the wait starts from handling rather than from sending.
      const auto handled = std::chrono::steady_clock::now();
      if (result.status == "finished") {
        spinner.clear();
        return result;
      }
      // Any status other than "finished" or "unknown" keeps polling.
      if (result.status == "unknown") {
        throw ConnectionException(platform::LineText("Operation result not found or expired (id: ") + resultId + ")");
      }
      spinner.waitFrom(handled);
    }
  } catch (...) {
    spinner.clear();
    throw;
  }
}

} // namespace cli::tools
