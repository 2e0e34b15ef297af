#pragma once

// What every request to the web page must pass besides its password: a page elsewhere must not
// make a visitor's browser change anything here (cross-site request forgery), nor reach this
// page through a name of its own that points here (DNS rebinding), and what a request names must
// be a room or quality the watch list can keep.

#include <optional>
#include <string>
#include <string_view>

#include "service/WatchPlan.h"

namespace quillane {

// Whether the Host header names this machine at `port`: localhost, 127.0.0.0/8 or [::1], with
// that port (or without one for port 80). Asked where no password guards the page.
bool LoopbackHost(std::string_view host, int port);

// Whether a request that changes something may: its Origin, when it has one, must be
// "http://" + its Host ("null" and any other are refused); without Origin, a browser's
// Sec-Fetch-Site must not say another site sent it. Programs such as curl send neither.
bool SameOriginChange(std::string_view method, std::string_view origin, std::string_view host,
                      std::string_view fetchSite);

// Whether a method changes something (anything but GET, HEAD and OPTIONS).
bool ChangingMethod(std::string_view method);

// Why a room cannot be watched, for the page; nullopt when it can: 1 to 64 of A-Z, a-z, 0-9, '_'
// and '-'.
std::optional<std::string> RoomProblem(std::string_view room);
// Why a quality cannot be asked for; nullopt when it can: at most 64 bytes of UTF-8 without
// control characters (empty: the first row).
std::optional<std::string> QualityProblem(std::string_view quality);

// Why a request is refused before anything of it is read: its status and the words for it.
struct Refusal {
  int status = 400;
  std::string message;
};

// How a request's body comes: only as a Content-Length the server bounds, never chunked (no
// bound on it) or compressed (a small body that grows). `readsBody`: the route reads one
// (adding a room, logging in), so it must say its length.
std::optional<Refusal> BodyProblem(bool readsBody, std::string_view contentLength,
                                   std::string_view transferEncoding,
                                   std::string_view contentEncoding);

// A Range header of more than one range: the answer would be the file many times over.
std::optional<Refusal> RangeProblem(std::string_view range);

// Where no password guards the page: a request a proxy forwards comes from anywhere the proxy
// takes requests from, whatever Host says.
std::optional<Refusal> ForwardedProblem(bool forwarded);

// The room and quality of a POST /api/rooms body ({"room": ROOM, "quality": NAME}, the quality
// optional, a room number also as a JSON number); the problem, for the page, when there is none.
struct AddRequest {
  WatchEntry entry;
  std::string problem;
};
AddRequest ReadAddRequest(std::string_view body);

}  // namespace quillane
