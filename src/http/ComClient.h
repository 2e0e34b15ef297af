#pragma once

// The reusable request object of the second request engine: one HTTP client with its own
// connection cache and cookie jar. A caller that keeps a client and passes it to several
// exchanges has its connection reused and its cookies sent back; nothing else is shared with it.

namespace quillane {

class ComClient {
 public:
  ComClient();
  ~ComClient();
  ComClient(ComClient&& other) noexcept;
  ComClient& operator=(ComClient&& other) noexcept;
  ComClient(const ComClient&) = delete;
  ComClient& operator=(const ComClient&) = delete;

  // False when the client could not be made (or was moved from); an exchange then sends nothing.
  bool Valid() const { return handle_ != nullptr; }

  // The libcurl easy handle (CURL*), for the engine only.
  void* NativeHandle() const { return handle_; }

 private:
  void* handle_ = nullptr;
};

}  // namespace quillane
