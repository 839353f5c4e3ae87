#include "cli/commands/impl/SchemaImpl.hpp"

#include "cli/ExceptionProcessor.hpp"
#include "cli/Printer.hpp"
#include "cli/config/validation/schema/SchemaGenerator.hpp"
#include "cli/exceptions/Exceptions.hpp"
#include "cli/models/SchemaResponse.hpp"
#include "cli/platform/Unicode.hpp"
#include "cli/platform/http/Http.hpp"
#include "cli/tools/JsonSettings.hpp"
#include "cli/tools/Responses.hpp"

namespace cli::commands::impl {

SchemaImpl::SchemaImpl(std::string url) : url_(std::move(url)) {}

void SchemaImpl::process() {
  try {
    // The schema data is public: the request carries the empty key and no branch.
    const platform::http::TextResponse reply = platform::http::Http().getText(url_ + "/v2/schema", "");
    tools::processHttpResponseData(reply);
    if (!reply.body) {
      throw exceptions::DownloadException("Cannot download schema metadata from Parlento servers.");
    }
    models::SchemaResponse enums;
    try {
      enums =
          tools::records::fromJson<models::SchemaResponse>(platform::unicode::trim(*reply.body), tools::preparedJson());
    } catch (...) {
      throw exceptions::UploadException("Validation data downloaded from the Parlento servers are invalid.",
                                        std::current_exception());
    }
    const std::optional<std::string> document =
        config::validation::schema::SchemaGenerator::instance().generateSchema(enums.enums);
    if (!document) {
      return;
    }
    // The document is data for a file or a pipe, not a console line.
    dataLine(*document);
  } catch (...) {
    ExceptionProcessor::processException(std::current_exception());
  }
}

} // namespace cli::commands::impl
