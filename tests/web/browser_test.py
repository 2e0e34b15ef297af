#!/usr/bin/python3
"""Drives the recordings page of `quillane-cli serve` in headless Chromium.

Usage: tests/web/browser_test.py --url http://127.0.0.1:PORT --room ROOM --downloads DIR
                                 [--screenshots DIR]

ROOM must be live on the site the server records from. The page adds it, sees it record, stops
it, downloads its finished file, and is then shown at a phone's size. The last line of stdout
is `DOWNLOADED <path>` so the caller can check the file; any failure exits 1 with the reason on
stderr.

Runs on Debian's python3-selenium, chromium and chromium-driver (hence /usr/bin/python3: an
interpreter of its own would not see Debian's selenium).
"""
import argparse
import json
import os
import shutil
import sys
import tempfile
import time

try:
  from selenium import webdriver
  from selenium.common.exceptions import WebDriverException
  from selenium.webdriver.chrome.service import Service
  from selenium.webdriver.common import utils
  from selenium.webdriver.common.by import By
except ImportError:
  sys.exit("browser_test: needs Debian's python3-selenium, run by /usr/bin/python3")

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
TITLE = "Quillane 录制"
RECORDING = "录制中"
STOPPED = "已停止"
CONNECTED = "已连接"
PHONE_WIDTH, PHONE_HEIGHT = 390, 844
# Smallest height of a button a finger can hit reliably on the phone layout, in CSS pixels.
MIN_TAP_HEIGHT = 40


class Failure(Exception):
  pass


class LoopbackService(Service):
  """chromedriver reached at 127.0.0.1: a system without /etc/hosts knows no name localhost."""

  @property
  def service_url(self):
    return f"http://127.0.0.1:{self.port}"

  def is_connectable(self):
    return utils.is_connectable(self.port, host="127.0.0.1")


def parse_arguments():
  parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
  parser.add_argument("--url", required=True, help="the server, http://127.0.0.1:PORT")
  parser.add_argument("--room", required=True, help="a room that is live")
  parser.add_argument("--downloads", required=True, help="where the browser saves files")
  parser.add_argument("--screenshots", help="where to save recording/stopped/phone.png")
  parser.add_argument("--timeout", type=float, default=60.0,
                      help="seconds to wait for each change the page shows")
  return parser.parse_args()


def start_browser(profile, downloads):
  options = webdriver.ChromeOptions()
  options.binary_location = CHROMIUM
  for flag in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic",
               "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--disable-dev-shm-usage",
               "--window-size=1280,900", f"--user-data-dir={profile}"):
    options.add_argument(flag)
  options.add_experimental_option("prefs", {
      "download.default_directory": downloads,
      "download.prompt_for_download": False,
      "download.directory_upgrade": True,
      "safebrowsing.enabled": False,
  })
  options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
  driver = webdriver.Chrome(service=LoopbackService(CHROMEDRIVER), options=options)
  # Headless Chromium ignores the download preference on some versions; this is the one
  # setting it always honours.
  driver.execute_cdp_cmd("Page.setDownloadBehavior",
                         {"behavior": "allow", "downloadPath": downloads})
  return driver


class Console:
  """Collects the browser's console as the test goes: reading the log empties it."""

  def __init__(self, driver):
    self.driver = driver
    self.entries = []

  def read(self):
    self.entries.extend(self.driver.get_log("browser"))

  def check_no_errors(self, when):
    self.read()
    severe = [e for e in self.entries if e.get("level") == "SEVERE"]
    if severe:
      lines = "\n  ".join(e.get("message", "") for e in severe)
      raise Failure(f"console errors {when}:\n  {lines}")


def wait_for(what, probe, timeout, interval=0.2):
  """Polls probe() until it returns something true; a timeout names what was last seen."""
  deadline = time.monotonic() + timeout
  seen = None
  while True:
    try:
      result, seen = probe()
    except WebDriverException as error:
      result, seen = None, f"browser error: {error.msg}"
    if result:
      return result
    if time.monotonic() >= deadline:
      raise Failure(f"waited {timeout:.0f} s for {what}; last seen: {seen}")
    time.sleep(interval)


def css_string(text):
  # json.dumps quotes and escapes a string the way a CSS attribute selector reads it.
  return json.dumps(text)


def room_selector(room):
  return f".room[data-room={css_string(room)}]"


def find_one(driver, selector):
  found = driver.find_elements(By.CSS_SELECTOR, selector)
  return found[0] if found else None


def state_text(driver, room):
  element = find_one(driver, f"{room_selector(room)} .state")
  return element.text.strip() if element else None


def wait_for_state(driver, room, prefix, timeout):
  def probe():
    text = state_text(driver, room)
    return (text is not None and text.startswith(prefix)), text
  wait_for(f"room {room} to read {prefix}", probe, timeout)


def wait_connected(driver, timeout):
  def probe():
    element = find_one(driver, "#connection")
    text = element.text.strip() if element else None
    return text == CONNECTED, text
  wait_for("the connection line to read " + CONNECTED, probe, timeout)


def button(driver, room, name):
  element = find_one(driver, f"{room_selector(room)} .{name}")
  if element is None:
    raise Failure(f"room {room} has no .{name}")
  return element


