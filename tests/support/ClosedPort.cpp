/*
 * Binds a loopback socket without listening and frees its port on destruction.
 */
#include "ClosedPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "support/LoopbackSocket.h"

namespace quillane::support {

ClosedPort::ClosedPort() {
  // A backlog of 0: bound, never listening.
  fd_ = BindLoopback(0, port_, "closed port");
}

ClosedPort::~ClosedPort() {
  ::close(fd_);
}

}  // namespace quillane::support
