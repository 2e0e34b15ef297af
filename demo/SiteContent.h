#pragma once

// The pages of the local site: rooms of a live-streaming site in Chinese, written for this
// project. Each room page carries the room's broadcast state in the page data, the way the
// program reads it; a room can also have no state at all (a page under maintenance).
// To add a room, add it to DemoRooms(); to add a page, add a case to PageForPath().

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "DemoTypes.h"

namespace quillane::demo {

struct DemoRoom {
  std::string number;                // the room text in the address ("100100", "lpl")
  std::optional<std::string> state;  // written as "state":"..." in the page; nullopt: none
  std::string streamer;
  std::string title;
  std::string category;
  int viewers = 0;
  // The query of the stream address the page hands out (decoded, "a=1&b=2"); nullopt: the
  // room's fixed anti-code.
  std::optional<std::string> antiCode{};
};

// The rooms the site knows: "lpl" and "100100" live ("ON"), "200200" replaying ("REPLAY"),
// "300300" offline ("OFF"), "400400" under maintenance (no state in the page).
const std::vector<DemoRoom>& DemoRooms();

// The known room with that number, or null.
const DemoRoom* FindRoom(std::string_view number);

// Any room the site has a page for: a known room, a room of the live lists, or one of the rooms
// with an unusual player configuration.
std::optional<DemoRoom> SiteRoom(std::string_view number);

// Whether the room's page carries the player configuration with its stream addresses (only a
// live room's page does).
bool ListsStreams(const DemoRoom& room);

// The HTML page of a room, UTF-8, as the site at `origin` ("https://127.0.0.1:PORT") serves it:
// the stream address the program uses points at that site.
std::string RoomPage(const DemoRoom& room, std::string_view origin);

// The page the site at `origin` serves for "/" and the room text: the room's page, or the
// not-found page.
std::string RoomPage(std::string_view roomText, std::string_view origin);

// Room 100100's page grown to 1 MiB by more of its own kind of markup before the player, as the
// site serves it at "/bench-1mib": the page whole lookups are measured on.
std::string OneMebibyteRoomPage(std::string_view origin);

// The page for a room or path the site does not have.
std::string NotFoundPage(std::string_view roomText);

// The front page, which links every room, and then the rooms that follow a script (each with
// its title, which says what it does).
std::string HomePage(const std::vector<DemoRoom>& scriptedRooms = {});

// A short page for an error status (400, 413, 431, 500, 501 ...).
std::string ErrorPage(int status);

// What the site at `origin` answers for a path no route claims: the front page for "/", a room
// page (200) or the not-found page (404) for "/" and one more segment, the not-found page
// otherwise.
DemoResponse PageForPath(std::string_view path, std::string_view origin);

}  // namespace quillane::demo
