#pragma once

#include "cli/config/validation/VArray.hpp"
#include "cli/config/validation/VObject.hpp"

#include <memory>

namespace cli::config::validation {

/// The models of the key file and of the configuration file: every key with its kind, whether it is required,
/// and the default, title, description and allowed-value list id that the schema shows. Built once per thread
/// on first use and never changed afterwards.
class ValidationModel {
public:
  /// The model of the calling thread.
  static const ValidationModel &instance();

  /// The key file's root: `writeKey` and `readKey`, both required strings.
  const std::shared_ptr<VObject> &keyValidation() const noexcept { return keyValidation_; }
  /// Holder of the transformation rule object.
  const std::shared_ptr<VArray> &transformationSubtypes() const noexcept { return transformationSubtypes_; }
  /// Holder of the upload file rule object.
  const std::shared_ptr<VArray> &uploadFilesSubtype() const noexcept { return uploadFilesSubtype_; }
  /// Holder of the download output rule object.
  const std::shared_ptr<VArray> &downloadFilesSubtype() const noexcept { return downloadFilesSubtype_; }
  /// Holder of the conversion action object.
  const std::shared_ptr<VArray> &conversionActionsSubtype() const noexcept { return conversionActionsSubtype_; }
  /// The configuration file's root.
  const std::shared_ptr<VObject> &configValidation() const noexcept { return configValidation_; }

  /// The address of a documentation page: the web site followed by `path`.
  static std::string documentationLink(std::string_view path);

private:
  ValidationModel();

  std::shared_ptr<VObject> keyValidation_;
  std::shared_ptr<VArray> transformationSubtypes_;
  std::shared_ptr<VArray> uploadFilesSubtype_;
  std::shared_ptr<VArray> downloadFilesSubtype_;
  std::shared_ptr<VArray> conversionActionsSubtype_;
  std::shared_ptr<VObject> configValidation_;
};

} // namespace cli::config::validation
