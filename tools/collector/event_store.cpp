/*
 * Keeps events in one table, behind one interface with two implementations. OpenEventStore picks
 * the implementation from the form of the location and opens it, which makes the table if needed;
 * only an opened store is handed out. The SQLite store has one connection and one prepared insert,
 * shared under a mutex. The PostgreSQL store lends a connection to each call from a pool, and its
 * mutex guards only that pool. In both, the primary key on player and sequence number decides what
 * is a duplicate.
 */
#include "event_store.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace suntan::collector {
namespace {

// Wall-clock time since 1970, stored as received_ms: the collector's clock, whereas time_ms comes
// from the sender.
int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// ---- SQLite ----

class SqliteStore final : public EventStore {
 public:
  explicit SqliteStore(std::string path) : path_(std::move(path)) {}
  // The statement goes first, because sqlite3_close refuses a connection that still has one. Both
  // calls accept null, so a store whose Open failed part way is cleaned up too.
  ~SqliteStore() override {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
  }

  bool Open(std::string& error) {
    if (sqlite3_open_v2(path_.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
      // SQLite normally hands out a connection even when opening fails; the message is read from
      // it, and the destructor closes it.
      error = "cannot open SQLite file " + path_ + ": " + sqlite3_errmsg(db_);
      return false;
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement fails as
    // busy.
    sqlite3_busy_timeout(db_, 5000);
    // WAL lets the funnel read while the collector writes; NORMAL syncs at
    // each checkpoint, which WAL keeps safe against a crash of the process.
    if (!Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
        !Exec("CREATE TABLE IF NOT EXISTS events (player TEXT NOT NULL, seq INTEGER NOT NULL, "
              "time_ms INTEGER NOT NULL, status TEXT NOT NULL, text TEXT NOT NULL, "
              "received_ms INTEGER NOT NULL, PRIMARY KEY (player, seq)) WITHOUT ROWID;",
              error))
      return false;
    // Prepared after the table is made, since preparing fails when the table does not exist.
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO events (player, seq, time_ms, status, text, received_ms) "
                           "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                           -1, &insert_, nullptr) != SQLITE_OK) {
      error = std::string("cannot prepare the insert: ") + sqlite3_errmsg(db_);
      return false;
    }
    return true;
  }

  StoreResult Store(const std::vector<Event>& events) override {
    // SQLite's own locking covers single calls only. The bindings of insert_, the change count and
    // the open transaction belong to the one connection, so a whole batch must run without another
    // thread between its steps.
    const std::lock_guard lock(mutex_);
    StoreResult result;
    // IMMEDIATE takes the write lock at once, so any wait for another writer comes here and not in
    // the middle of the batch.
    if (!Exec("BEGIN IMMEDIATE", result.error)) return result;
    const int64_t now = NowMs();
    for (const Event& e : events) {
      // A statement that has been stepped must be reset before it can be bound again.
      sqlite3_reset(insert_);
      // SQLITE_STATIC makes SQLite use the string in place, without a copy. That holds because
      // `events` outlives the step; the pointers left in insert_ afterwards are replaced before it
      // runs again.
      sqlite3_bind_text(insert_, 1, e.player.data(), static_cast<int>(e.player.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int64(insert_, 2, e.seq);
      sqlite3_bind_int64(insert_, 3, e.timeMs);
      sqlite3_bind_text(insert_, 4, e.status.data(), static_cast<int>(e.status.size()),
                        SQLITE_STATIC);
      sqlite3_bind_text(insert_, 5, e.text.data(), static_cast<int>(e.text.size()), SQLITE_STATIC);
      sqlite3_bind_int64(insert_, 6, now);
      if (sqlite3_step(insert_) != SQLITE_DONE) {
        // The message is taken before the reset and the rollback, which could replace it. The
        // rollback's own error is dropped, so the caller sees the first cause. The counts mean
        // something only when ok is true.
        result.error = std::string("cannot store an event: ") + sqlite3_errmsg(db_);
        sqlite3_reset(insert_);
        std::string ignored;
        Exec("ROLLBACK", ignored);
        return result;
      }
      // One row changed means that the event was new; a conflict that did nothing leaves the count
      // at 0. An event repeated within the same batch counts as a duplicate too.
      if (sqlite3_changes(db_) > 0) {
        ++result.stored;
      } else {
        ++result.duplicates;
      }
    }
    sqlite3_reset(insert_);
    // After a failed commit the transaction may still be open, and the next BEGIN would then fail;
    // the rollback ends it.
    if (!Exec("COMMIT", result.error)) {
      std::string ignored;
      Exec("ROLLBACK", ignored);
      result.stored = result.duplicates = 0;
      return result;
    }
    result.ok = true;
    return result;
  }

  std::vector<Event> ReadAll(std::string& error) override {
    const std::lock_guard lock(mutex_);
    std::vector<Event> events;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT player, seq, time_ms, status, text FROM events "
                           "ORDER BY player, seq",
                           -1, &select, nullptr) != SQLITE_OK) {
      error = std::string("cannot read the events: ") + sqlite3_errmsg(db_);
      return events;
    }
    // SQLite's text pointer lasts only until the next step, so the value is copied into a string.
    const auto text = [select](int column) {
      const unsigned char* value = sqlite3_column_text(select, column);
      return std::string(value ? reinterpret_cast<const char*>(value) : "");
    };
    int step;
    while ((step = sqlite3_step(select)) == SQLITE_ROW)
      events.push_back({text(0), sqlite3_column_int64(select, 1), sqlite3_column_int64(select, 2),
                        text(3), text(4)});
    // Any end other than SQLITE_DONE is a failure. Rows read before it are still returned, so the
    // caller must look at `error`.
    if (step != SQLITE_DONE) error = std::string("cannot read the events: ") + sqlite3_errmsg(db_);
    sqlite3_finalize(select);
    return events;
  }

  std::string Describe() const override { return "SQLite " + path_; }

 private:
  // Runs one or more statements separated by semicolons and stops at the first that fails. The
  // message is SQLite's memory and goes back through sqlite3_free, which accepts null.
  bool Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    error = std::string("SQLite: ") + (message ? message : sqlite3_errmsg(db_));
    sqlite3_free(message);
    return false;
  }

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  // Guards db_ and insert_ once Open has returned.
  std::mutex mutex_;
};

// ---- PostgreSQL ----

// A batch goes as one INSERT of unnest()ed arrays: one statement, one round
// trip, atomic without an explicit transaction.
constexpr const char* kPostgresInsert =
    "INSERT INTO events (player, seq, time_ms, status, text, received_ms) "
    "SELECT p, s, t, st, tx, $6 FROM unnest($1::text[], $2::bigint[], $3::bigint[], "
    "$4::text[], $5::text[]) AS b(p, s, t, st, tx) ON CONFLICT DO NOTHING";

// An array literal of texts: every element quoted, " and \ escaped.
void AppendArrayText(std::string& out, const std::string& text) {
  // The text a"b becomes "a\"b". With the quotes an empty text is still an element, and the word
  // NULL stays a text and does not become a null.
  out += '"';
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
}

class PostgresStore final : public EventStore {
 public:
  explicit PostgresStore(std::string url) : url_(std::move(url)) {}
  ~PostgresStore() override {
    for (PGconn* connection : idle_) PQfinish(connection);
  }

