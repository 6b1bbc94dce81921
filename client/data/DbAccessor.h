#pragma once
// The desk's way to run SQL and record operations on the server's database.
// Every operation blocks its caller (not the GUI, see CallRunner.h) and answers
// true on success; GetLastError tells why one failed.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "data/ClientDataSet.h"
#include "data/QBParcel.h"
#include "data/TaskClient.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace google::protobuf {
template <typename T>
class RepeatedPtrField;
}

namespace quorvel::mw {
class Dataset;
class SignInRequest;
class SignInReply;
}

class TDBAccessor : public TTaskClient {
public:
    // `openAfterRead` false leaves the filled dataset closed until Open().
    bool ReadDataset(const QString& sql, TClientDataSet& dataSet, bool openAfterRead = true);
    // The server streams blocks of `blockSize` rows; the first carries the fields.
    bool ReadLargeDataset(const QString& sql, int blockSize, TClientDataSet& dataSet);
    // The same read handed over block by block on the caller's thread, so only one
    // block is held at a time: each holds the fields and that block's rows only (an
    // empty result still gives one block, with the fields). `eachBlock` answering
    // false stops the read, which then fails with TCallError::Cancelled.
    bool ReadLargeDataset(const QString& sql, int blockSize,
                          const std::function<bool(TClientDataSet& block)>& eachBlock);
    // Selects that do not depend on each other, read in one call: one dataset each, in order.
    bool ReadDatasets(const QStringList& selects, QList<TClientDataSet>& dataSets);
    // Reads the selects now, in one call, for the reads that follow: the next ReadDataset
    // or ReadSimpleResult of exactly one of these texts takes its result without a call.
    // Any other call drops what was not taken, which may be stale by then. A failed
    // read-ahead leaves the reads to make their own calls. When every text is held
    // already, no call is made.
    bool ReadAhead(const QStringList& selects);
    // Drops what was read ahead and not taken: the work that read it ahead is over.
    void DropReadAhead() { readAhead_.clear(); }
    // First column of the first row; invalid QVariant for NULL or no row.
    bool ReadSimpleResult(const QString& sql, QVariant& value);
    bool ExecuteCommand(const QString& sql, int* rowsAffected = nullptr);
    // Asks the server for the first column of the first row, as text, when `valueBack` is given.
    bool ExecuteSql(const QString& sql, QString* valueBack = nullptr);
    // All statements or none. `rowsAffected`, when given, receives the rows each
    // statement changed, in order (empty when the batch fails).
    bool ExecuteBatchSql(const QStringList& statements, QList<int>* rowsAffected = nullptr);

    bool AppendRecord(const QString& table, const TQBParcel& values);
    bool AppendRecord(const QString& table, const TClientDataSet& dataSet);  // its current record
    bool UpdateRecord(const QString& table, const QString& condition, const TQBParcel& values);
    bool UpdateRecord(const QString& table, const QString& condition, const TClientDataSet& dataSet);
    // Inserts every row.
    bool WriteDataset(const TClientDataSet& dataSet, const QString& table, const QStringList& keyFields,
                      const QString& condition = {});
    // Updates each row, found by its key fields.
    bool UpdateDataset(const TClientDataSet& dataSet, const QString& table, const QStringList& keyFields,
                       const QString& condition = {});

    // The server counts the serial number and writes the sign-in in one transaction.
    // The selects of readsAfter are read in the same call once it is written, and are
    // held as ReadAhead holds its reads.
    bool SignIn(quorvel::mw::SignInRequest& request, quorvel::mw::SignInReply& reply,
                const QStringList& readsAfter = {});

    bool BeginTrans();
    bool CommitTrans();
    bool RollbackTrans();

    // The statement is the lines of `sql` joined; `exists` tells whether the first value
    // it returns (a count) is above 0. No row, or NULL, counts as 0.
    bool CheckValueExists(const QStringList& sql, bool& exists);
    // The next free key of `table`: mask "XX" gives two-digit text, "A" an integer.
    bool GenerateId(const QString& table, const QString& keyField, const QString& mask, QVariant& id);
    bool FreeUnusedId(const QString& table, const QString& keyField, const QVariant& id);

    // Output goods come back into `params`; the result sets are kept for GetStoredProcDataset.
    bool ReadStoredProcDataset(const QString& procName, TQBParcel& params);
    bool GetStoredProcDataset(int index, TClientDataSet& dataSet);
    int StoredProcDatasetCount() const { return int(procResults_.size()); }

private:
    // Every call drops the reads made ahead: they may be stale once anything else ran.
    template <class Method, class Request, class Reply>
    bool Call(Method method, Request& request, Reply& reply);
    // Datasets read ahead, each with the text it was read for.
    using HeldReads = std::vector<std::pair<QString, std::shared_ptr<const quorvel::mw::Dataset>>>;
    HeldReads::iterator FindReadAhead(const QString& sql);
    // The dataset read ahead for exactly this text, taken out; null when there is none.
    std::shared_ptr<const quorvel::mw::Dataset> TakeReadAhead(const QString& sql);
    // Holds each select's dataset, taken out of `read`, when there is one per select.
    void KeepReadAhead(const QStringList& selects, google::protobuf::RepeatedPtrField<quorvel::mw::Dataset>& read);

    // Streams the blocks of a select: each is made ready by `prepare` on a reader thread as
    // it arrives, and handed to `take` on the caller's; false from take stops the read.
    template <class Block>
    bool StreamLargeDataset(const QString& sql, int blockSize,
                            const std::function<Block(quorvel::mw::Dataset& block)>& prepare,
                            const std::function<bool(Block& block)>& take);

    QList<TClientDataSet> procResults_;
    HeldReads readAhead_;
};
