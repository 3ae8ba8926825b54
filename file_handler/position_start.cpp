// START, and the positioning that READ runs.
#include <cstring>
#include <string_view>

#include "command_execution.h"
#include "fcd.h"
#include "key_condition.h"
#include "operations.h"
#include "positioning.h"
#include "rts.h"
#include "sql_builder.h"
#include "row_to_record.h"
#include "sql_value.h"
#include "tabrelay_state.h"
#include "text.h"

namespace tabrelay {

namespace {

struct Relation {
  std::string_view op;
  char direction;
};

Relation relation_of(uint8_t code) {
  switch (code) {
    case 0xE8:
    case 0xE9: return {" = ", kDirectionEqual};
    case 0xEA: return {" > ", kDirectionForward};
    case 0xEB: return {" >= ", kDirectionForward};
    case 0xFE: return {" < ", kDirectionBackward};
    default: return {" <= ", kDirectionBackward};
  }
}

// The extra ORDER BY text's first 256 characters, as they stand, make the ORDER BY clause.
// Returns false when the caller's text goes on beyond them (it would be cut).
bool take_extra_order(PositioningTexts& t) {
  const char* extra = state().extra_order;
  const size_t given = text::length_to_nul(extra, kExtraOrderWidth);
  const size_t width = decltype(t.order_by)::kWidth;
  if (text::trimmed_length(extra, given) > width) return false;
  const size_t n = given < width ? given : width;
  std::memcpy(t.order_by.bytes, extra, n);
  t.order_by.set_length(n);
  return true;
}

// Builds one statement in the command text and returns its length; 0 (command text empty)
// when it does not fit.
size_t build_statement(std::string_view head, bool with_order) {
  const PositioningTexts& t = positioning_texts();
  SqlBuilder b = SqlBuilder::fresh_statement(state().command, kCommandWidth);
  b.append(head).append(current_table_name()).append(t.use_index.view()).append(" WHERE ");
  b.append(t.row_condition.view());
  if (with_order) b.append(t.order_by.view()).append(t.limit.view());
  if (!b.overflowed()) return b.length();
  clear_command();
  return 0;
}

// Nothing is sent: the statement would have been cut. The extra texts are spent as if it
// had gone out.
void refuse() {
  clear_extra_texts();
  refuse_statement_too_long();
}

// The COUNT probe of an equal relation: "00" when at least one row has the key, "23" when
// the probe counted none. A probe that failed keeps the failure's own status and message
// (9/201 for a lost connection, 9/200 with the server's text): the key's absence is not
// known then, and a caller that writes on "23" must not take the failure for it.
void count_probe() {
  TabrelayState& s = state();
  MYSQL_RES* probe = nullptr;
  const size_t length = build_statement("SELECT COUNT(*) FROM ", false);
  if (length == 0) {
    refuse();
    return;
  }
  send_built_statement(s.command, &probe, length);
  if (probe == nullptr) {
    if (status_ok()) fail(status::kNotFound, message::kRecordNotFound);
    return;
  }
  MYSQL_ROW row = s.mysql.fetch_row(probe);
  const char* count = row ? row[0] : nullptr;
  const RtsDecimal n = count ? rts_numval(count, text::length_to_nul(count, 2048)) : RtsDecimal{};
  if (n.integer == 0 && n.fraction == 0) fail(status::kNotFound, message::kRecordNotFound);
  s.mysql.free_result(probe);
}

}  // namespace

void run_positioning(uint8_t start_code, Fcd& fcd) {
  TabrelayState& s = state();
  CallContext& c = s.context;
  if (fcd.open_mode() == kOpenModeClosed) {
    set_status(status::kFileClosed);
    return;
  }
  ReleaseResultSet();
  clear_command();
  c.block->set_pending_row(nullptr);

  PositioningTexts& t = positioning_texts();
  const Relation r = relation_of(start_code);
  set_relation(r.op);
  c.block->set_direction(r.direction);
  set_sort_direction(r.direction == kDirectionBackward ? " DESC" : " ASC");

  for (int k = 0; k < 8; ++k) t.equal_flags[k] = (s.equal_mask >> k) & 1;
  build_key_condition(fcd);
  std::memset(t.equal_flags, 0, sizeof t.equal_flags);

  bool fits = true;
  t.use_index.clear();
  if (extra_where_set()) {
    // The caller's text replaces the key's condition whole.
    t.row_condition.clear();
    const size_t n = text::length_to_nul(s.extra_where, kExtraWhereWidth);
    std::memcpy(t.row_condition.bytes, s.extra_where, n);
    t.row_condition.set_length(n);
  } else {
    fits = !t.row_condition.overflowed;
    // The index name up to its NUL, at most the 64 characters of its field: a name that
    // fills the field has no NUL, and the spaces that follow it in the work copy are not
    // part of the name.
    const char* index = t.index_name.bytes;
    SqlBuilder b(t.use_index.bytes, decltype(t.use_index)::kWidth + 1);
    b.append(" USE INDEX(").append_identifier(index, kNameWidth).append(")");
    t.use_index.set_length(b.length());
    fits = fits && !b.overflowed();
  }
  t.order_by.clear();
  if (extra_order_set()) {
    fits = fits && take_extra_order(t);
  } else {
    SqlBuilder b(t.order_by.bytes, decltype(t.order_by)::kWidth + 1);
    b.append(" ORDER BY ").append(t.order_list.view());
    t.order_by.set_length(b.length());
    fits = fits && !t.order_list.overflowed && !b.overflowed();
  }
  std::memset(s.extra_order, ' ', kExtraOrderWidth);

  set_status(status::kOk);
  if (!fits) {
    refuse();
  } else if (r.direction == kDirectionEqual) {
    count_probe();
  }
  if (status_ok()) {
    if (const size_t length = build_statement("SELECT * FROM ", true); length == 0) {
      refuse();
    } else {
      t.limit.clear();
      send_built_statement(s.command, &c.result_set, length);
      fill_message(' ');
      if (status_ok()) {
        if (c.result_set == nullptr) {
          set_status(status::kAtEnd);
        } else if (!result_matches_columns(c.result_set, *c.descriptor)) {
          ReleaseResultSet();
          report_changed_definition();
        } else if (static_cast<uint32_t>(s.mysql.num_rows(c.result_set)) < 1) {
          set_status(status::kNotFound);
        }
      } else {
        ReleaseResultSet();
      }
    }
  }
  clear_condition_texts();
  c.block->set_result_set(c.result_set);
}

void position_start(uint8_t* operation, Fcd& fcd) { run_positioning(operation[1], fcd); }

}  // namespace tabrelay
