/*
 * Turns database operations into requests to the Task service and the replies back into datasets,
 * values and row counts. Ordinary operations build a request and pass it to Call, which first
 * forgets the datasets read ahead; ReadDataset and ReadSimpleResult can therefore be served from
 * those only while no other call came between. Large reads bypass Call and run on a thread of
 * their own, which feeds blocks to the caller through a BlockPipe. Result sets of a stored
 * procedure stay in the accessor until the next procedure is run.
 */
#include "data/DbAccessor.h"

#include "data/BlockPipe.h"
#include "data/TaskCall.h"
#include "data/WireConvert.h"

#include <google/protobuf/arena.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

namespace mw = quorvel::mw;
using Stub = mw::Task::Stub;

namespace {

mw::SqlRequest SqlRequest(const QString& sql) {
    mw::SqlRequest request;
    request.set_sql(sql.toStdString());
    return request;
}

mw::MultiSqlRequest MultiSqlRequest(const QStringList& selects) {
    mw::MultiSqlRequest request;
    for (const QString& sql : selects) request.add_sql(sql.toStdString());
    return request;
}

mw::RecordRequest RecordRequest(const QString& table, const QString& condition) {
    mw::RecordRequest request;
    request.set_table(table.toStdString());
    request.set_condition(condition.toStdString());
    return request;
}

mw::WriteDatasetRequest WriteRequest(const TClientDataSet& dataSet, const QString& table, const QStringList& keyFields,
                                     const QString& condition) {
    mw::WriteDatasetRequest request;
    request.set_table(table.toStdString());
    for (const QString& key : keyFields) request.add_key_fields(key.toStdString());
    request.set_condition(condition.toStdString());
    *request.mutable_dataset() = DataSetToWire(dataSet);
    return request;
}

}  // namespace

// Hides the base class's Call so that a request first drops the reads held ahead; otherwise a read
// after a write could return rows from before it. They are dropped before sending, so a failed
// call loses them too.
template <class Method, class Request, class Reply>
bool TDBAccessor::Call(Method method, Request& request, Reply& reply) {
    readAhead_.clear();
    return TTaskClient::Call(method, request, reply);
}

TDBAccessor::HeldReads::iterator TDBAccessor::FindReadAhead(const QString& sql) {
    // The text must match exactly: another spacing or letter case counts as a different select.
    return std::find_if(readAhead_.begin(), readAhead_.end(), [&](const auto& read) { return read.first == sql; });
}

std::shared_ptr<const mw::Dataset> TDBAccessor::TakeReadAhead(const QString& sql) {
    const auto it = FindReadAhead(sql);
    if (it == readAhead_.end()) return nullptr;
    auto taken = std::move(it->second);
    // A held read serves once. Asking again with the same text goes to the server and so gets
    // fresh rows.
    readAhead_.erase(it);
    // No call is made on this path, so the success is recorded here.
    Record({});
    return taken;
}

bool TDBAccessor::ReadDatasets(const QStringList& selects, QList<TClientDataSet>& dataSets) {
    auto request = MultiSqlRequest(selects);
    mw::DatasetsReply reply;
    if (!Call(&Stub::ReadDatasets, request, reply)) return false;
    // The caller's list is emptied only after the call succeeded, so a failure leaves its former
    // contents.
    dataSets.clear();
    for (const auto& wire : reply.datasets()) DataSetFromWire(wire, dataSets.emplace_back());
    return true;
}

bool TDBAccessor::ReadAhead(const QStringList& selects) {
    const auto held = [&](const QString& sql) { return FindReadAhead(sql) != readAhead_.end(); };
    // When every select is held nothing is sent, which includes an empty list. If only some are
    // held, all are read again, because Call drops the held ones.
    if (std::all_of(selects.begin(), selects.end(), held)) return true;
    auto request = MultiSqlRequest(selects);
    mw::DatasetsReply reply;
    if (!Call(&Stub::ReadDatasets, request, reply)) return false;
    KeepReadAhead(selects, *reply.mutable_datasets());
    return true;
}

