#include "cli/platform/http/Http.hpp"

#include "cli/GlobalOptions.hpp"
#include "cli/exceptions/ParlentoException.hpp"
#include "support/LoopbackHttpServer.hpp"
#include "support/MessageText.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace cli::platform::http {
namespace http_test {

using testing_support::LoopbackHttpServer;

class HttpTest : public ::testing::Test {
protected:
  void SetUp() override { resetGlobalOptions(); }
  void TearDown() override { resetGlobalOptions(); }

  LoopbackHttpServer server;
  Http http;
};

std::vector<std::string> headerNames(const LoopbackHttpServer::Request &request) {
  std::vector<std::string> names;
  for (const auto &[name, value] : request.headers) {
    names.push_back(name);
  }
  return names;
}

// The transport's reason for a request that got no reply, or "<a reply>" when the response is not of that form.
template <class Body> std::string reasonWithoutReply(const Response<Body> &response) {
  if (response.body || response.status != 500 || response.tooLarge || !response.failure) {
    return "<a reply>";
  }
  return testing_support::causeText(response.failure).value_or("<no reason>");
}

// A port on which nothing listens: bound once, then closed.
int closedPort() {
  auto probe = std::make_unique<LoopbackHttpServer>();
  int port = probe->port();
  probe.reset();
  return port;
}

TEST_F(HttpTest, sendsAuthorisationVersionAndExtraHeadersInOrder) {
  http.getText(server.url("/cli/v2/project"), "RK", {{"X-Parlento-Branch", "dev"}, {"X-Parlento-Tag", "v1"}});

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto &request = requests.front();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/cli/v2/project");
  EXPECT_EQ(request.header("Authorization"), "bearer RK");
  EXPECT_EQ(request.header("X-Parlento-CLI-Version"), "v2.0.11");
  std::vector<std::string> ours;
  for (const auto &name : headerNames(request)) {
    if (name == "Authorization" || name.starts_with("X-Parlento-")) {
      ours.push_back(name);
    }
  }
  EXPECT_EQ(ours, (std::vector<std::string>{"Authorization", "X-Parlento-CLI-Version", "X-Parlento-Branch",
                                            "X-Parlento-Tag"}));
}

TEST_F(HttpTest, anEmptyKeyStillSendsTheSchemeWord) {
  http.getText(server.url("/x"), "");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().header("Authorization"), "bearer ");
}

TEST_F(HttpTest, anEmptyHeaderValueIsSentAsSuch) {
  http.getText(server.url("/x"), "k", {{"X-Parlento-Empty", ""}});
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().header("X-Parlento-Empty"), "");
}

struct OperationRow {
  const char *name;
  std::function<void(const Http &, const std::string &)> call;
  const char *method;
  const char *framing;
  std::optional<std::string> contentType;
  std::string body;
};

TEST_F(HttpTest, eachOperationUsesItsMethodAndBody) {
  const Bytes payload = {0x00, 0x01, 0xFF, 'a'};
  const OperationRow rows[] = {
      {"postFile", [&](const Http &h, const std::string &url) { h.postFile(url, "k", payload); }, "POST",
       "content-length", "application/octet-stream",
       std::string("\x00\x01\xFF"
                   "a",
                   4)},
      {"downloadFile", [&](const Http &h, const std::string &url) { h.downloadFile(url, "k", payload); }, "POST",
       "content-length", "application/octet-stream",
       std::string("\x00\x01\xFF"
                   "a",
                   4)},
      {"postJson", [](const Http &h, const std::string &url) { h.postJson(url, "k", R"({"a":"é"})"); }, "POST",
       "content-length", "application/json", R"({"a":"é"})"},
      {"getText", [](const Http &h, const std::string &url) { h.getText(url, "k"); }, "GET", "none", std::nullopt, ""},
      {"putText", [](const Http &h, const std::string &url) { h.putText(url, "k"); }, "PUT", "content-length",
       std::nullopt, ""},
      {"getFile", [](const Http &h, const std::string &url) { h.getFile(url, "k"); }, "GET", "none", std::nullopt, ""},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.name);
    LoopbackHttpServer target;
    row.call(http, target.url("/op"));
    auto requests = target.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, row.method);
    EXPECT_EQ(requests[0].framing, row.framing);
    EXPECT_EQ(requests[0].header("Content-Type"), row.contentType);
    EXPECT_EQ(requests[0].body, row.body);
  }
}

