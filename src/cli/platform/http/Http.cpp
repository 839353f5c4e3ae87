#include "cli/platform/http/Http.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/Settings.hpp"
#include "cli/exceptions/ParlentoException.hpp"
#include "cli/platform/Tools.hpp"
#include "cli/platform/Utf8.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <new>

namespace cli::platform::http {

// Values from configuration files, the command line and replies end up in headers; a line break or NUL in them
// would let them add headers or requests of their own, so they are refused outright.
void requireSendableHeader(std::string_view name, std::string_view value) {
  auto unsafe = [](std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos; };
  if (name.empty() || unsafe(name) || name.find(':') != std::string_view::npos) {
    throw RefusedHeaderException(LineText("The request header name '") + name +
                                 "' is not allowed; the request was not sent.");
  }
  if (unsafe(value)) {
    throw RefusedHeaderException(LineText("The value of the request header '") + name +
                                 "' holds a control character (CR, LF or NUL); the request was not sent.");
  }
}

namespace {

/// A request that could not be built, sent or completed; its message is the reason, without keys or addresses.
/// It leaves this file only as the `failure` of a response.
PARLENTO_DECLARE_EXCEPTION(HttpTransportException);

constexpr long kTimeoutMs = 180'000;
constexpr long kInactivitySeconds = 180;
constexpr std::int32_t kFailedStatus = 500;

struct EasyDeleter {
  void operator()(CURL *handle) const noexcept { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist *list) const noexcept { curl_slist_free_all(list); }
};
struct UrlDeleter {
  void operator()(CURLU *url) const noexcept { curl_url_cleanup(url); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

enum class Method { Get, Post, Put };
enum class BodyKind { None, Bytes, Json };

struct RequestBody {
  BodyKind kind = BodyKind::None;
  ByteView bytes;
};

/// The state one transfer shares with libcurl's callbacks.
struct Transfer {
  CURL *handle = nullptr;
  Bytes received;
  ByteView upload;
  std::size_t uploaded = 0;
  /// The most body bytes taken in, whatever the status; `seen` never exceeds it.
  std::uint64_t limit = 0;
  std::uint64_t seen = 0;
  bool sized = false;
  bool tooLarge = false;
  /// Looks at each piece of a status-200 body; `refused` once it said no, `checkFailure` if it threw.
  const BodyCheck *check = nullptr;
  bool refused = false;
  std::exception_ptr checkFailure;
};

/// What exchange() brings back: the status, the body of a status-200 reply, and whether that body was cut off
/// at the limit (then it is empty).
struct Outcome {
  std::int32_t status = 0;
  Bytes body;
  bool tooLarge = false;
  bool refused = false;
};

void initialiseLibrary() {
  static const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) {
    throw HttpTransportException(LineText("The HTTP library could not be initialised: ") + curl_easy_strerror(code));
  }
}

// Only exact upper-case names select a method with a body; everything else is a plain GET.
Method methodFromName(std::string_view name) {
  if (name == "POST") {
    return Method::Post;
  }
  if (name == "PUT") {
    return Method::Put;
  }
  return Method::Get;
}

bool isBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos; }

bool equalsIgnoreCase(std::string_view left, std::string_view right) {
  return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
         });
}

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The one percent-encoder of the program: every byte of `text` for which `keep` is false becomes "%XX".
template <class Keep> std::string percentEncode(std::string_view text, Keep keep) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  encoded.reserve(text.size());
  for (unsigned char c : text) {
    if (keep(c)) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 0x0F]);
    }
  }
  return encoded;
}

// Callers encode the values they put into a URL; this is the backstop for whatever reaches the address
// unencoded. A byte that may never stand literally in a URL (a blank, a byte beyond ASCII, one of "\"<>\\^`{|}")
// is percent-encoded after the authority, so such a value still reaches the service instead of failing the
// request; "%", the separators and control characters stay as given (libcurl refuses the latter). No request of
// ours has a fragment, so a "#" is a value's own character: left bare it would silently cut off the rest of the
// query.
std::string escapeForUrl(std::string_view url) {
  static constexpr std::string_view kUnsafe = "\"<>\\^`{|}#";
  auto schemeEnd = url.find("://");
  std::size_t pathStart = url.find_first_of("/?#", schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3);
  if (pathStart == std::string_view::npos) {
    return std::string(url);
  }
  return std::string(url.substr(0, pathStart)) + percentEncode(url.substr(pathStart), [](unsigned char c) {
           return c != ' ' && c < 0x7F && kUnsafe.find(static_cast<char>(c)) == std::string_view::npos;
         });
}

