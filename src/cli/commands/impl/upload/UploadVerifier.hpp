#pragma once

#include "cli/models/DownloadResponse.hpp"
#include "cli/models/OutputFile.hpp"
#include "cli/platform/http/Http.hpp"

#include <string>
#include <vector>

namespace cli::commands::impl::upload {

/// The pre-upload verification: asks the service whether the batch's languages, types and features are
/// acceptable (GET /v2/verify) and fetches the project's description (GET /v2/project), both with the read key.
class UploadVerifier {
public:
  /// `url` is the service endpoint; a `project` that is not blank must equal the project's ID or slug.
  UploadVerifier(std::string url, std::string project, bool quiet);

  /// Verifies the batch and returns the project's description. Throws ConnectionException (a status other than
  /// 200, a verification reply other than "OK"), HttpException (an error envelope) or UploadException "The
  /// connection to the Parlento servers has failed." with any other failure as its cause (an invalid project
  /// description, a project mismatch).
  models::DownloadResponse verify(const std::string &readKey, const std::string &branch,
                                  const std::vector<models::OutputFile> &files) const;

  /// The headers of the verification request: the branch, the batch's languages, its types and the features of
  /// each type, each list joined with "^" in order of first appearance and sent only when not blank.
  static platform::http::Headers verificationHeaders(const std::string &branch,
                                                     const std::vector<models::OutputFile> &files);

private:
  models::DownloadResponse fetchAndCheck(const std::string &readKey, const std::string &branch,
                                         const std::vector<models::OutputFile> &files) const;

  std::string url_;
  std::string project_;
  bool quiet_;
};

} // namespace cli::commands::impl::upload
