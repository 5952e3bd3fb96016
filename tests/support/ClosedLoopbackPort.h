// A port on 127.0.0.1 where nothing listens, for the tests of a refused connection. The
// port stays bound, not listening, while the object lives: the system refuses every
// connection to it, and no other program can take it meanwhile, as one could take a port
// that was only found free.
#pragma once

class ClosedLoopbackPort {
 public:
  ClosedLoopbackPort();
  ~ClosedLoopbackPort();
  ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
  ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

  int port() const { return port_; }

 private:
  int socket_ = -1;
  int port_ = 0;
};
