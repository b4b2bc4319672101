// Load and save dialogs: a file name asked on row 2, the matching files of
// a load offered in a list, the program moved between the store and the
// file. Refusals are shown on the bottom row; a file that cannot be read or
// written raises its fault for the shell to report.
#include "files/file_dialog.h"

#include <string>
#include <vector>

#include "core/context.h"
#include "files/directory_listing.h"
#include "files/paths.h"
#include "files/program_file.h"
#include "files/title_line.h"
#include "lang/fault_text.h"
#include "pc/console.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "ui/input_line.h"
#include "ui/list_picker.h"
#include "ui/report_row.h"

namespace torva {

namespace {

constexpr int kMaxEntries = 127;
constexpr int kPickPage = 10, kPickTop = 2, kPickLeft = 2;
constexpr size_t kReadOnlyLetter = 5;  // of the six attribute letters

// A name with no dot anywhere in it is a program file name without its
// extension.
std::string with_extension(std::string name) {
  if (name.find('.') == std::string::npos) name += ".mrt";
  return name;
}

void set_title(Context& cx) { cx.sh.title_line = title_for(cx.sh.current_file); }

// Clears the dialog screen and asks for a name under the prompt.
std::string ask(Context& cx, const char* prompt, std::string answer) {
  TextScreen& t = cx.pc.text;
  t.set_active_page(0);
  t.set_shown_page(0);
  cx.pc.show_text(80);
  t.set_colour(7, 0);
  t.clear();
  t.print(ru(prompt));
  t.newline();
  input_line(cx, answer);
  return answer;
}

// A refusal on the bottom row; the dialog ends with nothing done.
int refuse(Context& cx, const std::string& message) {
  Console t(cx.pc);
  t.set_colour(14, 4);
  write_report_row(t, 25, message);
  cx.pc.bell();
  cx.pc.wait_key();
  return 0;
}

bool writable(const std::string& entry) {
  std::string letters = entry_attributes(entry);
  return letters.size() > kReadOnlyLetter && letters[kReadOnlyLetter] == '.';
}

bool has_wildcard(const std::string& path) { return path.find_first_of("*?") != std::string::npos; }

std::string directory_of(Context& cx, const std::string& path_pattern) {
  std::string dir, name, ext;
  split_path(cx, path_pattern, dir, name, ext);
  return dir;
}

int save(Context& cx) {
  Shared& sh = cx.sh;
  std::string answer = ask(cx, "введите имя файла (и путь) для записи на диск:",
                           sh.current_file.empty() ? std::string("noname.mrt") : sh.current_file);
  if (answer.empty()) return -1;
  sh.current_file = with_extension(answer);
  const std::string dir = directory_of(cx, sh.current_file);

  std::vector<std::string> entries;
  int count = kMaxEntries;
  list_directory(cx, entries, count, 2, 0, sh.current_file);
  // A wildcard that matches nothing is no file name either: it would make a
  // file whose name later listings read as a pattern.
  if (count > 1 || (count == 1 && !writable(entries[1])) || (count == 0 && has_wildcard(sh.current_file)))
    return refuse(cx, ru("Недопустимые атрибуты или ошибка доступа"));
  // The name as the disk has it, which may differ from the typed one in case.
  if (count == 1) sh.current_file = dir + entry_name(entries[1], 2);

  // A failed write is told here and the program stays in memory (the old
  // file is untouched): handed to the fault handler it would end the
  // program, since no program line is running.
  try {
    write_program_file(sh.program, sh.current_file, sh.file_form);
  } catch (const Fault& f) {
    return refuse(cx, fault_text(f.code));
  }
  sh.modified = 0;
  set_title(cx);
  return -1;
}

// The named file into the store. A refused load leaves the program, its
// name and its modified flag as they were; the direct load of the start-up
// (modified flag positive) clears the flag, so that it is not asked again.
int load_file(Context& cx, const std::string& name) {
  if (!read_program_file(cx, name)) {
    if (cx.sh.modified > 0) cx.sh.modified = 0;
    return refuse(cx, ru("Файл слишком велик, загрузка невозможна"));
  }
  cx.sh.current_file = name;
  set_title(cx);
  return 1;
}

int load(Context& cx) {
  Shared& sh = cx.sh;
  if (sh.modified > 0) return load_file(cx, sh.current_file);
  std::string answer =
      ask(cx, "введите имя файла (и путь) для чтения с диска:", sh.program_dir + "USER\\*.mrt");
  if (answer.empty()) return 0;
  const std::string path_pattern = with_extension(answer);
  const std::string dir = directory_of(cx, path_pattern);

  std::vector<std::string> entries;
  int count = kMaxEntries;
  if (list_directory(cx, entries, count, 1, 0, path_pattern) > 0)
    return refuse(cx, ru("Файл не найден или ошибка доступа"));
  if (count < 1) return 0;  // an empty list is cancelled like Esc
  std::vector<std::string> items(entries.begin() + 1, entries.begin() + 1 + count);
  int pick = pick_from_list(cx, items, count, kPickPage, kPickTop, kPickLeft);
  if (pick < 1) return 0;
  const std::string chosen = dir + entry_name(items[size_t(pick - 1)], 1);
  // A listed file that cannot be read (no permission, gone since the list
  // was made) is told here like a failed save, with the store untouched:
  // the fault handler would end the program or point at a program line
  // that has nothing to do with it.
  try {
    return load_file(cx, chosen);
  } catch (const Fault& f) {
    return refuse(cx, fault_text(f.code));
  }
}

}  // namespace

int file_dialog(Context& cx, int action) {
  if (action < 0) return save(cx);
  if (action > 0) return load(cx);
  return 0;
}

}  // namespace torva
