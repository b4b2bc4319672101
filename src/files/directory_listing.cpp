// Directory listing over host directories. The host has no find-first, so
// the directory is read whole, filtered by the search attribute and the
// mask, and sorted by name: the order the callers see is stable.
#include "files/directory_listing.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "core/context.h"
#include "files/dos_wildcard.h"
#include "host/host_files.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {
namespace {

constexpr char kBar = '\xB3';  // "│" in CP866
constexpr int kNameWidth = 12;

struct Found {
  std::string key;   // name in capitals: the sort order
  std::string host;  // tie-break between names that differ only in case
  std::string name;  // CP866
  int attr;
};

// The form a listing writes a name in.
std::string shown_form(const std::string& cp866_name, int attributes) {
  return attributes & dos_attr::kDirectory ? cp866_upper(cp866_name) : cp866_lower(cp866_name);
}

std::string join(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// DOS attribute byte of a host entry. Every regular file carries the archive
// bit, as DOS sets it on every file written and hardly anyone clears it.
// Read-only: the user may not write it, or no one may (the mode has no write
// bit at all, which matters when running as the superuser).
int attribute_byte(const std::string& path, const std::string& host_name, const struct stat& st) {
  int a = 0;
  if (S_ISREG(st.st_mode)) a |= dos_attr::kArchive;
  if (S_ISDIR(st.st_mode)) a |= dos_attr::kDirectory;
  if (host_name[0] == '.') a |= dos_attr::kHidden;
  if (access(path.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) a |= dos_attr::kReadOnly;
  return a;
}

std::string padded_name(std::string name) {
  if (name.size() < size_t(kNameWidth)) name.resize(kNameWidth, ' ');
  return name;
}

}  // namespace

std::string attribute_letters(int attributes) {
  static constexpr char kLetters[] = "APMSHR";
  std::string out(6, '.');
  for (int i = 0; i < 6; ++i)
    if (attributes & (0x20 >> i)) out[size_t(i)] = kLetters[i];
  return out;
}

std::string directory_entry_line(const std::string& cp866_name, int attributes, int format, bool as_is) {
  std::string name = as_is ? cp866_name : shown_form(cp866_name, attributes);
  if (format != 2) return padded_name(name);
  return kBar + padded_name(name) + kBar + attribute_letters(attributes) + kBar;
}

std::string entry_name(const std::string& line, int format) {
  std::string name = line;
  if (format == 2 && name.size() >= 9) name = name.substr(1, name.size() - 9);
  size_t end = name.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : name.substr(0, end + 1);
}

std::string entry_attributes(const std::string& line) {
  return line.size() >= 9 ? line.substr(line.size() - 7, 6) : std::string();
}

int listing_status_for_errno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP: return 3;  // path not found
    case EACCES:
    case EPERM: return 4;  // access denied
    default: return 8;
  }
}

int list_directory(Context& cx, std::vector<std::string>& entries, int& count, int format, int flags,
                   const std::string& pattern) {
  const int max = count;
  count = 0;
  // Any format but the framed one lists bare names (and is measured so).
  if (format != 2) format = 1;
  const double need = double(max) * (format * 13 + 1) * 2 + 1024;
  if (free_memory(cx) < 16384 || double(text_memory(cx)) < need) return 0;
  if (max < 1) return 1;
  const int search = flags & 0xFF;
  if (search >= 64) return 2;
  if (pattern.empty() || pattern.size() >= 128) return 9;
  if (pattern.find('\0') != std::string::npos) return 8;

  // max is bounded by the memory test above.
  if (entries.size() < size_t(max) + 1) entries.resize(size_t(max) + 1);

  const bool has_drive = pattern.size() >= 2 && pattern[1] == ':';
  if (has_drive && ascii_upper(pattern[0]) != 'C') return 5;  // invalid drive
  size_t cut = pattern.find_last_of("\\/");
  std::string dir_part, mask;
  if (cut != std::string::npos) {
    dir_part = pattern.substr(0, cut + 1);
    mask = pattern.substr(cut + 1);
  } else {
    dir_part = has_drive ? pattern.substr(0, 2) : std::string();
    mask = pattern.substr(dir_part.size());
  }

  std::string dir;
  if (dir_part.empty() && working_directory_gone()) return 3;  // path not found
  try {
    dir = dir_part.empty() ? std::string(".") : host_path(dir_part);
  } catch (const Fault& f) {
    return f.code == fault::kPathNotFound ? 3 : 8;
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return listing_status_for_errno(errno);
  std::vector<Found> found;
  std::vector<std::string> folded;  // every name of the folder in capitals
  bool denied = false;              // a matching name whose entry could not be examined
  int read_error = 0;
  for (;;) {
    errno = 0;
    dirent* e = readdir(d);
    if (!e) {
      read_error = errno;
      break;
    }
    std::string host = e->d_name;
    if (host == "." || host == "..") continue;
    // A name with no CP866 spelling could be listed but never opened.
    std::optional<std::string> name = dos_name_of_host(host);
    if (name) folded.push_back(cp866_upper(*name));
    if (!name || mask.empty() || !dos_wildcard_match(mask, *name)) continue;
    std::string path = join(dir, host);
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
      if (errno == EACCES) denied = true;
      continue;  // a dangling link or a loop cannot be opened
    }
    // Only files and directories: a device or a pipe is no DOS file.
    if (!(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) continue;
    int attr = attribute_byte(path, host, st);
    if ((attr & dos_attr::kDirectory) && !(search & dos_attr::kDirectory)) continue;
    if ((attr & dos_attr::kHidden) && !(search & dos_attr::kHidden)) continue;
    found.push_back({cp866_upper(*name), host, *name, attr});
  }
  closedir(d);
  // A directory that failed half-way is no complete listing.
  if (read_error) return listing_status_for_errno(read_error);
  if (found.empty() && denied) return 4;
  std::sort(found.begin(), found.end(),
            [](const Found& a, const Found& b) { return a.key != b.key ? a.key < b.key : a.host < b.host; });

  if (found.empty()) return 7;  // nothing matched
  // A plain name is one file: the one an open finds.
  if (mask.find_first_of("*?") == std::string::npos) {
    auto exact = std::find_if(found.begin(), found.end(),
                              [&](const Found& f) { return f.host == cp866_to_utf8(mask); });
    found.erase(found.begin(), exact == found.end() ? found.begin() : exact);
    found.resize(1);
  }
  std::sort(folded.begin(), folded.end());
  auto shared = [&](const std::string& key) {
    auto r = std::equal_range(folded.begin(), folded.end(), key);
    return r.second - r.first > 1;
  };
  const size_t n = std::min(found.size(), size_t(max));
  for (size_t i = 0; i < n; ++i) {
    const Found& f = found[i];
    // Written as the host has it when the usual form is another host name.
    const bool as_is = shared(f.key) && shown_form(f.name, f.attr) != f.name;
    entries[i + 1] = directory_entry_line(f.name, f.attr, format, as_is);
  }
  count = int(n);
  return count == max && max > 1 ? -2 : -1;
}

}  // namespace torva
