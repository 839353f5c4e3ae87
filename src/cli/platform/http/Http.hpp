#pragma once

#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/Bytes.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cli::platform::http {

/// Extra request headers, sent in this order after the authorisation and version headers.
using Headers = std::vector<std::pair<std::string, std::string>>;

/// The most reply body that an operation takes in. A reply that declares a longer body, or delivers more bytes, is
/// ended at once instead of being held in memory.
enum class ReplyLimit : std::uint64_t {
  /// JSON listings, envelopes and other messages of the service.
  Document = std::uint64_t{64} << 20,
  /// Compressed bundles and data files that are stored as received.
  Bundle = std::uint64_t{2} << 30,
};

/// A reply: the converted body, present only for status 200, and the status code. A request that got no reply
/// (it could not be built, sent or completed) comes back as no body with status 500 and `failure` holding why:
/// a failure whose message is the transport's reason and whose cause names the address (without credentials)
/// with libcurl's details, both free of keys and credentials. A status-200 reply ended at
/// its limit comes back with an empty body and `tooLarge` set: its content was never read. A status-200 reply
/// whose body the caller's BodyCheck refused comes back with an empty body and `refused` set: the reply arrived,
/// only its content cannot be what the caller asked for.
template <class Body> struct Response {
  std::optional<Body> body;
  std::int32_t status = 0;
  bool tooLarge = false;
  std::exception_ptr failure = nullptr;
  bool refused = false;

  friend bool operator==(const Response &, const Response &) = default;
};

using TextResponse = Response<std::string>;
using BytesResponse = Response<Bytes>;

/// A request header that no request may carry: a name or value holding CR, LF or NUL, or a name holding ":" or
/// empty. It is a local fault (callers check the values they take in before the first request), so nothing was
/// sent and the run ends with it (exit 90); it is never a failed connection.
PARLENTO_DECLARE_EXCEPTION(RefusedHeaderException);

/// Returns when a request may carry the header `name` with `value`; throws RefusedHeaderException otherwise. For a
/// value that arrives in one reply and is sent in a later request, so that it is refused before the run acts on
/// that reply.
void requireSendableHeader(std::string_view name, std::string_view value);

/// Looks at the body of a status-200 byte reply while it arrives, piece by piece in order; returning false ends
/// the transfer at once, so that a reply that cannot be used is not received whole.
using BodyCheck = std::function<bool(ByteView piece)>;

/// The scheme ("https") and the authority without user name and password ("host:port") of an address.
struct Origin {
  std::string scheme;
  std::string authority;

  friend bool operator==(const Origin &, const Origin &) = default;
};

/// The HTTP transport to the service. Every operation sends one request over a connection of its own, blocks
/// until the whole reply has arrived and never throws for a failed transfer or a status other than 200: both
/// are values of the returned response. Each request carries `Authorization: bearer <key>` and
/// `X-Parlento-CLI-Version` before the extra headers. A header that no request may carry makes the operation
/// throw RefusedHeaderException before anything is sent. Callers encode the values they put into a URL
/// (encodeQueryValue, encodePathSegment); whatever else may not stand literally in a URL (blanks, bytes beyond
/// ASCII, "\"<>\\^`{|}#") is sent percent-encoded. The address is read once, by libcurl's URL parser with the
/// rules libcurl applies to any URL it is given (a missing scheme is guessed); withoutCredentials and originOf
/// show what that reading gives. Text replies are limited to ReplyLimit::Document and byte replies to
/// ReplyLimit::Bundle unless the caller says otherwise.
class Http {
public:
  /// POSTs `bytes` as application/octet-stream; the reply as text.
  TextResponse postFile(const std::string &url, const std::string &key, ByteView bytes, const Headers &headers = {},
                        ReplyLimit limit = ReplyLimit::Document) const;
  /// POSTs `bytes` as application/octet-stream; the reply as bytes, its body looked at by `check` if given.
  BytesResponse downloadFile(const std::string &url, const std::string &key, ByteView bytes,
                             const Headers &headers = {}, ReplyLimit limit = ReplyLimit::Bundle,
                             const BodyCheck &check = {}) const;
  /// POSTs `json` (UTF-8) as application/json, always with its length; the reply as text.
  TextResponse postJson(const std::string &url, const std::string &key, std::string_view json,
                        const Headers &headers = {}, ReplyLimit limit = ReplyLimit::Document) const;
  /// GETs `url`; the reply as text.
  TextResponse getText(const std::string &url, const std::string &key, const Headers &headers = {},
                       ReplyLimit limit = ReplyLimit::Document) const;
  /// PUTs to `url` without a body; the reply as text.
  TextResponse putText(const std::string &url, const std::string &key, const Headers &headers = {},
                       ReplyLimit limit = ReplyLimit::Document) const;
  /// GETs `url`; the reply as bytes, its body looked at by `check` if given.
  BytesResponse getFile(const std::string &url, const std::string &key, const Headers &headers = {},
                        ReplyLimit limit = ReplyLimit::Bundle, const BodyCheck &check = {}) const;

  /// The text of a reply body: the bytes before the first zero byte, as UTF-8 with U+FFFD for each malformed
  /// sequence.
  static std::string decodeText(ByteView bytes);

  /// `value` percent-encoded for use in a URL's query: every byte but A-Z, a-z, 0-9, "-", ".", "_", "~" and the
  /// list separators "," and ":", which the service reads literally.
  static std::string encodeQueryValue(std::string_view value);
  /// `url` as the transport reads it, without user name, password and login options, so that it can be shown or
  /// written: libcurl's own rendering of its reading ("http:/u:p@host/cli" gives "http://host/cli"). An address
  /// that libcurl refuses has no reading to trust: everything after its scheme's slashes up to its last "@"
  /// goes, so whatever may be a user name or password never shows; without "@" it stays as it is.
  static std::string withoutCredentials(std::string_view url);
  /// The scheme and the authority (host and a port that is given, without user name and password) of `url` as
  /// the transport reads it; none when libcurl refuses the address.
  static std::optional<Origin> originOf(std::string_view url);

  /// `segment` percent-encoded as one segment of a URL's path, under the rule of encodeQueryValue ("/" and "?"
  /// are encoded too).
  static std::string encodePathSegment(std::string_view segment);
};

} // namespace cli::platform::http
