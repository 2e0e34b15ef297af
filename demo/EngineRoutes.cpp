/*
 * Registers test routes on a DemoSite, each a lambda that turns the request's query into a
 * DemoResponse. Number reads query values, Text builds a plain-text UTF-8 response, and Redirect
 * adds a Location line to it. The streaming routes leave the body to a `piece` callback that
 * returns the piece for an index, or nullopt once there are no more; contentLength, pieceDelay and
 * resetAfterBody shape the delivery. Every generated body comes from GeneratedByte, so each byte
 * depends only on its offset.
 */
#include "EngineRoutes.h"

#include <charconv>

#include "DemoSite.h"

namespace quillane::demo {
namespace {

// Only a whole, non-empty run of decimal digits counts. A sign, a trailing character or an
// overflow gives the fallback: for the redirect route, "code=30x" parses 30, stops before "x", and
// falls back to 302.
unsigned long long Number(std::string_view query, std::string_view name,
                          unsigned long long fallback) {
  const std::string text = QueryValue(query, name);
  unsigned long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value
                                                                                   : fallback;
}

DemoResponse Text(int status, std::string body) {
  DemoResponse response;
  response.status = status;
  response.headerLines = {"Content-Type: text/plain; charset=utf-8"};
  response.body = std::move(body);
  return response;
}

// Bytes offset to offset+length-1 of the endless generated sequence, so pieces cut at any offsets
// join into one unbroken sequence.
std::string Generated(unsigned long long offset, std::size_t length) {
  std::string piece(length, '\0');
  for (std::size_t i = 0; i < length; ++i)
    piece[i] = GeneratedByte(offset + i);
  return piece;
}

// The target is used exactly as given; an empty "to" gives an empty Location value.
DemoResponse Redirect(int status, std::string location) {
  DemoResponse response = Text(status, "moved to " + location + "\n");
  response.headerLines.push_back("Location: " + location);
  return response;
}

}  // namespace

// Cycles 'a' to 'z': offset 0 gives 'a', and offset 27 gives 'b'.
char GeneratedByte(unsigned long long offset) {
  return static_cast<char>('a' + offset % 26);
}

void InstallEngineRoutes(DemoSite& site) {
  site.Route("", "/engine/echo",
             [](const DemoRequest& request) { return Text(200, request.head + request.body); });
  site.Route("", "/engine/status", [](const DemoRequest& request) {
    const int code = static_cast<int>(Number(request.Query(), "code", 200));
    // The status is clamped but the body keeps the number asked for: "code=42" answers 500 with
    // "status 42".
    return Text(code < 100 || code > 999 ? 500 : code, "status " + std::to_string(code) + "\n");
  });
  site.Route("", "/engine/redirect", [](const DemoRequest& request) {
    const int code = static_cast<int>(Number(request.Query(), "code", 302));
    // The code is not range-checked here, so "code=200" answers 200 with a Location line.
    return Redirect(code, QueryValue(request.Query(), "to"));
  });
  site.Route("", "/engine/chain", [](const DemoRequest& request) {
    // With "n=3" the client follows redirects to n=2, n=1 and n=0, the last answering "end of
    // chain": three redirects in all. A missing or malformed n ends at once.
    const unsigned long long left = Number(request.Query(), "n", 0);
    if (left == 0) return Text(200, "end of chain\n");
    return Redirect(302, "/engine/chain?n=" + std::to_string(left - 1));
  });
  site.Route("", "/engine/loop", [](const DemoRequest&) { return Redirect(302, "/engine/loop"); });
  site.Route("", "/engine/set-cookies", [](const DemoRequest&) {
    DemoResponse response = Text(200, "cookies set\n");
    // The cookie lines go after the Content-Type line; the last two use a lowercase name and no
    // space after the colon.
    response.headerLines.insert(
        response.headerLines.end(),
        {"Set-Cookie: sid=abc; path=/; HttpOnly", "Set-Cookie: lang=zh",
         "Set-Cookie: old=deleted; path=/", "set-cookie: x=1", "Set-Cookie:y=2"});
    return response;
  });
  site.Route("", "/engine/cookie", [](const DemoRequest& request) {
    // Name and value are taken as written, so an "=" or ";" inside them reaches the header
    // unchanged.
    const std::string item =
        QueryValue(request.Query(), "name") + "=" + QueryValue(request.Query(), "value");
    DemoResponse response = Text(200, "set " + item + "\n");
    response.headerLines.push_back("Set-Cookie: " + item + "; path=/");
    return response;
  });
  site.Route("", "/engine/cookie-lines", [](const DemoRequest& request) {
    std::string lines;
    for (const std::string& line : request.headerLines) {
      // A case-sensitive prefix test, so a line starting "cookie:" is not echoed; with no match
      // the body is empty.
      if (line.rfind("Cookie:", 0) == 0) lines += line + "\n";
    }
    return Text(200, lines);
  });
  site.Route("", "/engine/slow", [](const DemoRequest&) {
    DemoResponse response = Text(200, "");
    // Eight pieces of 1024 bytes match the announced length, and piece i starts at offset i*1024,
    // so the whole body equals Generated(0, 8192).
    response.contentLength = 8 * 1024;
    response.pieceDelay = std::chrono::milliseconds(50);
    response.piece = [](std::size_t index) -> std::optional<std::string> {
      if (index >= 8) return std::nullopt;
      return Generated(index * 1024ull, 1024);
    };
    return response;
  });
  site.Route("", "/engine/stall", [](const DemoRequest&) {
    DemoResponse response = Text(200, Generated(0, 1024));
    response.contentLength = 4 * 1024;
    response.pieceDelay = std::chrono::minutes(10);  // ends early when the client goes
    // Only the 1 KiB in the body is ever sent; the other 3 KiB announced never come.
    response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
    return response;
  });
  site.Route("", "/engine/reset", [](const DemoRequest&) {
    DemoResponse response = Text(200, Generated(0, 1024));
    response.contentLength = 4 * 1024;
    response.piece = [](std::size_t) -> std::optional<std::string> { return std::nullopt; };
    response.resetAfterBody = true;
    return response;
  });
  site.Route("", "/engine/huge", [](const DemoRequest& request) {
    const unsigned long long total = Number(request.Query(), "bytes", 1024 * 1024);
    DemoResponse response = Text(200, "");
    // Any value other than "0", a missing one included, keeps the Content-Length line.
    if (QueryValue(request.Query(), "length") != "0") response.contentLength = total;
    // Pieces are 64 KiB, the last one shorter: "bytes=100000" gives 65536 bytes, then 34464, then
    // nullopt. "bytes=0" gives an empty body.
    response.piece = [total](std::size_t index) -> std::optional<std::string> {
      constexpr unsigned long long kPiece = 64 * 1024;
      const unsigned long long offset = index * kPiece;
      if (offset >= total) return std::nullopt;
      return Generated(offset, static_cast<std::size_t>(std::min(kPiece, total - offset)));
    };
    return response;
  });
  site.Route("", "/engine/zero",
             [](const DemoRequest&) { return Text(200, std::string("before\0after", 12)); });
  site.Route("", "/engine/empty", [](const DemoRequest&) { return Text(200, ""); });
  site.Route("", "/engine/big-headers", [](const DemoRequest& request) {
    const unsigned long long wanted = Number(request.Query(), "bytes", 8000);
    DemoResponse response = Text(200, "many headers\n");
    unsigned long long written = 0;
    for (int index = 0; written < wanted; ++index) {
      std::string line = "X-Filler-" + std::to_string(index) + ": " + std::string(180, 'f');
      written += line.size() + 2;
      response.headerLines.push_back(std::move(line));
    }
    response.headerLines.push_back("Set-Cookie: late=1; path=/");
    return response;
  });
  site.Route("", "/engine/long-line", [](const DemoRequest& request) {
    const unsigned long long length = Number(request.Query(), "bytes", 1024);
    DemoResponse response = Text(200, "one long header\n");
    // The value alone holds N bytes, after the 8 bytes of "X-Long: ".
    response.headerLines.push_back("X-Long: " + std::string(length, 'l'));
    return response;
  });
}

}  // namespace quillane::demo
