#pragma once

// A PostgreSQL server of its own for a test or a benchmark: a new cluster in
// a scratch folder, on a free port of 127.0.0.1, stopped and removed when
// this goes. PostgreSQL will not run as root, so as root the cluster belongs
// to the system's "postgres" user (runuser); otherwise to the caller.

#include <filesystem>
#include <string>

namespace suntan::collector {

class ScratchPostgres {
 public:
  // fsync off suits tests; a benchmark keeps the server's defaults.
  explicit ScratchPostgres(bool durable = false);
  ~ScratchPostgres();
  ScratchPostgres(const ScratchPostgres&) = delete;
  ScratchPostgres& operator=(const ScratchPostgres&) = delete;

  bool running() const { return running_; }
  // Why it is not running.
  const std::string& problem() const { return problem_; }
  // postgresql://postgres@127.0.0.1:PORT/postgres
  std::string url() const;

 private:
  bool Run(const std::string& command);
  std::string ReadLog(const std::string& name) const;

  std::filesystem::path folder_;
  std::string bin_;
  std::string asUser_;  // "runuser -u postgres -- " as root
  int port_ = 0;
  bool running_ = false;
  std::string problem_;
};

// A port that nothing listened on a moment ago.
int FreePort();

}  // namespace suntan::collector
