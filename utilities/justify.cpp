#include "justify.h"

#include <cstring>

#include "bytes.h"
#include "digits.h"
#include "library.h"
#include "rts.h"

namespace {

constexpr char kLineFeed = '\n';

// The work buffer, its positions counted from 1, and the spare buffer through which the
// text moves.
class Layout {
 public:
  Layout(char* work, char* spare, long size, long width)
      : work_(work), spare_(spare), size_(size), width_(width) {}

  void wrap();
  void justify();
  long output_length() const;

 private:
  char& at(long position) const { return work_[position - 1]; }
  bool spaces(long from, long to) const {
    for (long p = from; p <= to && p <= size_; ++p)
      if (at(p) != ' ') return false;
    return true;
  }
  void move(long from, long to);
  void justify_line(char* line);

  char* work_;
  char* spare_;
  long size_;
  long width_;
};

// Moves the text from position `from` to the buffer's end so that it starts at `to`: what
// passes the end is dropped, and positions vacated at the end become spaces.
void Layout::move(long from, long to) {
  long count = size_ - from + 1;
  std::memcpy(spare_, &at(from), static_cast<size_t>(count));
  long kept = count < size_ - to + 1 ? count : size_ - to + 1;
  std::memcpy(&at(to), spare_, static_cast<size_t>(kept));
  if (to + kept <= size_) std::memset(&at(to + kept), ' ', static_cast<size_t>(size_ - (to + kept) + 1));
}

// Breaks the text into lines: at line feeds, before a word that runs across a line end, and
// without the spaces that would start a line after a wrapped one.
void Layout::wrap() {
  for (long end = width_; end < size_; end += width_) {
    long start = end - width_ + 1;
    if (spaces(start, size_)) return;
    for (long p = start; p < end; ++p) {
      if (at(p) == kLineFeed) {
        move(p + 1, end + 1);
        std::memset(&at(p), ' ', static_cast<size_t>(end - p));
        at(end) = kLineFeed;
        break;
      }
    }
    if (at(end) != ' ' && at(end) != kLineFeed && at(end + 1) != ' ') {
      for (long p = end; p >= start + 1; --p) {
        if (at(p) == ' ') {
          move(p + 1, end + 1);
          std::memset(&at(p + 1), ' ', static_cast<size_t>(end - p));
          break;
        }
      }
    }
    if (at(end + 1) == ' ' && at(end) != kLineFeed) {
      long first = end + 1;
      while (first <= size_ && at(first) == ' ') ++first;
      if (first <= size_) move(first, end + 1);
    }
  }
}

// Spreads a line's free spaces over its gaps, from right to left, one per gap per pass,
// until its last character reaches the line's last position.
void Layout::justify_line(char* line) {
  auto pos = [line](long c) -> char& { return line[c - 1]; };
  long content_end = width_;
  while (content_end >= 2 && pos(content_end) == ' ') --content_end;
  long gaps = 0, free_spaces = 0;
  if (content_end >= 2) {
    for (long c = 2; c <= content_end; ++c) gaps += pos(c) == ' ';
    free_spaces = width_ - content_end;
  }
  long cursor = content_end;
  while (free_spaces >= 1 && gaps >= 1) {
    while (cursor >= 2 && pos(cursor) != ' ') --cursor;
    if (cursor >= 2) {
      std::memmove(&pos(cursor + 2), &pos(cursor + 1), static_cast<size_t>(width_ - cursor - 1));
      pos(cursor + 1) = ' ';
      --free_spaces;
      while (cursor >= 2 && pos(cursor) == ' ' && free_spaces >= 1) --cursor;
    }
    if (cursor < 2 && free_spaces >= 1) cursor = width_ - free_spaces;
  }
}

// Justifies every line that is followed by a non-blank line and ends in a space; a line
// feed at a line's end becomes a space.
void Layout::justify() {
  for (long start = 1; start <= size_ - width_; start += width_) {
    long last = start + width_ - 1;
    bool justified = !spaces(start, last) && !spaces(start + width_, last + width_) && at(last) == ' ';
    if (justified) justify_line(&at(start));
    else if (at(last) == kLineFeed) at(last) = ' ';
  }
}

// Counts back from the buffer's end, a width at a time, over windows of spaces.
long Layout::output_length() const {
  long o = size_ + 1 - width_;
  while (o >= width_ && spaces(o, o + width_ - 1)) o -= width_;
  return o + width_ - 1;
}

void no_output(JustificationRecord* record) {
  bytes::put_pointer(record->output, nullptr);
  kitbag::digits::write(record->output_length, sizeof record->output_length, 0);
}

}  // namespace

int32_t Justificar(JustificationRecord* record) {
  if (record == nullptr) return kitbag::return_code;
  long input_length = static_cast<long>(kitbag::digits::read(record->input_length, 3));
  long width = static_cast<long>(kitbag::digits::read(record->width, 2));
  if (width == 0) {
    no_output(record);
    return kitbag::return_code = 0;
  }
  long size = 2 * input_length;
  void* work = nullptr;
  void* spare = nullptr;
  kitbag::return_code = CBL_ALLOC_MEM(&work, static_cast<uint32_t>(size), 1);
  if (kitbag::return_code == 0) {
    kitbag::return_code = CBL_ALLOC_MEM(&spare, static_cast<uint32_t>(size), 1);
    if (kitbag::return_code != 0) {
      int32_t failed = kitbag::return_code;
      CBL_FREE_MEM(work);
      kitbag::return_code = failed;
    }
  }
  if (kitbag::return_code != 0) {
    no_output(record);
    return kitbag::return_code;
  }

  char* text = static_cast<char*>(work);
  std::memset(spare, ' ', static_cast<size_t>(size));
  std::memcpy(text, bytes::get_pointer<const char>(record->input), static_cast<size_t>(input_length));
  std::memset(text + input_length, ' ', static_cast<size_t>(size - input_length));

  Layout layout(text, static_cast<char*>(spare), size, width);
  layout.wrap();
  layout.justify();
  long length = layout.output_length();

  kitbag::return_code = CBL_FREE_MEM(spare);
  void* result = nullptr;
  int32_t allocated = CBL_ALLOC_MEM(&result, static_cast<uint32_t>(length), 1);
  if (allocated != 0) {
    CBL_FREE_MEM(work);
    no_output(record);
    return kitbag::return_code = allocated;
  }
  std::memcpy(result, text, static_cast<size_t>(length));
  kitbag::return_code = CBL_FREE_MEM(work);
  kitbag::digits::write(record->output_length, sizeof record->output_length, static_cast<uint64_t>(length));
  bytes::put_pointer(record->output, result);
  return kitbag::return_code;
}
