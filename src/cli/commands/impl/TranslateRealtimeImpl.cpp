/*
 * Translates either one text given as an option or the items of a JSON input file, through one
 * POST to the service, and writes the result as data. process builds a TranslateRequest from the
 * options, fills its items from the text or the file, sends it with the write key and checks the
 * reply's result flag. A single text yields the bare translation; a file yields a JSON object from
 * key to translation, compact or pretty.
 */
#include "cli/commands/impl/TranslateRealtimeImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/GlobalOptions.hpp"
#include "cli/Printer.hpp"
#include "cli/config/Config.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/models/TranslateRequest.hpp"
#include "cli/models/TranslateResponse.hpp"
#include "cli/platform/LineText.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/cmdline/ArgumentFile.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/platform/io/MpFile.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Paths.hpp"
#include "cli/tools/Responses.hpp"

#include <stdexcept>

namespace cli::commands::impl {

TranslateRealtimeImpl::TranslateRealtimeImpl(std::string url, std::string configPath, std::string keyFile,
                                             std::string writeKey, std::string readKey, std::string from,
                                             std::string to, std::string engine, std::string level,
                                             std::optional<std::string> fallback, std::string text, std::string key,
                                             std::string input, std::string branch, bool compact)
    : url_(std::move(url)), configPath_(std::move(configPath)), keyFile_(std::move(keyFile)),
      writeKey_(std::move(writeKey)), readKey_(std::move(readKey)), from_(std::move(from)), to_(std::move(to)),
      engine_(std::move(engine)), level_(std::move(level)), fallback_(std::move(fallback)), text_(std::move(text)),
      key_(std::move(key)), input_(std::move(input)), branch_(std::move(branch)), compact_(compact) {}

void TranslateRealtimeImpl::process() {
  using platform::unicode::isBlank;
  using tools::json::JsonElement;
  try {
    const config::Config config =
        config::Config::load(tools::joinPath(GLOBAL_WORKING_DIR, configPath_), keyFile_, writeKey_, readKey_,
                             config::ConfigRequirements{.writeKey = true, .readKey = false, .configFile = false}, {});
    const std::string branch = tools::selectBranch(config.branch, branch_);
    // A non-blank text wins: the input file is then never opened, even if one was named.
    const bool textMode = !isBlank(text_);

    models::TranslateRequest request;
    request.from = from_;
    request.to = to_;
    request.engine = engine_;
    request.level = level_;
    request.fallback = fallback_;
    if (textMode) {
      models::TranslateItem item;
      // In text mode the item's key is the key option's text as given, even when blank.
      item.key = key_;
      item.source = JsonElement::makeString(text_);
      request.items.push_back(std::move(item));
    } else {
      // The input path is taken relative to the working directory, like the configuration path.
      const platform::io::MpFile inputFile(tools::joinPath(GLOBAL_WORKING_DIR, input_));
      if (!inputFile.exists()) {
        throw exceptions::HttpException(platform::LineText("Input file '") + input_ + "' does not exist.");
      }
      // The same bound as an argument file's: an endless source or a huge file ends with a message instead of
      // taking all memory.
      request.items = tools::records::fromJson<std::vector<models::TranslateItem>>(
          inputFile.readText(platform::cmdline::kMaxArgumentFileBytes), tools::preparedJson());
    }
    const std::string body = tools::records::toJson(request, tools::jsonWithDefaults());

    platform::http::Headers headers;
    if (!isBlank(branch)) {
      headers.emplace_back("X-Parlento-Branch", branch);
    }
    const platform::http::TextResponse reply =
        platform::http::Http().postJson(url_ + "/v2/translate", config.writeKey, body, headers);
    tools::requireReply(reply);
    const auto response = tools::records::fromJson<models::TranslateResponse>(
        platform::unicode::trim(reply.body.value_or("")), tools::preparedJson());
    // A reply that parses but reports no success fails with the service's message, or with a fixed
    // one when it gives none.
    if (!response.result) {
      throw exceptions::HttpException(response.message ? platform::LineText::composedByService(*response.message)
                                                       : platform::LineText("Translation failed."));
    }
    // Missing items count as none.
    const std::vector<models::TranslatedItem> items = response.items.value_or(std::vector<models::TranslatedItem>{});

    if (textMode) {
      // No items means no output at all, and the run still ends without an error.
      if (items.empty()) {
        return;
      }
      const JsonElement &translation = items.front().translation;
      // Only a scalar can be printed bare; an array or an object becomes an error naming the key.
      if (translation.isArray() || translation.isObject()) {
        throw std::runtime_error("The translation of `" + items.front().key + "` is not a single value.");
      }
      // Scripts read the translation alone, byte for byte, so it goes out as data, not as a console line.
      dataLine(translation.content());
      return;
    }
    // A key that comes again keeps its first place and takes the later translation.
    JsonElement translations = JsonElement::makeObject();
    for (const models::TranslatedItem &item : items) {
      translations.set(item.key, item.translation);
    }
    // compact selects the default JSON settings and otherwise the pretty ones; the whole object is
    // written by a single dataLine call either way.
    dataLine(tools::write(translations, compact_ ? tools::defaultJson() : tools::prettyJson()));
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
