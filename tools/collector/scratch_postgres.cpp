/*
 * Builds a throwaway PostgreSQL cluster in the constructor and takes it down in the destructor.
 * Construction finds the server programs, makes the scratch folder, picks a port, then runs initdb
 * and pg_ctl through Run. Failures do not throw: the constructor returns early with the reason in
 * problem_ and running_ still false, so callers check running() before using url().
 */
#include "scratch_postgres.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace suntan::collector {

namespace fs = std::filesystem;

int FreePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  int port = 0;
  // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reads it
  // back. The result stays 0 if either call fails.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

namespace {

// Debian keeps each major version's server programs in a folder of its own.
std::string ServerBin() {
  // With an error code, a missing folder gives an empty loop instead of an exception, and the
  // caller sees an empty string.
  std::error_code ec;
  std::string best;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const fs::path bin = entry.path() / "bin";
    if (fs::exists(bin / "initdb", ec) && (best.empty() || bin.string() > best)) best = bin;
  }
  return best;
}

}  // namespace

std::string ScratchPostgres::ReadLog(const std::string& name) const {
  std::ifstream in(folder_ / name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ScratchPostgres::Run(const std::string& command) {
  // The shell opens this log as the caller; the server's own log, which
  // pg_ctl opens as the cluster's owner, is server.log.
  const std::string line =
      asUser_ + command + " >>'" + (folder_ / "commands.log").string() + "' 2>&1";
  return std::system(line.c_str()) == 0;
}

ScratchPostgres::ScratchPostgres(const bool durable) {
  bin_ = ServerBin();
  if (bin_.empty()) {
    problem_ = "no PostgreSQL server in /usr/lib/postgresql (tools/install-deps.sh installs it)";
    return;
  }
  // mkdtemp overwrites the X's in place, so this must be a writable array. The folder is open to
  // its owner alone, hence the chown below when the server runs as another user.
  char pattern[] = "/tmp/suntan-pg-XXXXXX";
  if (!::mkdtemp(pattern)) {
    problem_ = "cannot make a scratch folder";
    return;
  }
  folder_ = pattern;
  if (::geteuid() == 0) {
    const passwd* user = ::getpwnam("postgres");
    if (!user || ::chown(folder_.c_str(), user->pw_uid, user->pw_gid) != 0) {
      problem_ = "running as root, and there is no postgres user to run the server";
      return;
    }
    asUser_ = "runuser -u postgres -- ";
  }
  port_ = FreePort();
  const std::string data = (folder_ / "data").string();
  if (!Run("'" + bin_ + "/initdb' -D '" + data + "' -U postgres -A trust --no-sync -E UTF8")) {
    problem_ = "initdb failed: " + ReadLog("commands.log");
    return;
  }
  // The Unix socket goes in the scratch folder too, so it is removed with the rest.
  std::string settings = "-p " + std::to_string(port_) + " -k " + folder_.string() +
                         " -c listen_addresses=127.0.0.1 -c max_connections=40";
  if (!durable) settings += " -c fsync=off -c synchronous_commit=off -c full_page_writes=off";
  // With -w, pg_ctl returns once the server is ready, or fails after 60 seconds.
  if (!Run("'" + bin_ + "/pg_ctl' -D '" + data + "' -w -t 60 -o '" + settings + "' -l '" +
           (folder_ / "server.log").string() + "' start")) {
    problem_ = "the server did not start: " + ReadLog("commands.log") + ReadLog("server.log");
    return;
  }
  running_ = true;
}

// The server stops before its files go; a fast stop disconnects clients rather than waiting for
// them. The folder is removed after a failed start as well.
ScratchPostgres::~ScratchPostgres() {
  if (running_)
    Run("'" + bin_ + "/pg_ctl' -D '" + (folder_ / "data").string() + "' -w -m fast stop");
  std::error_code ec;
  if (!folder_.empty()) fs::remove_all(folder_, ec);
}

std::string ScratchPostgres::url() const {
  return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

}  // namespace suntan::collector
