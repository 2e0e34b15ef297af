// JsonDocument on arbitrary text: Parse, write, parse the writing, write again; the two writings
// must agree (but see CheckRoundTrip for names written alike). Queries and changes on a path
// taken from the input must not crash, and every change through a clone (or through its
// document) shows in the other until Init parts them.
//
// Input: the first byte gives the length of the path (modulo 64) that follows it; the rest is
// the document text. Both are code page 936 texts, so they end at their first zero byte.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "script/JsonDocument.h"
#include "script/JsonLiteralParser.h"
#include "script/JsonPath.h"
#include "text/CodePage.h"
#include "text/TextOps.h"

namespace {

using quillane::JsonDocument;
using quillane::Text;

Text Rewritten(const Text& json) {
  JsonDocument again;
  again.Parse(json);
  return again.ToJson();
}

// Writing, parsing the writing and writing again gives the same text. A character that code
// page 936 cannot hold is written as "?", so two member names that differ only in such
// characters are written alike, and parsing the writing merges them (the later value in the
// earlier place), as the script language does: when the writing holds a "?", the writing of the
// writing is the one that must stay.
void CheckRoundTrip(const JsonDocument& document) {
  const Text first = document.ToJson();
  if (first.size() > quillane::json::kMaxTextBytes) return;
  const Text second = Rewritten(first);
  if (second == first) return;
  if (first.find('?') == Text::npos || Rewritten(second) != second) std::abort();
}

void Query(const JsonDocument& document, const Text& path) {
  document.Count(path);
  document.GetText(path);
  document.GetText(path, true);
  document.KindOf(path);
  document.Has(path);
  document.GetNumber(path);
  document.GetPropertyJson(path);
  std::vector<Text> names;
  document.KeyNames(names, path);
  CheckRoundTrip(document.GetObject(path));
  document.GetElementText(0, path);
  document.GetElementText(-1, path, true);
  CheckRoundTrip(document.GetElementObject(1, path));
}

// The lookup of a plain path leads where the general path reader leads, to the very same value.
void CheckPlainPath(const Text& text, const Text& path) {
  namespace json = quillane::json;
  if (text.size() > json::kMaxTextBytes) return;
  const json::LiteralResult parsed =
      json::ParseLiteral(quillane::Utf8ToWide(text, quillane::kCodePage936));
  const std::optional<json::PathLookup> fast = json::LookupPlainPath(parsed.value, path);
  if (!fast) return;
  const std::optional<json::PathKeys> keys = json::ParsePath(
      quillane::Utf8ToWide(path, quillane::kCodePage936), json::PathJoin::BracketAware);
  if (!keys) std::abort();
  const json::PathLookup general = json::Lookup(parsed.value, *keys);
  if (fast->ok != general.ok || fast->value != general.value) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t pathLength = std::min<std::size_t>(data[0] % 64, input.size());
  const Text path = quillane::text::BytesToText(input.substr(0, pathLength));
  const Text text = quillane::text::BytesToText(input.substr(pathLength));

  CheckPlainPath(text, path);
  JsonDocument document;
  document.Parse(text);
  CheckRoundTrip(document);
  Query(document, path);
  Query(document, {});

  // A clone is a second reference to the same value: every change through either shows in the
  // other, and keeps the writing stable.
  JsonDocument clone = document.Clone();
  const auto same = [&] {
    if (document.ToJson() != clone.ToJson()) std::abort();
  };
  clone.SetPropertyJson(path, text);
  same();
  clone.Append(text, path, true);
  same();
  clone.SetProperty(path, text);
  same();
  clone.SetElement(2, text, true);
  same();
  CheckRoundTrip(document);
  document.SetPropertyNumber(path, 1.5);
  same();
  clone.RemoveAtPath(path);
  same();
  clone.RemoveElement(-1);
  same();
  clone.SetRoot(text, true);
  same();
  CheckRoundTrip(document);
  Query(document, path);

  // Init gives the clone a value of its own: its changes no longer show in the document.
  const Text before = document.ToJson();
  clone.Init();
  clone.SetProperty("x", text);
  if (document.ToJson() != before) std::abort();
  return 0;
}
