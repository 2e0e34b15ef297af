#pragma once

// The routes under "/engine/" that the request engine's tests use: echoes of what arrived,
// statuses, redirects, cookies, and bodies that are slow, stalled, huge or hold a zero byte.

namespace quillane::demo {

class DemoSite;

// Query values are taken as written (no percent-decoding):
//   /engine/echo                      the request head and body, as text
//   /engine/status?code=N             status N
//   /engine/redirect?to=URL&code=N    redirect (default 302) to URL as written
//   /engine/chain?n=K                 K redirects in a row, then "end of chain"
//   /engine/loop                      a redirect to itself
//   /engine/set-cookies               Set-Cookie lines in several spellings
//   /engine/cookie?name=N&value=V     one "Set-Cookie: N=V; path=/"
//   /engine/cookie-lines              the Cookie lines that arrived, one per line
//   /engine/slow                      8 KiB in 1 KiB pieces 50 ms apart
//   /engine/stall                     announces 4 KiB, sends 1 KiB, then nothing
//   /engine/reset                     announces 4 KiB, sends 1 KiB, then resets the connection
//   /engine/huge?bytes=N&length=0     N bytes (default 1 MiB); length=0: no Content-Length
//   /engine/zero                      a body with a zero byte inside
//   /engine/empty                     an empty body
//   /engine/big-headers?bytes=N       about N bytes of header lines, then a Set-Cookie line
//   /engine/long-line?bytes=N         one header line of N bytes
void InstallEngineRoutes(DemoSite& site);

// The byte at `offset` of every generated body (huge, slow, stall): a repeating alphabet.
char GeneratedByte(unsigned long long offset);

}  // namespace quillane::demo