void TDBAccessor::KeepReadAhead(const QStringList& selects, google::protobuf::RepeatedPtrField<mw::Dataset>& read) {
    // Selects and datasets are paired by position alone, so with differing counts none is kept.
    // The later reads then simply go to the server.
    if (read.size() != selects.size()) return;
    for (int i = 0; i < selects.size(); ++i)
        readAhead_.emplace_back(selects[i], std::make_shared<mw::Dataset>(std::move(*read.Mutable(i))));
}

bool TDBAccessor::SignIn(mw::SignInRequest& request, mw::SignInReply& reply, const QStringList& readsAfter) {
    for (const QString& sql : readsAfter) request.add_reads_after(sql.toStdString());
    if (!Call(&Stub::SignIn, request, reply)) return false;
    // The selects travel with the sign-in and are answered in the same reply. They must be stored
    // after Call, which empties the list.
    KeepReadAhead(readsAfter, *reply.mutable_reads_after());
    return true;
}

bool TDBAccessor::ReadDataset(const QString& sql, TClientDataSet& dataSet, bool openAfterRead) {
    if (const auto readAhead = TakeReadAhead(sql)) {
        DataSetFromWire(*readAhead, dataSet);
        // The rows stay in the closed dataset, but RecordCount gives 0 until it is opened.
        if (!openAfterRead) dataSet.Close();
        return true;
    }
    auto request = SqlRequest(sql);
    mw::DatasetReply reply;
    if (!Call(&Stub::ReadDataset, request, reply)) return false;
    DataSetFromWire(reply.dataset(), dataSet);
    if (!openAfterRead) dataSet.Close();
    return true;
}

bool TDBAccessor::ReadLargeDataset(const QString& sql, int blockSize, TClientDataSet& dataSet) {
    bool first = true;
    // Blocks pass through the pipe as wire messages and are converted on the calling thread: the
    // first replaces fields and rows, later ones add rows. If the read fails midway, dataSet keeps
    // the blocks taken so far, so the result must be checked before its rows are used as the whole
    // answer.
    const bool ok = StreamLargeDataset<mw::Dataset>(
        sql, blockSize, [](mw::Dataset& block) { return std::move(block); },
        [&](mw::Dataset& block) {
            if (first)
                DataSetFromWire(block, dataSet);
            else
                AppendRowsFromWire(block, dataSet);
            first = false;
            return true;
        });
    if (ok) dataSet.First();
    return ok;
}

bool TDBAccessor::ReadLargeDataset(const QString& sql, int blockSize,
                                   const std::function<bool(TClientDataSet& block)>& eachBlock) {
    // Blocks are made ready on the reader's thread; only the first carries the fields.
    QList<TFieldDef> fields;
    // This flag and the fields are used only on the reader's thread, and StreamLargeDataset joins
    // that thread before it returns, so they need no lock and outlive their use.
    bool first = true;
    return StreamLargeDataset<TClientDataSet>(
        sql, blockSize,
        [&](mw::Dataset& wire) {
            TClientDataSet block;
            if (first) {
                DataSetFromWire(wire, block);
                fields = block.FieldDefs();
            } else {
                // Later blocks arrive without field definitions, so the block gets those saved
                // from the first before its rows are added.
                block.Assign(fields, {});
                AppendRowsFromWire(wire, block);
                block.First();
            }
            first = false;
            return block;
        },
        eachBlock);
}