  bool Open(std::string& error) {
    // Connecting here shows a wrong URL or an unreachable server at start-up, not at the first
    // batch. The connection then becomes the first in the pool.
    PGconn* connection = Connect(error);
    if (!connection) return false;
    PGresult* result = PQexec(connection,
                              "CREATE TABLE IF NOT EXISTS events (player TEXT NOT NULL, "
                              "seq BIGINT NOT NULL, time_ms BIGINT NOT NULL, status TEXT NOT NULL, "
                              "text TEXT NOT NULL, received_ms BIGINT NOT NULL, "
                              "PRIMARY KEY (player, seq))");
    const bool made = PQresultStatus(result) == PGRES_COMMAND_OK;
    if (!made) error = std::string("cannot make the events table: ") + PQerrorMessage(connection);
    PQclear(result);
    if (made) {
      const char* host = PQhost(connection);
      // Built from the host, port and database that libpq reports, not from the URL, which may
      // hold a password.
      description_ = std::string("PostgreSQL ") + (host && *host ? host : "(socket)") + ":" +
                     PQport(connection) + "/" + PQdb(connection);
    }
    Release(connection);
    return made;
  }

  StoreResult Store(const std::vector<Event>& events) override {
    StoreResult result;
    // One array literal per column, in step: element i of each belongs to event i. Two events with
    // sequence numbers 7 and 8 give seqs "{7,8}"; numbers need no quotes.
    std::string players = "{", seqs = "{", times = "{", statuses = "{", texts = "{";
    for (size_t i = 0; i < events.size(); ++i) {
      const Event& e = events[i];
      if (i > 0) {
        players += ',';
        seqs += ',';
        times += ',';
        statuses += ',';
        texts += ',';
      }
      AppendArrayText(players, e.player);
      seqs += std::to_string(e.seq);
      times += std::to_string(e.timeMs);
      AppendArrayText(statuses, e.status);
      AppendArrayText(texts, e.text);
    }
    players += '}';
    seqs += '}';
    times += '}';
    statuses += '}';
    texts += '}';
    const std::string now = std::to_string(NowMs());
    const char* values[] = {players.c_str(),  seqs.c_str(),  times.c_str(),
                            statuses.c_str(), texts.c_str(), now.c_str()};
    // Taken only once the arrays are ready, so a connection is held for little more than the round
    // trip.
    PGconn* connection = Acquire(result.error);
    if (!connection) return result;
    PGresult* answer =
        PQexecParams(connection, kPostgresInsert, 6, nullptr, values, nullptr, nullptr, 0);
    if (PQresultStatus(answer) == PGRES_COMMAND_OK) {
      result.ok = true;
      // PQcmdTuples gives the number of rows inserted, as text. Rows skipped by the conflict rule
      // are not in it: 10 events with 7 inserted leave 3 duplicates.
      result.stored = std::stoll(PQcmdTuples(answer));
      result.duplicates = static_cast<int64_t>(events.size()) - result.stored;
    } else {
      // The message belongs to the connection, so it is copied before Release, which may close it.
      result.error = std::string("cannot store the batch: ") + PQerrorMessage(connection);
    }
    PQclear(answer);
    Release(connection);
    return result;
  }