// The flags with which libcurl itself reads a URL given as text: a missing scheme is guessed, and a scheme it
// cannot fetch from still parses (the protocol list refuses it later, as "Unsupported protocol").
constexpr unsigned int kAddressFlags = CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME;

// The one reading of an address: what the request goes to and what is shown of it. Null, with `refusal` set,
// when libcurl refuses the address.
UrlHandle parseAddress(std::string_view url, CURLUcode &refusal) {
  UrlHandle parsed(curl_url());
  if (!parsed) {
    throw std::bad_alloc();
  }
  const std::string address = escapeForUrl(url);
  refusal = curl_url_set(parsed.get(), CURLUPART_URL, address.c_str(), kAddressFlags);
  if (refusal == CURLUE_OUT_OF_MEMORY) {
    throw std::bad_alloc();
  }
  if (refusal != CURLUE_OK) {
    parsed.reset();
  }
  return parsed;
}

std::optional<std::string> partOf(CURLU *url, CURLUPart which) {
  char *text = nullptr;
  const CURLUcode code = curl_url_get(url, which, &text, 0);
  if (code == CURLUE_OUT_OF_MEMORY) {
    throw std::bad_alloc();
  }
  if (code != CURLUE_OK || text == nullptr) {
    return std::nullopt;
  }
  std::string copy(text);
  curl_free(text);
  return copy;
}

void dropCredentials(CURLU *url) {
  for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    curl_url_set(url, part, nullptr, 0);
  }
}

bool isSchemeName(std::string_view text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text.front())) &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
         });
}

// For an address libcurl refuses, no reading says where its user name and password end ("http://u:pa/ss@h"
// holds a "/" in the password): everything after the scheme and its slashes up to the last "@" goes.
std::string withoutUserInfoText(std::string_view url) {
  const std::size_t at = url.rfind('@');
  if (at == std::string_view::npos) {
    return std::string(url);
  }
  const auto isSlash = [](char c) { return c == '/' || c == '\\'; };
  std::size_t start = 0;
  const std::size_t colon = url.find(':');
  if (colon != std::string_view::npos && colon + 1 < url.size() && isSlash(url[colon + 1]) &&
      isSchemeName(url.substr(0, colon))) {
    start = colon + 1;
  }
  while (start < at && isSlash(url[start])) {
    ++start;
  }
  return std::string(url.substr(0, start)) + std::string(url.substr(at + 1));
}

void check(CURLcode code, std::string_view what) {
  if (code != CURLE_OK) {
    throw HttpTransportException(LineText("Cannot set up the request (") + what + "): " + curl_easy_strerror(code));
  }
}

// Callers check the values they take in before their first request; this is the last guard.
void appendHeader(HeaderList &list, std::string_view name, std::string_view value) {
  requireSendableHeader(name, value);
  // libcurl reads "Name:" as "remove this header"; "Name;" is its way to send a header with an empty value.
  std::string line(name);
  line += value.empty() ? ";" : ": ";
  line += value;
  curl_slist *grown = curl_slist_append(list.get(), line.c_str());
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  list.release();
  list.reset(grown);
}

void appendInternalHeader(HeaderList &list, const char *line) {
  curl_slist *grown = curl_slist_append(list.get(), line);
  if (grown == nullptr) {
    throw std::bad_alloc();
  }
  list.release();
  list.reset(grown);
}

std::size_t onReceive(char *data, std::size_t size, std::size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer->handle, CURLINFO_RESPONSE_CODE, &status);
  // A reply without a declared length (chunked, or ended by closing) can only be judged by what arrives; a short
  // count makes libcurl end the transfer at once.
  if (length > transfer->limit - transfer->seen) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->seen += length;
  // Bodies of other statuses are never looked at, so they are not kept either.
  if (status != 200) {
    return length;
  }
  if (transfer->check != nullptr && *transfer->check) {
    // Nothing may leave a callback of libcurl's by an exception; it is handed back once the transfer has ended.
    try {
      if (!(*transfer->check)(ByteView(reinterpret_cast<const std::uint8_t *>(data), length))) {
        transfer->refused = true;
        return 0;
      }
    } catch (...) {
      transfer->checkFailure = std::current_exception();
      return 0;
    }
  }
  if (!transfer->sized) {
    // One allocation of the declared size instead of regrowing the buffer as the body arrives.
    transfer->sized = true;
    curl_off_t declared = -1;
    if (curl_easy_getinfo(transfer->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
        declared > 0 && static_cast<std::uint64_t>(declared) <= transfer->limit) {
      transfer->received.reserve(static_cast<std::size_t>(declared));
    }
  }
  transfer->received.insert(transfer->received.end(), reinterpret_cast<const std::uint8_t *>(data),
                            reinterpret_cast<const std::uint8_t *>(data) + length);
  return length;
}