// Runs prepare on the reader's thread and take on the calling one, so the two must not share data
// without a lock. The reader reads, prepares and puts each block into the pipe; this side takes
// them in order until the pipe is closed or something fails, then joins the thread and asks gRPC
// for the final status. A take that returns false ends the read with Cancelled.
template <class Block>
bool TDBAccessor::StreamLargeDataset(const QString& sql, int blockSize,
                                     const std::function<Block(mw::Dataset& block)>& prepare,
                                     const std::function<bool(Block& block)>& take) {
    // This read does not go through Call, so it drops the held reads and sets the session itself.
    readAhead_.clear();
    if (blockSize <= 0) return Record({TCallError::BadArgument, QStringLiteral("block size must be positive")});
    const auto channel = ConnectedChannel();
    if (!channel) return false;
    mw::LargeReadRequest request;
    request.set_session(channel->session);
    request.set_sql(sql.toStdString());
    request.set_block_size(blockSize);

    // A thread of the read's own reads and prepares the next blocks while the caller
    // takes this one, a few blocks ahead at most; the server waits for the reader.
    struct Arrival {
        // An error reported inside a reply travels the same way as a block, so it is seen only
        // after the blocks that came before it.
        TCallError error;
        Block block;
    };
    constexpr size_t kBlocksAhead = 4;
    // Up to four blocks wait here while the reader holds one more and the caller works on another,
    // so at most about six exist at once.
    BlockPipe<Arrival> pipe(kBlocksAhead);
    grpc::ClientContext context;
    // The deadline covers the whole stream, including the time the caller spends in take.
    SetDeadline(context, TaskTimeout);
    // Declared outside the thread because Finish is called on it after the join.
    std::unique_ptr<grpc::ClientReader<mw::DatasetReply>> reader;
    std::thread readerThread([&] {
        reader = channel->stub->ReadLargeDataset(&context, request);
        // A block's rows and values are many small messages: they are made in one buffer,
        // used again for every block, instead of each allocated and freed on its own.
        constexpr size_t kArenaBytes = 256 * 1024;
        std::vector<char> arenaBuffer(kArenaBytes);
        google::protobuf::ArenaOptions arenaOptions;
        arenaOptions.initial_block = arenaBuffer.data();
        arenaOptions.initial_block_size = arenaBuffer.size();
        google::protobuf::Arena arena(arenaOptions);
        // Reset destroys the reply of the round before and keeps the 256 KB buffer; a larger block
        // takes extra memory from the heap, which Reset gives back.
        for (;; arena.Reset()) {
            auto* reply = google::protobuf::Arena::CreateMessage<mw::DatasetReply>(&arena);
            // False means only that no further message comes, whether the stream ended well or
            // broke; Finish tells which.
            if (!reader->Read(reply)) break;
            Arrival arrival{ReplyToError(reply->error()), {}};
            const bool failed = !arrival.error.ok();
            // What is taken out of the block is a copy: nothing refers into the buffer after.
            if (!failed) arrival.block = prepare(*reply->mutable_dataset());
            // Put returns false once the taker has stopped. A failed reply is still delivered, and
            // then the loop ends.
            if (!pipe.Put(std::move(arrival)) || failed) break;
        }
        // Without this, Take would wait forever after the last block.
        pipe.Close();
    });

    TCallError error;
    for (;;) {
        std::optional<Arrival> arrival;
        // Only the waiting goes through RunBlocking, so on the main thread windows keep painting
        // between blocks, while take itself runs directly on the calling thread.
        RunBlocking([&] { arrival = pipe.Take(); });
        if (!arrival) break;
        error = arrival->error;
        if (!error.ok()) break;
        if (!take(arrival->block)) {
            error = {TCallError::Cancelled, QStringLiteral("the read was stopped by its receiver")};
            break;
        }
    }
    if (!error.ok()) {
        // The reader may be blocked in either of two places: TryCancel releases it from Read, Stop
        // from a Put into a full pipe. Without both, the join below could hang until the deadline.
        context.TryCancel();
        pipe.Stop();
    }
    grpc::Status status;
    RunBlocking([&] {
        readerThread.join();
        status = reader->Finish();
    });
    // An error found earlier is kept, since after TryCancel the status would usually say no more
    // than that the call was cancelled.
    if (error.ok()) error = StatusToError(status);
    return Record(error);
}

