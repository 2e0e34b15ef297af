#pragma once

// The reusable request object of the second request engine: one HTTP client with its own
// connection cache and cookie jar. A caller that keeps a client and passes it to several
// exchanges has its connection reused and its cookies sent back; nothing else is shared with it.

#include <memory>

namespace quillane {

// One exchange at a time: a client is not shared between threads while it is in use.
class ComClient {
 public:
  ComClient();
  ~ComClient();
  ComClient(ComClient&& other) noexcept;
  ComClient& operator=(ComClient&& other) noexcept;

  // False when the client could not be made (or was moved from); an exchange then sends nothing.
  bool Valid() const { return share_ != nullptr; }

 private:
  friend struct ComClientAccess;  // the engine, which attaches the share to its handles

  struct ShareDeleter {
    void operator()(void* share) const;  // curl_share_cleanup
  };
  // A libcurl share holding the client's cookies and its open connections.
  std::unique_ptr<void, ShareDeleter> share_;
};

}  // namespace quillane