std::size_t onSend(char *buffer, std::size_t size, std::size_t count, void *user) {
  auto *transfer = static_cast<Transfer *>(user);
  const std::size_t room = size * count;
  const std::size_t left = transfer->upload.size() - transfer->uploaded;
  const std::size_t length = std::min(room, left);
  if (length > 0) {
    std::memcpy(buffer, transfer->upload.data() + transfer->uploaded, length);
    transfer->uploaded += length;
  }
  return length;
}

void configureProxy(CURL *handle) {
  const std::string &proxy = GLOBAL_PROXY;
  if (isBlank(proxy)) {
    // An empty proxy also keeps libcurl from taking one from http_proxy and the like.
    check(curl_easy_setopt(handle, CURLOPT_PROXY, ""), "proxy");
    return;
  }
  UrlHandle parsed(curl_url());
  if (!parsed) {
    throw std::bad_alloc();
  }
  char *scheme = nullptr;
  // Schemes that libcurl cannot fetch from (socks5 and the like) must still parse, so that they are refused as
  // proxies of the wrong kind rather than as malformed text.
  if (curl_url_set(parsed.get(), CURLUPART_URL, proxy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    throw HttpTransportException("The proxy is not a valid URL.");
  }
  const bool plainHttp = equalsIgnoreCase(scheme, "http");
  curl_free(scheme);
  if (!plainHttp) {
    throw HttpTransportException("Only plain HTTP proxies are supported.");
  }
  check(curl_easy_setopt(handle, CURLOPT_PROXY, proxy.c_str()), "proxy");
  check(curl_easy_setopt(handle, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP)), "proxy type");
  // Every request goes through the given proxy, whatever no_proxy says.
  check(curl_easy_setopt(handle, CURLOPT_NOPROXY, ""), "proxy exceptions");
}

// Certificate and host-name verification stay on (libcurl's default). Trust follows the OpenSSL conventions,
// so that a corporate CA can be added through the environment.
void configureTrust(CURL *handle) {
  if (auto file = platform::getenv("SSL_CERT_FILE"); file && !file->empty()) {
    check(curl_easy_setopt(handle, CURLOPT_CAINFO, file->c_str()), "CA file");
  }
  if (auto folder = platform::getenv("SSL_CERT_DIR"); folder && !folder->empty()) {
    check(curl_easy_setopt(handle, CURLOPT_CAPATH, folder->c_str()), "CA folder");
  }
}