bool TDBAccessor::ReadSimpleResult(const QString& sql, QVariant& value) {
    // Only the first value of the first row counts. A held read without one gives SQL_FAILED and
    // is used up all the same.
    if (const auto readAhead = TakeReadAhead(sql)) {
        // As the server answers the read on its own.
        if (readAhead->rows_size() == 0 || readAhead->rows(0).values_size() == 0)
            return Record({mw::SQL_FAILED, QStringLiteral("the select returned no value")});
        value = ValueFromWire(readAhead->rows(0).values(0));
        return true;
    }
    auto request = SqlRequest(sql);
    mw::ValueReply reply;
    if (!Call(&Stub::ReadSimpleResult, request, reply)) return false;
    value = ValueFromWire(reply.value());
    return true;
}

bool TDBAccessor::ExecuteCommand(const QString& sql, int* rowsAffected) {
    auto request = SqlRequest(sql);
    mw::ExecuteReply reply;
    if (!Call(&Stub::ExecuteCommand, request, reply)) return false;
    if (rowsAffected != nullptr) *rowsAffected = int(reply.rows_affected());
    return true;
}

bool TDBAccessor::ExecuteSql(const QString& sql, QString* valueBack) {
    mw::ExecuteRequest request;
    request.set_sql(sql.toStdString());
    // The server is told whether a value is wanted, so callers that pass null do not ask for one.
    request.set_want_value(valueBack != nullptr);
    mw::ExecuteReply reply;
    if (!Call(&Stub::ExecuteSql, request, reply)) return false;
    if (valueBack != nullptr) *valueBack = ValueFromWire(reply.value(), TFieldType::String).toString();
    return true;
}

bool TDBAccessor::ExecuteBatchSql(const QStringList& statements, QList<int>* rowsAffected) {
    // Cleared before the call, so after a failure the list is empty and does not show counts from
    // an earlier batch.
    if (rowsAffected != nullptr) rowsAffected->clear();
    mw::BatchRequest request;
    for (const QString& statement : statements) request.add_statements(statement.toStdString());
    mw::ExecuteReply reply;
    if (!Call(&Stub::ExecuteBatchSql, request, reply)) return false;
    if (rowsAffected != nullptr) {
        for (const qint64 rows : reply.statement_rows()) rowsAffected->append(int(rows));
    }
    return true;
}

bool TDBAccessor::AppendRecord(const QString& table, const TQBParcel& values) {
    // An append selects no existing rows, so its condition stays empty.
    auto request = RecordRequest(table, {});
    *request.mutable_parcel() = ParcelToWire(values);
    mw::ExecuteReply reply;
    return Call(&Stub::AppendRecord, request, reply);
}

bool TDBAccessor::AppendRecord(const QString& table, const TClientDataSet& dataSet) {
    auto request = RecordRequest(table, {});
    *request.mutable_dataset() = CurrentRecordToWire(dataSet);
    mw::ExecuteReply reply;
    return Call(&Stub::AppendRecord, request, reply);
}

bool TDBAccessor::UpdateRecord(const QString& table, const QString& condition, const TQBParcel& values) {
    auto request = RecordRequest(table, condition);
    *request.mutable_parcel() = ParcelToWire(values);
    mw::ExecuteReply reply;
    return Call(&Stub::UpdateRecord, request, reply);
}

bool TDBAccessor::UpdateRecord(const QString& table, const QString& condition, const TClientDataSet& dataSet) {
    auto request = RecordRequest(table, condition);
    *request.mutable_dataset() = CurrentRecordToWire(dataSet);
    mw::ExecuteReply reply;
    return Call(&Stub::UpdateRecord, request, reply);
}

bool TDBAccessor::WriteDataset(const TClientDataSet& dataSet, const QString& table, const QStringList& keyFields,
                               const QString& condition) {
    auto request = WriteRequest(dataSet, table, keyFields, condition);
    mw::ExecuteReply reply;
    return Call(&Stub::WriteDataset, request, reply);
}

