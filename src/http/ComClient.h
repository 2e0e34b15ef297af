#pragma once

// The reusable request object of the second request engine: one HTTP client with its own
// connection cache and cookie jar. A caller that keeps a client and passes it to several
// exchanges has its connection reused and its cookies sent back; nothing else is shared with it.

namespace quillane {

// One exchange at a time: a client is not shared between threads while it is in use.
class ComClient {
 public:
  ComClient();
  ~ComClient();
  ComClient(ComClient&& other) noexcept;
  ComClient& operator=(ComClient&& other) noexcept;
  ComClient(const ComClient&) = delete;
  ComClient& operator=(const ComClient&) = delete;

  // False when the client could not be made (or was moved from); an exchange then sends nothing.
  bool Valid() const { return handle_ != nullptr && cookies_ != nullptr; }

  // For the engine only: the libcurl easy handle (CURL*), which keeps the connections, and the
  // share (CURLSH*) that holds the cookie jar.
  void* NativeHandle() const { return handle_; }
  void* CookieShare() const { return cookies_; }

 private:
  void Release();

  void* handle_ = nullptr;
  void* cookies_ = nullptr;
};

}  // namespace quillane
