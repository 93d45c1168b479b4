#pragma once
// Record.mdb: the device registry SAVEPRO and the reading log SAVEDATA in one SQLite file in
// the data folder, or in a PostgreSQL data base several stations share (each station's rows
// carry its name). This class sends every statement the system sends. Each operation opens its
// own connection, works and closes it again, so the file is free between operations; every
// value is bound, never spliced into the statement text. Failures come back as results whose
// error text names the file and the reason; nothing throws.
#include "common/result.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrel {

namespace db {
class Engine;
}

// A reading log on a PostgreSQL server: `postgresql://USER[:PASSWORD]@HOST[:PORT]/DB`, where
// HOST may be a percent-encoded socket folder ("%2Fvar%2Frun%2Fpostgresql"); no password in
// the address reads it from ~/.pgpass or PGPASSWORD. `station` names this station's rows.
struct SharedLog {
    QString url;
    QString station;
};

using DbStatus = Result<>;

// One row of the registry as the alias loads return it.
struct AliasRow {
    int address = 0;
    QString alias;
};

using AliasListResult = Result<std::vector<AliasRow>>; // ascending address
using AliasResult = Result<std::optional<QString>>;    // nullopt: ALIAS is NULL

// One reading to append: the time in whole seconds since the epoch (written as local time),
// the raw register value, the quantity name and the bus address.
struct LogRow {
    qint64 readTime = 0;
    uint16_t value = 0;
    int address = 0;
    QString protype;
    qint64 seq = 0; // on a shared log: the reading's number among its station's readings
};

// One logged reading as the history queries return it.
struct ReadingRecord {
    QDateTime readTime;
    QString readValue;
    QString protype;
    int address = 0;
};

using ReadingsResult = Result<std::vector<ReadingRecord>>;

// The history dialog's question: readings with from <= READTIME < to, of one address or, with
// address 0, of every device; on a shared log of one station (empty: this one).
struct ReadingQuery {
    QDateTime from;
    QDateTime to;
    int address = 0;
    QString station;
};

// A question fixed at one moment: only rows logged by then (row id up to lastRowId) belong to
// it, so readings logged later change neither its count nor its pages.
struct ReadingSnapshot {
    ReadingQuery query;
    qint64 lastRowId = 0;
    qint64 count = 0;
};

using SnapshotResult = Result<ReadingSnapshot>;

// One logged reading as SAVEDATA holds it; the row id orders the rows of one reading.
struct LoggedReading {
    qint64 rowId = 0;
    QString readTime; // "yyyy-MM-dd HH:mm:ss"
    QString readValue;
    QString protype;
    int address = 0;
};

using PageResult = Result<std::vector<LoggedReading>>;

// The outcome of a maintenance command: a message for the operator either way, the success
// message as its value.
using MaintenanceResult = Result<QString>;

class RecordDb {
public:
    static constexpr const char *FileName = "Record.mdb";
    static constexpr const char *TimeFormat = "yyyy-MM-dd HH:mm:ss";

    explicit RecordDb(const QString &dataFolder, const SharedLog &shared = {});

    QString dataFolder() const { return m_folder; }
    QString filePath() const { return m_path; }
    // The log as the operator reads it: the file's path, or the server's address.
    QString shownName() const;
    // True when the log is shared by several stations; `station` is this station's name there.
    bool shared() const;
    QString station() const { return m_shared.station; }
    SharedLog sharedLog() const { return m_shared; }
    // Why `url` cannot name a shared log, or nothing when it can.
    static std::optional<QString> sharedLogProblem(const QString &url);
    // This computer's name: the station's name unless one is given.
    static QString defaultStation();
    QString exportPath() const; // export/address.txt

    // Opens the file once (creating it when missing) and reports whether it can be used.
    DbStatus check() const;

    // SAVEPRO: one address.
    DbStatus setAlias(int address, const QString &alias) const;
    DbStatus setCodes(int address, uint8_t mixpro, uint8_t protype) const;
    AliasResult readAlias(int address) const;
    // All 255 rows in address order; NULL aliases become " " (for the polling grid).
    AliasListResult loadAliases() const;
    // The same rows for the history dialog's device list; NULL aliases become "". On a shared
    // log those of `station` (empty: this one).
    AliasListResult deviceList(const QString &station = {}) const;
    // The stations of a shared log, by name; this one only on the file.
    Result<QStringList> stations() const;

    // SAVEDATA: appends all rows in one transaction; on failure nothing is written.
    DbStatus appendReadings(const std::vector<LogRow> &rows) const;
    // The highest row id of SAVEDATA (0 when empty); rows are only appended, so it grows by
    // the rows each append adds. On a shared log: the highest sequence number of this station.
    DbStatus lastReadingId(qint64 &id) const;
    // Whether the `rows` readings numbered from `first` on (row ids on the file, this
    // station's sequence numbers on a shared log) are all logged.
    DbStatus landed(qint64 first, qint64 rows, bool &all) const;
    // Readings with from <= READTIME < to, by address then time.
    ReadingsResult readings(const QDateTime &from, const QDateTime &to) const;
    // Readings of one address with from <= READTIME < to, by time.
    ReadingsResult readings(int address, const QDateTime &from, const QDateTime &to) const;

    // Fixes `query` at this moment: the last row id (on a shared log the station's last reading
    // number) and the count of its readings up to it.
    SnapshotResult snapshot(const ReadingQuery &query) const;
    // Up to `limit` readings of `s` following `after` (from the first when null), in the order
    // address, time, row id. Each page opens and closes its own connection, so no read stays
    // open between pages to hold up a flush of the reading log.
    PageResult readingsPage(const ReadingSnapshot &s, const LoggedReading *after, int limit) const;

    // Maintenance: the temperature rows to export/address.txt; a table with the registry's
    // columns plus the missing addresses of SAVEPRO; two columns added to Data_RH.
    MaintenanceResult exportTemperature() const;
    MaintenanceResult createRegistry(const QString &tableName) const;
    MaintenanceResult extendDataRh() const;

    // A table name typed by the operator that may be used as an identifier.
    static bool validTableName(const QString &name);
    // The local time of `t` as READTIME holds it.
    static QString timeText(const QDateTime &t);

private:
    // A condition on this station's rows (or `station`'s) on a shared log, with its values;
    // the condition as it is on the file.
    struct Scope {
        QString condition;
        QVariantList values;
    };
    Scope own(const QString &condition, const QVariantList &values, const QString &station = {}) const;
    DbStatus updateRow(int address, const QString &set, const QVariantList &values) const;
    AliasListResult aliasRows(const QString &nullText, const QString &station) const;
    ReadingsResult readRange(const QString &condition, const QVariantList &values,
                             const QString &order) const;

    QString m_folder;
    QString m_path;
    SharedLog m_shared;                         // none on the file
    std::shared_ptr<const db::Engine> m_file;   // Record.mdb; the maintenance commands' file
    std::shared_ptr<const db::Engine> m_engine; // where the readings and the registry are
};

} // namespace kestrel
