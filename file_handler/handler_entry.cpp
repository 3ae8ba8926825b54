// TABRELAY: the callable file handler entry. Decides whether a call is this handler's own
// (a MySQL table) or not, passes every other call unchanged to the run-time's file handler
// FHREDIR, and for its own calls dispatches to the operations and returns the status word
// as the FCD's file status.
#include "cbl_export.h"
#include "connection.h"
#include "fcd.h"
#include "operations.h"
#include "rts.h"
#include "tabrelay_state.h"

namespace tabrelay {

namespace {

// FHREDIR gets the caller's own two references; its status stands in the FCD.
int32_t pass_on(void* operation, Fcd& fcd) {
  int32_t result = FHREDIR(operation, &fcd);
  set_status(fcd.status());
  return result;
}

// The operations that read the record area or write into it.
bool uses_record_area(OperationClass kind) {
  switch (kind) {
    case OperationClass::ReadNext:
    case OperationClass::ReadPrevious:
    case OperationClass::ReadRandom:
    case OperationClass::Start:
    case OperationClass::Write:
    case OperationClass::Rewrite:
    case OperationClass::Delete: return true;
    default: return false;
  }
}

// Whether an OPEN of the FCD's name may go on. Refused before anything is sent: a table name
// longer than what is kept of it (9/004), a longer connection field (9/027), and, while a
// file is open, a host, port, user or database other than the connection's (9/027): the
// file's rows would otherwise land in another table, database or server. While no file is
// open (the connection is left by an OPEN that failed after connecting), such an OPEN closes
// the connection and connects with its own fields, as after the last CLOSE.
bool name_may_open(const Fcd& fcd) {
  TabrelayState& s = state();
  switch (check_mysql_file_name(fcd)) {
    case NameFit::TableTooLong: fail(status::kNoColumns, message::kNoDefinition); return false;
    case NameFit::ConnectionFieldTooLong:
      fail(status::kNoConnection, message::kDeviceNotAvailable);
      return false;
    case NameFit::Fits: break;
  }
  if (s.binding_passed == ' ') return true;  // this OPEN connects with its own fields
  MysqlFileName name;
  split_mysql_file_name(fcd, name);
  if (server_fields(name) == s.connected_server) return true;
  if (s.open_file_count < 1) {
    close_connection();
    set_status(status::kOk);
    return true;
  }
  fail(status::kNoConnection, message::kDeviceNotAvailable);
  return false;
}

void run_own_call(uint8_t* operation, Fcd& fcd, OperationClass kind) {
  TabrelayState& s = state();
  fcd.set_ownership(kOwnershipMark);
  set_status(status::kOk);
  fcd.set_status(status::kOk);
  s.context.record = fcd.record_address();

  if (kind == OperationClass::Open) {
    if (fcd.file_handle() == nullptr && !name_may_open(fcd)) return;
    if (s.binding_passed == ' ') {
      run_binding_step(fcd);
      if (!status_ok()) return;
    }
    // An OPEN of an FCD whose handle is set passes the binding step without connecting; the
    // flag stays a space then, so that the next OPEN connects before it asks the server.
    if (connection_open()) s.binding_passed = '1';
    table_open(operation, fcd);
    return;
  }
  if (fcd.file_handle() == nullptr) {
    fail(status::kNotOpen, message::kNotOpen);
    return;
  }
  load_call_context(fcd);
  if (uses_record_area(kind) && s.context.record == nullptr &&
      fcd.open_mode() != kOpenModeClosed) {
    // Nothing can be read into or taken from a record area the FCD does not give.
    fail(status::kNoRecordArea, message::kNoRecordArea);
    return;
  }
  switch (kind) {
    case OperationClass::Close: table_close(operation, fcd); break;
    case OperationClass::ReadNext:
    case OperationClass::ReadPrevious:
    case OperationClass::ReadRandom: read_record(operation, fcd); break;
    case OperationClass::Start:
      position_start(operation, fcd);
      if (s.context.block) s.context.block->set_result_set(s.context.result_set);
      break;
    case OperationClass::Write: write_record(operation, fcd); break;
    case OperationClass::Rewrite: rewrite_record(operation, fcd); break;
    case OperationClass::Delete: delete_record(operation, fcd); break;
    case OperationClass::Unlock: release_lock_for_unlock(operation, fcd); break;
    default: break;  // nothing is done: "00" with "Não implementado."
  }
}

}  // namespace

void load_call_context(Fcd& fcd) {
  TabrelayState& s = state();
  CallContext& c = s.context;
  c.block = PerTableBlock::at(fcd.file_handle());
  if (s.registry_match) c.block->set_table_descriptor(s.registry_match);
  c.descriptor = c.block->table_descriptor();
  c.key_map = c.descriptor ? c.descriptor->key_map() : nullptr;
  c.result_set = c.block->result_set();
}

}  // namespace tabrelay

using namespace tabrelay;

// Operation code (2 bytes; only the second is read) and FCD (100 bytes). Result: FHREDIR's
// for a passed-on call, 0 for an own call. A call without either parameter does nothing.
CBL_ENTRY int32_t TABRELAY(void* operation, void* fcd_raw) {
  if (operation == nullptr || fcd_raw == nullptr) return 0;
  TabrelayState& s = state();
  Fcd& fcd = *Fcd::at(fcd_raw);
  uint8_t* op = static_cast<uint8_t*>(operation);
  int32_t result = 0;

  set_message(message::kNotImplemented);
  const OperationClass kind = classify_operation(op[1]).kind;
  if (fcd.name_address() == nullptr || kind == OperationClass::CommitRollback) {
    result = pass_on(operation, fcd);
  } else {
    s.registry_match = nullptr;
    const bool own =
        fcd.is_owned() || (fcd.name_address()[0] == '@' && kind == OperationClass::Open);
    if (own) {
      run_own_call(op, fcd, kind);
    } else {
      clear_extra_texts_fully();
      result = pass_on(operation, fcd);
    }
  }
  s.equal_mask = 0;
  fcd.set_status(s.status);
  return result;
}
