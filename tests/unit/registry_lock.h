// SPDX-License-Identifier: MIT
// A second process holding the registry database locked, for the tests of bounded waits.
#pragma once

#include <QProcess>
#include <QString>

#include <string>

// Another program holding the registry database: python3's sqlite3 module in a process of
// its own, with an exclusive lock (nobody else may even read) or an open write
// transaction (readers go on, writers wait). The lock goes when the object does.
class LockHolder {
  public:
    LockHolder(const std::string& database, bool exclusive) {
        const QString code = QStringLiteral(
            "import sqlite3, sys\n"
            "con = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
            "if sys.argv[2] == 'exclusive':\n"
            "    con.execute('PRAGMA locking_mode=EXCLUSIVE')\n"
            "    con.execute('BEGIN EXCLUSIVE')\n"
            "    con.execute('SELECT count(*) FROM sqlite_schema').fetchall()\n"
            "else:\n"
            "    con.execute('BEGIN IMMEDIATE')\n"
            "print('locked', flush=True)\n"
            "sys.stdin.read()\n");
        process_.start(QStringLiteral("python3"),
                       {QStringLiteral("-c"), code, QString::fromStdString(database),
                        exclusive ? QStringLiteral("exclusive") : QStringLiteral("write")});
        locked_ = process_.waitForReadyRead(10000) &&
                  process_.readLine().trimmed() == QByteArrayLiteral("locked");
    }
    ~LockHolder() { Release(); }
    bool Locked() const { return locked_; }
    void Release() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) process_.kill();
        process_.waitForFinished(1000);
    }

  private:
    QProcess process_;
    bool locked_ = false;
};
