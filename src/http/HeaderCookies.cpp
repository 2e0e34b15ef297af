/*
 * Works on header blocks and cookie strings as plain text. Each one is split on CR LF or a
 * separator, filtered, and joined again, and DropLast cuts the trailing separator.
 * CollectSetCookies feeds TakeResponseCookies, which passes the result through MergeCookies when
 * merging applies. MergeCookies keys items by CookieName and removes repeats with DistinctJoin.
 * Positions from text::Find count from 1, so a match at p is followed by the bytes from index p
 * on.
 */
#include "http/HeaderCookies.h"

#include <string>
#include <unordered_set>

#include "text/TextBetween.h"
#include "text/TextOps.h"

namespace quillane {
namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kItemSeparator = "; ";

// The text without its last `count` bytes; nothing remains of a shorter one.
Text DropLast(Text text, std::size_t count) {
  // Clamping to zero keeps an empty result from underflowing the size.
  text.resize(text.size() > count ? text.size() - count : 0);
  return text;
}

// Each dash-separated word capitalised; the split drops the empty word after a final dash.
Text NormalizeHeaderName(std::string_view name) {
  // A name without a dash is capitalised as one word: "content-type" becomes "Content-Type",
  // "host" becomes "Host".
  if (text::Find(name, "-") == -1) return CapitalizeWord(name);
  Text joined;
  bool first = true;
  for (const Text& word : text::Split(name, "-")) {
    if (!first) joined += '-';
    joined += CapitalizeWord(word);
    first = false;
  }
  return joined;
}

}  // namespace

Text HeaderValue(std::string_view line) {
  const int colon = text::Find(line, ":");
  if (colon == -1) return {};
  return text::TrimBoth(line.substr(static_cast<std::size_t>(colon)));
}

Text HeaderName(std::string_view line) {
  const int colon = text::Find(line, ":");
  if (colon == -1) return {};
  return text::TrimBoth(line.substr(0, static_cast<std::size_t>(colon - 1)));
}

Text NormalizeHeaders(std::string_view block) {
  Text emitted;
  for (const Text& piece : text::Split(block, kLineBreak)) {
    // Lines without ": " are dropped, including a bare "Name:" with no space.
    if (text::Find(piece, ": ") == -1) continue;
    const std::vector<Text> parts = text::Split(piece, ": ");
    emitted += NormalizeHeaderName(parts.empty() ? Text() : parts.front());
    emitted += ": ";
    if (parts.size() == 2) emitted += parts[1];
    emitted += kLineBreak;
  }
  // Removes the CR LF after the last line; an empty block stays empty.
  return DropLast(std::move(emitted), kLineBreak.size());
}

Text CapitalizeWord(std::string_view word) {
  Text result(word);
  if (!result.empty() && result[0] >= 'a' && result[0] <= 'z') result[0] -= 'a' - 'A';
  return result;
}

Text TextBefore(std::string_view text, std::string_view marker, int start, bool ignoreCase) {
  // A start below 1 is raised to 1, the first byte.
  const int p = text::Find(text, marker, start < 1 ? 1 : start, ignoreCase);
  if (p == -1) return {};
  return Text(text.substr(0, static_cast<std::size_t>(p - 1)));
}

Text CollectSetCookies(std::string_view responseHeaders) {
  Text result;
  for (const Text& line : text::Split(responseHeaders, kLineBreak)) {
    // The name must match "Set-Cookie" exactly, case included.
    if (TextBefore(line, ": ") != "Set-Cookie") continue;
    if (text::Find(line, ";") != -1) {
      // Keeps only the name=value pair before the first ";": "Set-Cookie: sid=ab; Path=/" gives
      // "sid=ab".
      result += text::TrimBoth(TextBetween(line, "Set-Cookie:", ";"));
    } else {
      result += text::TrimBoth(text::Replace(line, "Set-Cookie:", "", 1, -1, false));
    }
    result += kItemSeparator;
  }
  return DropLast(std::move(result), kItemSeparator.size());
}

MergedCookies MergeCookies(std::string_view sent, std::string_view received) {
  MergedCookies out;
  // Spaces are removed from both strings so that names compare equal however they were spaced.
  const Text sentCompact = text::RemoveSpaces(sent);
  out.received = text::RemoveSpaces(received);

  std::vector<Text> items = text::Split(out.received, ";");
  // The names already in the list; an appended old item counts for the following lookups, so of
  // several old items with one name the first wins.
  std::unordered_set<Text> names;
  for (const Text& item : items)
    names.insert(CookieName(item));
  for (Text& old : text::Split(sentCompact, ";")) {
    Text name = CookieName(old);
    if (names.count(name) != 0) continue;
    names.insert(std::move(name));
    items.push_back(std::move(old));
  }

  Text joined;
  for (const Text& item : items) {
    // Items ending in "=deleted" are left out. With sent "a=1; b=2" and received "b=3; c=deleted",
    // the items are b=3, c=deleted, a=1, and the result is "b=3; a=1".
    if (item.size() >= 8 && std::string_view(item).substr(item.size() - 8) == "=deleted") continue;
    joined += item;
    joined += kItemSeparator;
  }
  out.merged = DistinctJoin(DropLast(std::move(joined), kItemSeparator.size()), kItemSeparator);
  return out;
}

void TakeResponseCookies(std::string_view responseHeaders, const std::optional<Text>& supplied,
                         bool merge, Text& responseCookies, std::optional<Text>& cookies) {
  responseCookies = CollectSetCookies(responseHeaders);
  // Without merging or supplied cookies, `cookies` is left as the caller gave it.
  if (!merge || !supplied.has_value()) return;
  cookies = MergeCookies(*supplied, responseCookies).merged;
  responseCookies = *cookies;
}

Text CookieName(std::string_view item) {
  const int equals = text::Find(item, "=");
  // An item without "=" is its own name.
  if (equals == -1) return text::TrimBoth(item);
  return text::TrimBoth(item.substr(0, static_cast<std::size_t>(equals - 1)));
}

bool HasCookie(const std::vector<Text>& items, std::string_view name) {
  for (const Text& item : items) {
    if (CookieName(item) == name) return true;
  }
  return false;
}

Text DistinctJoin(std::string_view text, std::string_view separator) {
  Text result;
  std::unordered_set<Text> kept;
  for (Text& piece : text::Split(text, separator)) {
    // insert fails for a piece already kept, so only its first occurrence stays.
    if (!kept.insert(piece).second) continue;
    result += piece;
    result += separator;
  }
  return DropLast(std::move(result), separator.size());
}

int IndexOfItem(const std::vector<Text>& items, std::string_view text) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Positions count from 1, matching the 1-based convention of the text helpers.
    if (items[i] == text) return static_cast<int>(i + 1);
  }
  return -1;
}

}  // namespace quillane