  std::vector<Event> ReadAll(std::string& error) override {
    std::vector<Event> events;
    PGconn* connection = Acquire(error);
    if (!connection) return events;
    // The whole result is held in memory by libpq until PQclear.
    PGresult* answer = PQexec(
        connection, "SELECT player, seq, time_ms, status, text FROM events ORDER BY player, seq");
    if (PQresultStatus(answer) == PGRES_TUPLES_OK) {
      const int rows = PQntuples(answer);
      events.reserve(static_cast<size_t>(rows));
      for (int r = 0; r < rows; ++r)
        events.push_back({PQgetvalue(answer, r, 0), std::stoll(PQgetvalue(answer, r, 1)),
                          std::stoll(PQgetvalue(answer, r, 2)), PQgetvalue(answer, r, 3),
                          PQgetvalue(answer, r, 4)});
    } else {
      error = std::string("cannot read the events: ") + PQerrorMessage(connection);
    }
    PQclear(answer);
    Release(connection);
    return events;
  }

  std::string Describe() const override { return description_; }

 private:
  PGconn* Connect(std::string& error) {
    // A failed attempt still returns an object, which holds the message and must be freed with
    // PQfinish.
    PGconn* connection = PQconnectdb(url_.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
      // libpq's message names the host and the reason, not the password.
      error = std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(connection);
      PQfinish(connection);
      return nullptr;
    }
    // "relation already exists" and the like are not worth a line.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return connection;
  }

  // A connection per request in flight, kept for the next one; a broken one
  // is dropped and the next request connects afresh.
  PGconn* Acquire(std::string& error) {
    {
      // The lock covers only the search of the pool. Connecting happens after it is released, so a
      // slow server does not hold up threads that could take an idle connection.
      std::unique_lock lock(mutex_);
      while (!idle_.empty()) {
        PGconn* connection = idle_.back();
        idle_.pop_back();
        // PQstatus tells what libpq last knew and does not ask the server. A connection that died
        // while idle shows it in the next query, and Release then drops it.
        if (PQstatus(connection) == CONNECTION_OK) return connection;
        PQfinish(connection);
      }
    }
    return Connect(error);
  }

  void Release(PGconn* connection) {
    // Each connection from Acquire must come back here exactly once, and its results must be
    // cleared by the caller.
    if (PQstatus(connection) != CONNECTION_OK) {
      PQfinish(connection);
      return;
    }
    const std::lock_guard lock(mutex_);
    idle_.push_back(connection);
  }

  std::string url_;
  std::string description_ = "PostgreSQL";
  std::mutex mutex_;
  std::vector<PGconn*> idle_;
};

bool StartsWith(const std::string& text, const std::string_view prefix) {
  // compare cuts the length to what the text has, so a text shorter than the prefix is simply
  // unequal.
  return text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::unique_ptr<EventStore> OpenEventStore(const std::string& where, std::string& error) {
  if (StartsWith(where, "postgresql://") || StartsWith(where, "postgres://")) {
    auto store = std::make_unique<PostgresStore>(where);
    // On failure the half-opened store is destroyed on return, which closes what it had.
    if (!store->Open(error)) return nullptr;
    return store;
  }
  // 7 is the length of "sqlite:"; a location without the prefix is taken as the path itself.
  std::string path = StartsWith(where, "sqlite:") ? where.substr(7) : where;
  if (path.empty()) {
    error = "no SQLite file named";
    return nullptr;
  }
  auto store = std::make_unique<SqliteStore>(std::move(path));
  if (!store->Open(error)) return nullptr;
  return store;
}

}  // namespace suntan::collector
