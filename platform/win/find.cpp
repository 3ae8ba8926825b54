// Folder listings: a search takes the folder's matching names when it starts and hands
// them out one by one, examining each entry as it is delivered.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "win32_find.h"

namespace {

// One search: the folder it lists, the matching names sorted when it started, and the index of the
// next name to examine.
struct Search {
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// Holds every handle returned by FindFirstFileA and not yet closed. search_of only compares
// pointers against this set, so a foreign or closed handle is rejected without being read.
std::set<Search*>& open_searches() {
  static std::set<Search*> searches;
  return searches;
}

Search* search_of(HANDLE handle) {
  auto* search = static_cast<Search*>(handle);
  return open_searches().count(search) ? search : nullptr;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// "*" and "?" wildcards, without regard to case.
bool wildcard_match(const char* mask, const char* name) {
  // After a mismatch following a '*', the star is retried one name character further on. Mask
  // "a*c" against "abcbc" first matches the c at index 2, finds "bc" left over, and ends with the
  // star taking "bcb".
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*mask == '*') {
      star = mask++;
      resume = name;
    } else if (*mask == '?' || (*mask && upper(*mask) == upper(*name))) {
      ++mask;
      ++name;
    } else if (star) {
      mask = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == '\0';
}

bool mask_matches(const std::string& mask, const std::string& name) {
  if (wildcard_match(mask.c_str(), name.c_str())) return true;
  // A trailing ".*" stands for any extension, none included.
  size_t n = mask.size();
  // Without this second try, "readme.*" would not match "readme", since the first pass finds no
  // dot in the name.
  return n >= 2 && mask.compare(n - 2, 2, ".*") == 0 &&
         wildcard_match(mask.substr(0, n - 2).c_str(), name.c_str());
}

// "." and ".." first, then by upper-case form, then by the bytes themselves.
bool listing_order(const std::string& a, const std::string& b) {
  auto rank = [](const std::string& s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
  if (rank(a) != rank(b)) return rank(a) < rank(b);
  std::string ua = a, ub = b;
  std::transform(ua.begin(), ua.end(), ua.begin(), upper);
  std::transform(ub.begin(), ub.end(), ub.begin(), upper);
  // Names equal apart from case, such as "A" and "a", fall back to byte order, so the sort always
  // gets one fixed order, here "A" first.
  return ua != ub ? ua < ub : a < b;
}

FILETIME file_time(const struct timespec& t) {
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;  // 1970-01-01 in 1601 intervals
  uint64_t value = kUnixEpoch + static_cast<uint64_t>(t.tv_sec) * 10000000ull +
                   static_cast<uint64_t>(t.tv_nsec) / 100;
  // The 64-bit count is split into its low and high halves; one second and 500 ns after 1970 gives
  // kUnixEpoch plus 10000005.
  return {static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

// Fills the caller's record with the next entry that still exists; false when none is left.
bool deliver_next(Search& search, WIN32_FIND_DATAA* data) {
  // A name whose entry was removed after the listing fails lstat and is skipped.
  while (search.next < search.names.size()) {
    const std::string& name = search.names[search.next++];
    std::string path = search.folder + "/" + name;
    struct stat status, link_status;
    if (lstat(path.c_str(), &link_status) != 0) continue;
    bool is_link = S_ISLNK(link_status.st_mode);
    // A symbolic link reports its target's type, size and times but keeps the reparse-point
    // attribute; a link whose target is gone reports itself.
    if (!is_link || stat(path.c_str(), &status) != 0) status = link_status;
    WIN32_FIND_DATAA entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwFileAttributes = win32_attributes_of(status, is_link);
    // stat keeps no creation time; the last write time stands in for it.
    entry.ftCreationTime = file_time(status.st_mtim);
    entry.ftLastAccessTime = file_time(status.st_atim);
    entry.ftLastWriteTime = file_time(status.st_mtim);
    uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    entry.nFileSizeHigh = static_cast<DWORD>(size >> 32);
    entry.nFileSizeLow = static_cast<DWORD>(size);
    // The listing kept only names shorter than MAX_PATH, which bounds this copy with its
    // terminator.
    std::memcpy(entry.cFileName, name.c_str(), name.size() + 1);
    std::memcpy(data, &entry, FIND_DATA_RECORD_SIZE);
    return true;
  }
  // The names are released once the search is exhausted; the handle stays open and later calls
  // return false at once.
  search.names.clear();
  search.names.shrink_to_fit();
  return false;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string text = pattern;
  size_t slash = text.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : text.substr(0, slash);
  std::string mask = slash == std::string::npos ? text : text.substr(slash + 1);
  if (mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* search = new Search{folder, {}, 0};
  // Names are taken once, here; entries added to the folder later are never delivered.
  while (const dirent* d = readdir(dir))
    if (std::strlen(d->d_name) < MAX_PATH && mask_matches(mask, d->d_name))
      search->names.emplace_back(d->d_name);
  closedir(dir);
  std::sort(search->names.begin(), search->names.end(), listing_order);
  if (!deliver_next(*search, data)) {
    delete search;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A search is registered only after its first entry was delivered, so a failed start leaves no
  // handle behind.
  open_searches().insert(search);
  return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
  Search* search = search_of(handle);
  if (!search || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE_;
  }
  if (deliver_next(*search, data)) return TRUE_;
  SetLastError(ERROR_NO_MORE_FILES);
  return FALSE_;
}

BOOL FindClose(HANDLE handle) {
  Search* search = search_of(handle);
  if (!search) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE_;
  }
  // Unregistered before deletion, so later calls with the same handle fail with
  // ERROR_INVALID_HANDLE.
  open_searches().erase(search);
  delete search;
  return TRUE_;
}