def expect_buttons(driver, room, shown, hidden):
  for name in shown:
    if not button(driver, room, name).is_displayed():
      raise Failure(f"room {room}: .{name} is hidden, state {state_text(driver, room)!r}")
  for name in hidden:
    if button(driver, room, name).is_displayed():
      raise Failure(f"room {room}: .{name} is shown, state {state_text(driver, room)!r}")


def screenshot(driver, directory, name):
  if directory:
    path = os.path.join(directory, name)
    if not driver.save_screenshot(path):
      raise Failure(f"could not save {path}")


def finished_download(directory):
  """The one complete file in directory, or None while Chromium is still writing it."""
  names = [n for n in os.listdir(directory) if not n.startswith(".")]
  if not names or any(n.endswith(".crdownload") for n in names):
    return None, names
  files = [os.path.join(directory, n) for n in names]
  files = [f for f in files if os.path.isfile(f) and os.path.getsize(f) > 0]
  if len(files) != 1:
    return None, names
  return files[0], names


def check_no_page_scroll(driver):
  widths = driver.execute_script(
      "return [document.documentElement.scrollWidth, window.innerWidth];")
  scroll_width, inner_width = widths
  if scroll_width > inner_width + 1:
    raise Failure(f"the page scrolls sideways at {inner_width} px: {scroll_width} px wide")
  return inner_width


def check_tap_sizes(driver, room):
  for element in driver.find_elements(By.CSS_SELECTOR,
                                      f"#add-button, {room_selector(room)} .actions button"):
    if not element.is_displayed():
      continue
    height = element.size["height"]
    if height < MIN_TAP_HEIGHT:
      raise Failure(f"button {element.text!r} is {height} px high on a phone, under "
                    f"{MIN_TAP_HEIGHT}")


def run(args, driver):
  console = Console(driver)
  timeout = args.timeout
  room = args.room
  base = args.url.rstrip("/")

  driver.get(base + "/")
  if driver.title != TITLE:
    raise Failure(f"title is {driver.title!r}, not {TITLE!r}")
  driver.execute_script("window.__marker = 1;")
  wait_connected(driver, timeout)
  console.check_no_errors("after loading the page")

  if find_one(driver, room_selector(room)) is not None:
    raise Failure(f"room {room} is listed before it was added")
  driver.find_element(By.ID, "room-input").send_keys(room)
  driver.find_element(By.ID, "add-button").click()
  wait_for_state(driver, room, RECORDING, timeout)
  message = driver.find_element(By.ID, "message").text.strip()
  if message:
    raise Failure(f"adding room {room} left the message {message!r}")
  if driver.find_element(By.ID, "room-input").get_attribute("value"):
    raise Failure("the room input was not cleared after adding")
  expect_buttons(driver, room, shown=["stop-button"], hidden=["start-button"])
  screenshot(driver, args.screenshots, "recording.png")

  button(driver, room, "stop-button").click()
  wait_for_state(driver, room, STOPPED, timeout)
  expect_buttons(driver, room, shown=["start-button"], hidden=["stop-button"])

  button(driver, room, "files-button").click()
  link_selector = f"{room_selector(room)} .files .file-link"

  def link_probe():
    link = find_one(driver, link_selector)
    box = find_one(driver, f"{room_selector(room)} .files")
    return (link if link and link.is_displayed() else None), (box.text if box else None)
  link = wait_for("a finished file in the room's list", link_probe, timeout)
  if link.get_attribute("download") is None:
    raise Failure("the file link has no download attribute")
  link.click()

  def download_probe():
    return finished_download(args.downloads)
  downloaded = wait_for(f"the download in {args.downloads}", download_probe, timeout, 0.5)
  screenshot(driver, args.screenshots, "stopped.png")

  if driver.execute_script("return window.__marker;") != 1:
    raise Failure("the page was reloaded while it was in use")
  console.check_no_errors("while recording, stopping and downloading")

  driver.set_window_size(PHONE_WIDTH, PHONE_HEIGHT)
  driver.refresh()
  wait_connected(driver, timeout)
  wait_for_state(driver, room, STOPPED, timeout)
  inner_width = check_no_page_scroll(driver)
  if inner_width > PHONE_WIDTH:
    raise Failure(f"the window is {inner_width} px wide after resizing to {PHONE_WIDTH}")
  check_tap_sizes(driver, room)
  screenshot(driver, args.screenshots, "phone.png")
  console.check_no_errors("on the phone-sized page")
  return downloaded


def main():
  args = parse_arguments()
  args.downloads = os.path.abspath(args.downloads)
  os.makedirs(args.downloads, exist_ok=True)
  if os.listdir(args.downloads):
    sys.exit(f"browser_test: {args.downloads} is not empty")
  if args.screenshots:
    args.screenshots = os.path.abspath(args.screenshots)
    os.makedirs(args.screenshots, exist_ok=True)

  profile = tempfile.mkdtemp(prefix="quillane-browser-")
  driver = None
  try:
    driver = start_browser(profile, args.downloads)
    downloaded = run(args, driver)
  except (Failure, WebDriverException) as error:
    if driver is not None and args.screenshots:
      try:
        driver.save_screenshot(os.path.join(args.screenshots, "failure.png"))
      except WebDriverException:
        pass
    text = error.msg if isinstance(error, WebDriverException) else str(error)
    print(f"browser_test: FAILED: {text}", file=sys.stderr)
    return 1
  finally:
    if driver is not None:
      driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
  print(f"DOWNLOADED {downloaded}")
  return 0


if __name__ == "__main__":
  sys.exit(main())