bool TDBAccessor::UpdateDataset(const TClientDataSet& dataSet, const QString& table, const QStringList& keyFields,
                                const QString& condition) {
    // The request is the same as WriteDataset's; only the service method differs.
    auto request = WriteRequest(dataSet, table, keyFields, condition);
    mw::ExecuteReply reply;
    return Call(&Stub::UpdateDataset, request, reply);
}

bool TDBAccessor::BeginTrans() {
    // Starting a transaction also goes through Call, so rows read ahead before it are not served
    // inside it.
    mw::SessionRequest request;
    mw::ExecuteReply reply;
    return Call(&Stub::BeginTrans, request, reply);
}

bool TDBAccessor::CommitTrans() {
    mw::SessionRequest request;
    mw::ExecuteReply reply;
    return Call(&Stub::CommitTrans, request, reply);
}

bool TDBAccessor::RollbackTrans() {
    mw::SessionRequest request;
    mw::ExecuteReply reply;
    return Call(&Stub::RollbackTrans, request, reply);
}

bool TDBAccessor::CheckValueExists(const QStringList& sql, bool& exists) {
    // The strings are the lines of one statement, not several: "select 1" and "from t" are sent as
    // a single text with a line break between, so the pieces need no trailing spaces.
    auto request = SqlRequest(sql.join(QLatin1Char('\n')));
    mw::ExistsReply reply;
    if (!Call(&Stub::CheckValueExists, request, reply)) return false;
    exists = reply.exists();
    return true;
}

bool TDBAccessor::GenerateId(const QString& table, const QString& keyField, const QString& mask, QVariant& id) {
    mw::GenerateIdRequest request;
    request.set_table(table.toStdString());
    request.set_key_field(keyField.toStdString());
    request.set_mask(mask.toStdString());
    mw::ValueReply reply;
    if (!Call(&Stub::GenerateId, request, reply)) return false;
    // id is written only on success; after a failure it still holds what the caller put there.
    id = ValueFromWire(reply.value());
    return true;
}

// The wire type is taken from the QVariant itself, so an id turned into text beforehand is sent as
// text.
bool TDBAccessor::FreeUnusedId(const QString& table, const QString& keyField, const QVariant& id) {
    mw::FreeIdRequest request;
    request.set_table(table.toStdString());
    request.set_key_field(keyField.toStdString());
    *request.mutable_value() = ValueToWire(id, FieldTypeOfVariant(id));
    mw::ExecuteReply reply;
    return Call(&Stub::FreeUnusedId, request, reply);
}

bool TDBAccessor::ReadStoredProcDataset(const QString& procName, TQBParcel& params) {
    // Emptied first, so after a failed call GetStoredProcDataset cannot hand out the results of
    // the procedure before.
    procResults_.clear();
    mw::StoredProcRequest request;
    request.set_procedure(procName.toStdString());
    *request.mutable_params() = ParcelToWire(params);
    mw::StoredProcReply reply;
    if (!Call(&Stub::RunStoredProc, request, reply)) return false;
    mw::Parcel outputs;
    for (const mw::Good& good : reply.params().goods()) {
        // Pure inputs are left out of the merge, so only parameters the procedure may set are
        // written back into params.
        if (good.direction() != mw::PD_INPUT) *outputs.add_goods() = good;
    }
    MergeParcelFromWire(outputs, params);
    for (const mw::Dataset& result : reply.results()) {
        procResults_.append(TClientDataSet());
        DataSetFromWire(result, procResults_.last());
    }
    return true;
}

bool TDBAccessor::GetStoredProcDataset(int index, TClientDataSet& dataSet) {
    // Indexes start at 0: with two result sets, 0 and 1 are valid and 2 gives BadArgument.
    if (index < 0 || index >= procResults_.size()) {
        return Record(
            {TCallError::BadArgument,
             QStringLiteral("no result set %1; the procedure returned %2").arg(index).arg(procResults_.size())});
    }
    // The result is copied, not moved, so the same index can be fetched again until the next
    // procedure runs.
    dataSet = procResults_[index];
    return Record({});
}