/// Sends one request; the status and, for status 200, the body. Throws RefusedHeaderException for a header that
/// cannot be sent, HttpTransportException when the request cannot be built or completed.
Outcome exchange(const std::string &url, std::string_view methodName, const std::string &key, const Headers &headers,
                 const RequestBody &body, ReplyLimit limit, const BodyCheck *bodyCheck) {
  // A header that cannot be sent is refused before anything else, whatever else is wrong with the request.
  HeaderList list;
  appendHeader(list, "Authorization", "bearer " + key);
  appendHeader(list, "X-Parlento-CLI-Version", settings::kVersion);
  for (const auto &[name, value] : headers) {
    appendHeader(list, name, value);
  }
  initialiseLibrary();
  EasyHandle handle(curl_easy_init());
  if (!handle) {
    throw HttpTransportException("Cannot create the HTTP client.");
  }
  CURL *curl = handle.get();
  char errorText[CURL_ERROR_SIZE] = {};
  Transfer transfer;
  transfer.handle = curl;
  transfer.limit = static_cast<std::uint64_t>(limit);
  transfer.check = bodyCheck;

  check(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText), "error buffer");
  check(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L), "signals");
  check(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"), "protocols");
  check(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kTimeoutMs), "time-out");
  check(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kTimeoutMs), "connect time-out");
  // Less than one byte a second for the whole period counts as an idle socket.
  check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L), "inactivity limit");
  check(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kInactivitySeconds), "inactivity time-out");
  // A declared length beyond the limit ends the transfer before any of the body is read.
  check(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.limit)), "reply limit");
  configureProxy(curl);
  configureTrust(curl);
  // The request goes to the reading that withoutCredentials and originOf show, not to a second parse of the text.
  CURLUcode refusal = CURLUE_OK;
  const UrlHandle address = parseAddress(url, refusal);
  if (!address) {
    // libcurl reports every address it cannot read with this code when it parses the text itself.
    throw HttpTransportException(LineText(curl_easy_strerror(CURLE_URL_MALFORMAT)),
                                 std::make_exception_ptr(HttpTransportException(LineText(curl_url_strerror(refusal)))));
  }
  check(curl_easy_setopt(curl, CURLOPT_CURLU, address.get()), "URL");

  // Waiting for "100 Continue" only adds a round trip; the service reads the body either way.
  appendInternalHeader(list, "Expect:");

  const Method method = methodFromName(methodName);
  switch (method) {
  case Method::Get:
    check(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L), "method");
    break;
  case Method::Put:
    check(curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L), "method");
    check(curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(body.bytes.size())), "body length");
    transfer.upload = body.bytes;
    check(curl_easy_setopt(curl, CURLOPT_READFUNCTION, onSend), "body reader");
    check(curl_easy_setopt(curl, CURLOPT_READDATA, &transfer), "body reader");
    break;
  case Method::Post: {
    static const char kNothing[] = "";
    check(curl_easy_setopt(curl, CURLOPT_POST, 1L), "method");
    const bool chunked = body.kind == BodyKind::Bytes && GLOBAL_OPTION_DISABLE_CONTENT_LENGTH;
    if (body.kind == BodyKind::Json) {
      appendInternalHeader(list, "Content-Type: application/json");
    } else {
      appendInternalHeader(list, "Content-Type: application/octet-stream");
    }
    if (chunked) {
      appendInternalHeader(list, "Transfer-Encoding: chunked");
      transfer.upload = body.bytes;
      check(curl_easy_setopt(curl, CURLOPT_READFUNCTION, onSend), "body reader");
      check(curl_easy_setopt(curl, CURLOPT_READDATA, &transfer), "body reader");
    } else {
      const char *data = body.bytes.empty() ? kNothing : reinterpret_cast<const char *>(body.bytes.data());
      check(curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.bytes.size())),
            "body length");
      check(curl_easy_setopt(curl, CURLOPT_POSTFIELDS, data), "body");
    }
    break;
  }
  }
  check(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list.get()), "headers");
  check(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onReceive), "reply reader");
  check(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer), "reply reader");

  const CURLcode result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (result == CURLE_FILESIZE_EXCEEDED || (result == CURLE_WRITE_ERROR && transfer.tooLarge)) {
    // The status line has arrived; only the body was refused. Other statuses never show their body anyway.
    return {static_cast<std::int32_t>(status), {}, status == 200};
  }
  if (transfer.checkFailure) {
    std::rethrow_exception(transfer.checkFailure);
  }
  if (result == CURLE_WRITE_ERROR && transfer.refused) {
    // The reply arrived and was looked at; its content is refused, not the connection.
    return {static_cast<std::int32_t>(status), {}, false, true};
  }
  if (result != CURLE_OK) {
    // The reason is libcurl's fixed text for the code; its error buffer adds details (hosts, ports, the
    // certificate's complaint) that only the trace of --allow-exceptions shows.
    std::exception_ptr detail =
        errorText[0] != '\0' ? std::make_exception_ptr(HttpTransportException(LineText(std::string_view(errorText))))
                             : nullptr;
    throw HttpTransportException(LineText(curl_easy_strerror(result)), detail);
  }
  if (status != 200) {
    transfer.received.clear();
  }
  return {static_cast<std::int32_t>(status), std::move(transfer.received), false, false};
}

// The failure a response carries: the transport's reason as its message, which callers show, and as its cause
// the address (as it was read, without credentials) with libcurl's details, which only the trace of
// --allow-exceptions shows.
std::exception_ptr describedFailure(const std::string &url, const std::exception_ptr &failure) {
  std::optional<LineText> reason;
  std::optional<LineText> detail;
  try {
    std::rethrow_exception(failure);
  } catch (const exceptions::ParlentoException &e) {
    reason = e.message();
    detail = exceptions::messageOf(e.cause());
  } catch (const std::exception &e) {
    reason = LineText(std::string_view(e.what()));
  }
  LineText request = LineText("The request to ") + Http::withoutCredentials(url) + " failed";
  if (detail) {
    request += ": ";
    request += *detail;
  } else {
    request += ".";
  }
  return std::make_exception_ptr(
      HttpTransportException(std::move(reason), std::make_exception_ptr(HttpTransportException(std::move(request)))));
}

