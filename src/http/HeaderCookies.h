#pragma once

// Text operations on request header blocks and cookie strings, shared by both request engines.
// None touches the network; none fails: malformed lines or items are dropped or carried through.

#include <optional>
#include <string_view>
#include <vector>

#include "text/Text.h"

namespace quillane {

// The part of a header line after its first ":", trimmed; empty without a colon.
Text HeaderValue(std::string_view line);

// The part of a header line before its first ":", trimmed; empty without a colon.
Text HeaderName(std::string_view line);

// Keeps the "Name: value" lines, capitalises each dash-separated name word, joins with CR LF.
Text NormalizeHeaders(std::string_view block);

// The word with its first byte upper-cased (ASCII), the rest unchanged.
Text CapitalizeWord(std::string_view word);

// The first p-1 bytes of the text, where p is the marker's position from `start`; empty if none.
Text TextBefore(std::string_view text, std::string_view marker, int start = 1,
                bool ignoreCase = false);

// The name=value pairs of the block's "Set-Cookie: " lines, joined by "; ".
Text CollectSetCookies(std::string_view responseHeaders);

struct MergedCookies {
  Text merged;    // the merged cookie string (the sent argument receives it too)
  Text received;  // the received string with its spaces removed
};

// Received cookies first, then the sent ones the response did not name; "=deleted" items go.
MergedCookies MergeCookies(std::string_view sent, std::string_view received);

// What both engines hand back after an exchange: `responseCookies` gets the Set-Cookie items of
// the response's header block; when the caller supplied cookies and merging applies, both it and
// `cookies` get the merged string instead.
void TakeResponseCookies(std::string_view responseHeaders, const std::optional<Text>& supplied,
                         bool merge, Text& responseCookies, std::optional<Text>& cookies);

// The item's text before its first "=", trimmed (the whole item, trimmed, without one).
Text CookieName(std::string_view item);

bool HasCookie(const std::vector<Text>& items, std::string_view name);

// The pieces between separators, each distinct piece once, joined by the separator.
Text DistinctJoin(std::string_view text, std::string_view separator);

// 1-based index of the first item equal to the text; -1 when none.
int IndexOfItem(const std::vector<Text>& items, std::string_view text);

}  // namespace quillane
