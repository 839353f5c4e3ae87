#pragma once

#include <string_view>

// Values that belong to the deployment rather than to the code: where the service lives, what the banner
// links to and whom users should write to.
namespace cli::settings {

/// The version text shown in the banner and sent in the version header.
inline constexpr std::string_view kVersion = "v2.0.11";
/// The service endpoint used by default.
inline constexpr std::string_view kDefaultUrl = "https://api.parlento.example/cli";
/// The service endpoint selected by --test.
inline constexpr std::string_view kTestingUrl = "https://testing.parlento.example/api/connect/cli";
/// The host of the local development endpoint selected by --local PORT.
inline constexpr std::string_view kLoopbackHost = "localhost";
/// The path of the testing and local development endpoints.
inline constexpr std::string_view kDevelopmentPath = "/api/connect/cli";
/// The web application's base address, from which project links are built.
inline constexpr std::string_view kWebBaseUrl = "https://app.parlento.example";
/// The testing web application's base address.
inline constexpr std::string_view kTestingWebBaseUrl = "https://app.testing.parlento.example";
/// The content-delivery base address.
inline constexpr std::string_view kCdnBaseUrl = "https://cdn.parlento.example/";
/// The documentation link printed in the banner.
inline constexpr std::string_view kDocumentationUrl = "https://docs.parlento.example/cli";
/// The support address named in fallback error texts.
inline constexpr std::string_view kSupportAddress = "support@parlento.example";
/// The published address of the configuration schema.
inline constexpr std::string_view kSchemaUrl = "https://parlento.example/schema/parlento.json";

} // namespace cli::settings