template <class Body, class Converter>
Response<Body> connect(const std::string &url, std::string_view methodName, const std::string &key,
                       const Headers &headers, const RequestBody &body, ReplyLimit limit, Converter convert,
                       const BodyCheck *check = nullptr) {
  try {
    Outcome outcome = exchange(url, methodName, key, headers, body, limit, check);
    if (outcome.status != 200) {
      return {std::nullopt, outcome.status};
    }
    return {convert(std::move(outcome.body)), outcome.status, outcome.tooLarge, nullptr, outcome.refused};
  } catch (const RefusedHeaderException &) {
    throw;
  } catch (const std::bad_alloc &) {
    throw;
  } catch (const std::exception &) {
    return {std::nullopt, kFailedStatus, false, describedFailure(url, std::current_exception())};
  }
}

TextResponse asText(const std::string &url, std::string_view method, const std::string &key, const Headers &headers,
                    const RequestBody &body, ReplyLimit limit) {
  return connect<std::string>(url, method, key, headers, body, limit,
                              [](Bytes received) { return Http::decodeText(received); });
}

BytesResponse asBytes(const std::string &url, std::string_view method, const std::string &key, const Headers &headers,
                      const RequestBody &body, ReplyLimit limit, const BodyCheck &check) {
  return connect<Bytes>(
      url, method, key, headers, body, limit, [](Bytes received) { return received; }, &check);
}

} // namespace

TextResponse Http::postFile(const std::string &url, const std::string &key, ByteView bytes, const Headers &headers,
                            ReplyLimit limit) const {
  return asText(url, "POST", key, headers, {BodyKind::Bytes, bytes}, limit);
}

BytesResponse Http::downloadFile(const std::string &url, const std::string &key, ByteView bytes, const Headers &headers,
                                 ReplyLimit limit, const BodyCheck &check) const {
  return asBytes(url, "POST", key, headers, {BodyKind::Bytes, bytes}, limit, check);
}

TextResponse Http::postJson(const std::string &url, const std::string &key, std::string_view json,
                            const Headers &headers, ReplyLimit limit) const {
  return asText(url, "POST", key, headers, {BodyKind::Json, platform::asBytes(json)}, limit);
}

TextResponse Http::getText(const std::string &url, const std::string &key, const Headers &headers,
                           ReplyLimit limit) const {
  return asText(url, "GET", key, headers, {}, limit);
}

TextResponse Http::putText(const std::string &url, const std::string &key, const Headers &headers,
                           ReplyLimit limit) const {
  return asText(url, "PUT", key, headers, {}, limit);
}

BytesResponse Http::getFile(const std::string &url, const std::string &key, const Headers &headers, ReplyLimit limit,
                            const BodyCheck &check) const {
  return asBytes(url, "GET", key, headers, {}, limit, check);
}

std::string Http::decodeText(ByteView bytes) { return decodeUtf8UpToNul(bytes); }

std::string Http::withoutCredentials(std::string_view url) {
  CURLUcode refusal = CURLUE_OK;
  const UrlHandle parsed = parseAddress(url, refusal);
  if (!parsed) {
    return withoutUserInfoText(url);
  }
  dropCredentials(parsed.get());
  return partOf(parsed.get(), CURLUPART_URL).value_or(withoutUserInfoText(url));
}

std::optional<Origin> Http::originOf(std::string_view url) {
  CURLUcode refusal = CURLUE_OK;
  const UrlHandle parsed = parseAddress(url, refusal);
  if (!parsed) {
    return std::nullopt;
  }
  // libcurl renders the authority itself (an IPv6 host in brackets, its zone, a given port), so it is taken from
  // the rendering of an address that holds nothing else.
  dropCredentials(parsed.get());
  for (CURLUPart part : {CURLUPART_QUERY, CURLUPART_FRAGMENT}) {
    curl_url_set(parsed.get(), part, nullptr, 0);
  }
  curl_url_set(parsed.get(), CURLUPART_PATH, "/", 0);
  const std::optional<std::string> scheme = partOf(parsed.get(), CURLUPART_SCHEME);
  const std::optional<std::string> rendered = partOf(parsed.get(), CURLUPART_URL);
  if (!scheme || !rendered || !rendered->starts_with(*scheme + "://")) {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(*rendered).substr(scheme->size() + 3);
  return Origin{*scheme, std::string(rest.substr(0, rest.find('/')))};
}

// "," and ":" stay: the service splits list values such as "phrases=1,2" and "type=all:latest" on them.
std::string Http::encodeQueryValue(std::string_view value) {
  return percentEncode(value, [](unsigned char c) { return isUnreserved(c) || c == ',' || c == ':'; });
}

std::string Http::encodePathSegment(std::string_view segment) { return encodeQueryValue(segment); }

} // namespace cli::platform::http