TEST_F(HttpTest, byteBodiesAreChunkedWhileContentLengthIsDisabled) {
  GLOBAL_OPTION_DISABLE_CONTENT_LENGTH = true;
  const Bytes payload(100'000, 0x5A);
  http.postFile(server.url("/file"), "k", payload);
  http.downloadFile(server.url("/download"), "k", payload);
  http.postJson(server.url("/json"), "k", "{}");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  for (int index : {0, 1}) {
    SCOPED_TRACE(requests[index].target);
    EXPECT_EQ(requests[index].framing, "chunked");
    EXPECT_FALSE(requests[index].header("Content-Length"));
    EXPECT_EQ(requests[index].body, std::string(100'000, 'Z'));
  }
  EXPECT_EQ(requests[2].framing, "content-length");
  EXPECT_EQ(requests[2].header("Content-Length"), "2");
}

TEST_F(HttpTest, convertsOnlyTheBodyOfStatus200) {
  struct Row {
    int status;
    std::string body;
    std::optional<std::string> text;
    std::optional<Bytes> bytes;
  };
  const Row rows[] = {
      {200, "plain", "plain", Bytes{'p', 'l', 'a', 'i', 'n'}},
      {200, "", "", Bytes{}},
      {200, std::string("ab\0cd", 5), "ab", Bytes{'a', 'b', 0, 'c', 'd'}},
      {200,
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b",
       Bytes{'a', 0xFF, 'b'}},
      {201, "$@:||ok_||created", std::nullopt, std::nullopt},
      {204, "", std::nullopt, std::nullopt},
      {404, "not here", std::nullopt, std::nullopt},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(std::to_string(row.status) + " " + row.body);
    server.queue({row.status, row.body});
    server.queue({row.status, row.body});
    TextResponse text = http.getText(server.url("/t"), "k");
    BytesResponse bytes = http.getFile(server.url("/b"), "k");
    EXPECT_EQ(text, (TextResponse{row.text, row.status}));
    EXPECT_EQ(bytes, (BytesResponse{row.bytes, row.status}));
  }
}

TEST_F(HttpTest, theReceiveBufferIsSizedOnceFromTheDeclaredLength) {
  // Large enough to arrive in several pieces, each of which would otherwise regrow the buffer.
  const std::string body(100'000, 'x');
  server.queue({200, body});
  BytesResponse reply = http.getFile(server.url("/b"), "k");
  ASSERT_TRUE(reply.body);
  EXPECT_EQ(reply.body->size(), body.size());
  EXPECT_EQ(reply.body->capacity(), body.size());
  EXPECT_FALSE(reply.tooLarge);
}

TEST_F(HttpTest, aRequestWithoutReplyIsStatus500WithoutBodyAndCarriesTheReason) {
  const std::string url = "http://user:secret@127.0.0.1:" + std::to_string(closedPort()) + "/cli";
  EXPECT_EQ(reasonWithoutReply(http.getText(url, "k")), "Couldn't connect to server");
  EXPECT_EQ(reasonWithoutReply(http.getFile(url, "k")), "Couldn't connect to server");
  EXPECT_EQ(reasonWithoutReply(http.getText("not a url at all", "k")), "URL using bad/illegal format or missing URL");
  EXPECT_EQ(reasonWithoutReply(http.getText("ftp://127.0.0.1/file", "k")), "Unsupported protocol");
  // A reply of any status is a reply, whatever it says.
  server.queue({500, "failed"});
  EXPECT_EQ(http.getText(server.url("/x"), "k"), (TextResponse{std::nullopt, 500}));
}

// A body check sees a status-200 byte reply as it arrives; saying no ends the transfer there, and the reply is
// marked as refused by the check: neither cut at the limit nor a request without reply.
TEST_F(HttpTest, aBodyCheckThatSaysNoEndsTheTransferAndMarksTheReply) {
  // Large enough to arrive in many pieces.
  std::string body(4 << 20, '\0');
  for (std::size_t at = 0; at < body.size(); ++at) {
    body[at] = static_cast<char>(at * 7);
  }
  const std::function<BytesResponse(const BodyCheck &)> operations[] = {
      [&](const BodyCheck &check) { return http.getFile(server.url("/b"), "k", {}, ReplyLimit::Bundle, check); },
      [&](const BodyCheck &check) {
        return http.downloadFile(server.url("/b"), "k", Bytes{1}, {}, ReplyLimit::Bundle, check);
      },
  };
  for (const auto &operation : operations) {
    // Refused at the first piece.
    server.queue({200, body});
    std::size_t seen = 0;
    int calls = 0;
    const BytesResponse refused = operation([&](ByteView piece) {
      seen += piece.size();
      ++calls;
      return false;
    });
    EXPECT_EQ(refused, (BytesResponse{Bytes{}, 200, false, nullptr, true}));
    EXPECT_EQ(calls, 1);
    EXPECT_LT(seen, body.size());

    // Every piece accepted: the whole body, as the check saw it.
    server.queue({200, body});
    std::string pieces;
    const BytesResponse accepted = operation([&](ByteView piece) {
      pieces.append(reinterpret_cast<const char *>(piece.data()), piece.size());
      return true;
    });
    EXPECT_EQ(accepted, (BytesResponse{Bytes(body.begin(), body.end()), 200}));
    EXPECT_EQ(pieces, body);

    // The body of another status is never looked at.
    server.queue({404, body});
    calls = 0;
    EXPECT_EQ(operation([&](ByteView) {
                ++calls;
                return false;
              }),
              (BytesResponse{std::nullopt, 404}));
    EXPECT_EQ(calls, 0);
  }
}

// A header that cannot be sent is a local fault: it is thrown, never reported as a request without reply.
TEST_F(HttpTest, headersWithLineBreaksOrNulAreRefusedBeforeAnythingIsSent) {
  const std::string notSent = "; the request was not sent.";
  const std::string controlCharacter = "' holds a control character (CR, LF or NUL)" + notSent;
  const std::pair<Headers, std::string> refused[] = {
      {{{"X-Parlento-Branch", "dev\r\nX-Injected: yes"}},
       "The value of the request header 'X-Parlento-Branch" + controlCharacter},
      {{{"X-Parlento-Branch", "dev\nX-Injected: yes"}},
       "The value of the request header 'X-Parlento-Branch" + controlCharacter},
      {{{"X-Parlento-Conv-Type", std::string("dev\0x", 5)}},
       "The value of the request header 'X-Parlento-Conv-Type" + controlCharacter},
      {{{"X-Parlento-Branch\r\nX-Injected", "yes"}},
       // The refused name stays on the message's line.
       "The request header name 'X-Parlento-Branch\r\\u000aX-Injected' is not allowed" + notSent},
      {{{"X-Name:With-Colon", "dev"}}, "The request header name 'X-Name:With-Colon' is not allowed" + notSent},
      {{{"", "dev"}}, "The request header name '' is not allowed" + notSent},
      {{{"X-Parlento-Tag", "v1"}, {"X-Parlento-Add-Languages", "de\r"}},
       "The value of the request header 'X-Parlento-Add-Languages" + controlCharacter},
  };
  const std::function<void(const Headers &)> operations[] = {
      [&](const Headers &headers) { http.postFile(server.url("/x"), "k", Bytes{1}, headers); },
      [&](const Headers &headers) { http.downloadFile(server.url("/x"), "k", Bytes{1}, headers); },
      [&](const Headers &headers) { http.postJson(server.url("/x"), "k", "{}", headers); },
      [&](const Headers &headers) { http.getText(server.url("/x"), "k", headers); },
      [&](const Headers &headers) { http.putText(server.url("/x"), "k", headers); },
      [&](const Headers &headers) { http.getFile(server.url("/x"), "k", headers); },
      // The header is refused before the address is even read.
      [&](const Headers &headers) { http.getText("not a url", "k", headers); },
  };
  for (const auto &[headers, message] : refused) {
    SCOPED_TRACE(message);
    for (const auto &operation : operations) {
      try {
        operation(headers);
        ADD_FAILURE() << "not refused";
      } catch (const RefusedHeaderException &e) {
        EXPECT_EQ(testing_support::messageText(e.message()), message);
      }
    }
  }
  try {
    http.getText(server.url("/x"), "key\r\nX-Injected: yes");
    ADD_FAILURE() << "not refused";
  } catch (const RefusedHeaderException &e) {
    EXPECT_EQ(testing_support::messageText(e.message()),
              "The value of the request header 'Authorization" + controlCharacter);
  }
  EXPECT_EQ(http.getText(server.url("/x\r\nX-Injected: yes"), "k").status, 500);
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpTest, bytesThatCannotStandInAUrlArePercentEncoded) {
  const std::pair<std::string, std::string> rows[] = {
      {"/v2/conversions/a b?phrases=x y&engine=\xC3\xA9", "/v2/conversions/a%20b?phrases=x%20y&engine=%C3%A9"},
      {"/x?a={\"b\"}|<c>^`\\", "/x?a=%7B%22b%22%7D%7C%3Cc%3E%5E%60%5C"},
      {"/v2?waitForImport=true&features=%7Cresult%7C", "/v2?waitForImport=true&features=%7Cresult%7C"},
      {"/v2/batch?phrases=1, 2 & #3&hidden=true", "/v2/batch?phrases=1,%202%20&%20%233&hidden=true"},
      {"/plain/path?a=1&b=-._~:@!$'()*+,;=/?", "/plain/path?a=1&b=-._~:@!$'()*+,;=/?"},
  };
  for (const auto &[path, target] : rows) {
    SCOPED_TRACE(path);
    LoopbackHttpServer service;
    EXPECT_EQ(http.getText(service.url(path), "k").status, 200);
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests().front().target, target);
  }
}

TEST_F(HttpTest, onlyPlainHttpProxiesAreAccepted) {
  const std::pair<const char *, const char *> rows[] = {
      {"socks5://127.0.0.1:1080", "Only plain HTTP proxies are supported."},
      {"https://127.0.0.1:3128", "Only plain HTTP proxies are supported."},
      {"no scheme at all", "The proxy is not a valid URL."},
  };
  for (const auto &[proxy, reason] : rows) {
    SCOPED_TRACE(proxy);
    GLOBAL_PROXY = proxy;
    EXPECT_EQ(reasonWithoutReply(http.getText(server.url("/x"), "k")), reason);
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpTest, anHttpProxyCarriesEveryRequest) {
  LoopbackHttpServer proxy;
  proxy.setDefault({200, "via proxy"});
  GLOBAL_PROXY = "HTTP://127.0.0.1:" + std::to_string(proxy.port());
  TextResponse reply = http.getText(server.url("/cli/v2/project"), "k");

  EXPECT_EQ(reply, (TextResponse{"via proxy", 200}));
  EXPECT_TRUE(server.requests().empty());
  auto forwarded = proxy.requests();
  ASSERT_EQ(forwarded.size(), 1u);
  EXPECT_EQ(forwarded[0].target, server.url("/cli/v2/project"));
  EXPECT_EQ(forwarded[0].header("Authorization"), "bearer k");
}

class ScopedEnvironment {
public:
  ScopedEnvironment(const char *name, const std::string &value) : name_(name) {
    if (const char *old = std::getenv(name)) {
      old_ = old;
    }
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  const char *name_;
  std::optional<std::string> old_;
};

TEST_F(HttpTest, proxyVariablesOfTheEnvironmentDoNotApply) {
  LoopbackHttpServer proxy;
  const std::string proxyUrl = proxy.url();
  ScopedEnvironment http1("http_proxy", proxyUrl);
  ScopedEnvironment http2("HTTP_PROXY", proxyUrl);
  ScopedEnvironment all("ALL_PROXY", proxyUrl);
  http.getText(server.url("/direct"), "k");

  EXPECT_TRUE(proxy.requests().empty());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().target, "/direct");
}

TEST_F(HttpTest, aGivenProxyIsUsedEvenForHostsThatNoProxyNames) {
  LoopbackHttpServer proxy;
  ScopedEnvironment noProxy("no_proxy", "127.0.0.1,localhost");
  GLOBAL_PROXY = proxy.url();
  http.getText(server.url("/x"), "k");
  EXPECT_EQ(proxy.requests().size(), 1u);
  EXPECT_TRUE(server.requests().empty());
}

// The transport prints nothing, --allow-exceptions or not: the failure travels in the response, and its chain
// (the reason, then the address without credentials with libcurl's details) is printed once, where the run ends.
TEST_F(HttpTest, aFailureNamesTheAddressWithoutCredentialsInItsCauseAndPrintsNothing) {
  const std::string port = std::to_string(closedPort());
  struct Row {
    std::string url;
    std::string reason;
    std::string request;
  };
  const Row rows[] = {
      {"http://user:secret@127.0.0.1:" + port + "/cli", "Couldn't connect to server",
       "The request to http://127.0.0.1:" + port + "/cli/v2/project failed: Failed to connect to 127.0.0.1 port " +
           port},
      {"http:/user:secret@127.0.0.1:" + port + "/cli", "Couldn't connect to server",
       "The request to http://127.0.0.1:" + port + "/cli/v2/project failed: Failed to connect to 127.0.0.1 port " +
           port},
      {"http://user:se/cret@127.0.0.1:" + port + "/cli", "URL using bad/illegal format or missing URL",
       "The request to http://127.0.0.1:" + port +
           "/cli/v2/project failed: Port number was not a decimal number between 0 and 65535"},
      {"//user:secret@127.0.0.1:" + port + "/cli", "URL using bad/illegal format or missing URL",
       "The request to //127.0.0.1:" + port + "/cli/v2/project failed: No host part in the URL"},
  };
  for (bool allowExceptions : {false, true}) {
    GLOBAL_ALLOW_EXCEPTIONS = allowExceptions;
    for (const auto &row : rows) {
      SCOPED_TRACE(row.url);
      testing::internal::CaptureStderr();
      const TextResponse response = http.getText(row.url + "/v2/project", "the-key");
      EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
      EXPECT_EQ(reasonWithoutReply(response), row.reason);
      std::exception_ptr cause;
      try {
        std::rethrow_exception(response.failure);
      } catch (const exceptions::ParlentoException &e) {
        cause = e.cause();
      }
      const std::string request = testing_support::causeText(cause).value_or("<no cause>");
      EXPECT_TRUE(request.starts_with(row.request)) << request;
      EXPECT_EQ(request.find("secret"), std::string::npos) << request;
      EXPECT_EQ(request.find("the-key"), std::string::npos) << request;
    }
  }
}

// What is shown of an address is libcurl's reading of it, the one the request goes to.
TEST(HttpAddress, withoutCredentialsShowsTheTransportsReadingWithoutUserAndPassword) {
  const std::pair<std::string, std::string> rows[] = {
      {"http://alice:S3cr3tPw@host:8080/cli?x=1", "http://host:8080/cli?x=1"},
      {"https://alice@host/cli", "https://host/cli"},
      {"http://host/cli/user@example", "http://host/cli/user@example"},
      {"https://api.parlento.example/cli", "https://api.parlento.example/cli"},
      {"http://127.0.0.1:8080/cli/v2/project", "http://127.0.0.1:8080/cli/v2/project"},
      {"http://[::1]:8080/cli", "http://[::1]:8080/cli"},
      // Forms that libcurl reads, with the user name and password where it finds them.
      {"http:/alice:S3cret@host/cli", "http://host/cli"},
      {"alice:pw@host/cli", "http://host/cli"},
      {"http:alice:pw@host/cli", "http://host/cli"},
      {"http://alice:S3#cr?t@host/cli", "http://host/cli"},
      {"http://alice:pw;opt@host/cli", "http://host/cli"},
      // Forms that libcurl refuses: everything up to the last "@" after the scheme's slashes goes.
      {"http://u:pa/ss@h/cli", "http://h/cli"},
      {"//u:p@h/cli", "//h/cli"},
      {"http://a@b:c@d@host", "http://host"},
      {"u:p@", ""},
      {"http:\\\\u:p@h\\cli", "http:\\\\h\\cli"},
      {"not a url", "not a url"},
      {"", ""},
  };
  for (const auto &[url, shown] : rows) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Http::withoutCredentials(url), shown);
  }
}

TEST(HttpAddress, originOfIsSchemeAndAuthorityAsTheTransportReadsThem) {
  const std::pair<std::string, std::optional<Origin>> rows[] = {
      {"http://127.0.0.1:8080/cli", Origin{"http", "127.0.0.1:8080"}},
      {"https://api.parlento.example/cli", Origin{"https", "api.parlento.example"}},
      {"https://api.parlento.example:443/cli", Origin{"https", "api.parlento.example:443"}},
      {"http://alice:S3cret@127.0.0.1:8080/cli?x=1#y", Origin{"http", "127.0.0.1:8080"}},
      {"http:/alice:S3cret@127.0.0.1:8080/cli", Origin{"http", "127.0.0.1:8080"}},
      {"127.0.0.1:8080/cli", Origin{"http", "127.0.0.1:8080"}},
      {"http://[::1]:8080/cli", Origin{"http", "[::1]:8080"}},
      {"http://u:pa/ss@h/cli", std::nullopt},
      {"//u:p@h/cli", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto &[url, origin] : rows) {
    SCOPED_TRACE(url);
    EXPECT_EQ(Http::originOf(url), origin);
  }
}

// The reading that is shown is the one the request goes to; the key's header stays the only authorisation.
TEST_F(HttpTest, anAddressInTheOneSlashFormGoesWhereItIsShownToGo) {
  const std::string url = "http:/alice:S3cret@127.0.0.1:" + std::to_string(server.port()) + "/cli/v2/project";
  EXPECT_EQ(Http::withoutCredentials(url), server.url("/cli/v2/project"));
  http.getText(url, "RK");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests().front().target, "/cli/v2/project");
  EXPECT_EQ(server.requests().front().header("Authorization"), "bearer RK");
}

TEST(HttpQuery, encodesEverythingButUnreservedCharacters) {
  const std::pair<std::string, std::string> rows[] = {
      {"plain-Text_1.2~", "plain-Text_1.2~"},
      {"a b&c=d", "a%20b%26c%3Dd"},
      {"é/?#", "%C3%A9%2F%3F%23"},
      {"\r\n", "%0D%0A"},
      {"", ""},
  };
  for (const auto &[value, encoded] : rows) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Http::encodeQueryValue(value), encoded);
  }
}

TEST(HttpQuery, queryValuesAndPathSegmentsKeepOnlyUnreservedCharactersCommasAndColons) {
  const std::pair<std::string, std::string> rows[] = {
      {"1,2:latest", "1,2:latest"},
      {"1&x=2", "1%26x%3D2"},
      {"a/b?c#d", "a%2Fb%3Fc%23d"},
      {"+%@;$", "%2B%25%40%3B%24"},
      {std::string("\0\x7F\t", 3), "%00%7F%09"},
  };
  for (const auto &[value, encoded] : rows) {
    SCOPED_TRACE(value);
    EXPECT_EQ(Http::encodeQueryValue(value), encoded);
    EXPECT_EQ(Http::encodePathSegment(value), encoded);
  }
}

} // namespace http_test
} // namespace cli::platform::http
