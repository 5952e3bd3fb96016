// What a writer of an SQLite database leaves when it is killed inside a transaction: the
// database with part of the change in it, and the hot journal that undoes it. And such a
// journal as the engine ends one of a transaction across several databases: naming the
// file (its "super-journal") that the engine rolls back with it and then removes.
// Made with the engine itself, loaded as the database library loads it: a test program
// that runs itself with a stand-in for the engine must not be linked to it.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sqlite3.h>  // the engine's types and codes only: its functions are looked up

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include <dlfcn.h>

// What the file at `path` holds; "<missing>" when it cannot be read, so that a file a
// test expects to stay whole never passes for an empty one.
inline QByteArray FileBytesOrMissing(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct KilledWrite {
  QByteArray database;
  QByteArray journal;  // empty when the engine could not make one (a test failure is recorded)
};

// The files the writer of the database at `path` would leave if it were killed inside a
// transaction that runs `change`; the database itself stays as it was.
inline KilledWrite KillWriterInsideTransaction(const QString& path, const QByteArray& change) {
  const auto bytes = [](const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  KilledWrite killed;
  void* const engine = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  const std::unique_ptr<void, int (*)(void*)> unload(engine, ::dlclose);
  const auto open = engine ? reinterpret_cast<decltype(&sqlite3_open)>(::dlsym(engine, "sqlite3_open")) : nullptr;
  const auto exec = engine ? reinterpret_cast<decltype(&sqlite3_exec)>(::dlsym(engine, "sqlite3_exec")) : nullptr;
  const auto close = engine ? reinterpret_cast<decltype(&sqlite3_close)>(::dlsym(engine, "sqlite3_close")) : nullptr;
  const auto free = engine ? reinterpret_cast<decltype(&sqlite3_free)>(::dlsym(engine, "sqlite3_free")) : nullptr;
  if (!open || !exec || !close || !free) {
    ADD_FAILURE() << "the engine cannot be loaded";
    return killed;
  }
  sqlite3* db = nullptr;
  if (open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << path.toStdString();
    close(db);
    return killed;
  }
  // More than its small cache holds: the change goes into the file before the commit.
  const QByteArray sql = "PRAGMA cache_size = 10; BEGIN; " + change +
                         "; CREATE TABLE filler(x); INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                         "SELECT i + 1 FROM n WHERE i < 2000) SELECT randomblob(1000) FROM n;";
  char* error = nullptr;
  if (exec(db, sql.constData(), nullptr, nullptr, &error) == SQLITE_OK) {
    killed.database = bytes(path);
    killed.journal = bytes(path + QStringLiteral("-journal"));
  } else {
    ADD_FAILURE() << (error ? error : "the change failed");
  }
  free(error);
  exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  close(db);
  EXPECT_GT(killed.journal.size(), 0);
  return killed;
}

// `journal` ended with the record of the super-journal `name`, as the engine ends the
// journal of a database that a transaction across several databases changed: the lock
// page's number, the name, its length, its checksum and the journal's magic number.
inline QByteArray NamingSuperJournal(QByteArray journal, const QByteArray& name) {
  const auto bigEndian = [](uint32_t value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    return QByteArray(bytes, 4);
  };
  uint32_t checksum = 0;
  for (const char c : name) checksum += uint32_t(int32_t(c));
  constexpr uint32_t kLockPage = 0x40000000 / 4096 + 1;
  journal += bigEndian(kLockPage) + name + bigEndian(uint32_t(name.size())) + bigEndian(checksum);
  journal += QByteArray::fromHex("d9d505f920a163d7");
  return journal;
}
