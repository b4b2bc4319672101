/*
 * Searches the help text held as a vector of lines and keeps no state between calls. The section
 * headings steer the topic lookup: the last section serves as an index from word to section
 * number, and the earlier ones hold the explanations. Both sides of a comparison are lowered
 * first, so the word helpers expect text that is already in small letters.
 */
#include "files/help_text.h"

#include <cctype>
#include <cstdlib>

#include "pc/cp866.h"

namespace torva {

namespace {

// Bytes from 128 up count as letters, which keeps Russian words whole. The cast matters because
// isalnum is undefined for a negative char.
bool word_char(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '#' || u >= 128;
}

// Whole-word use of lowered `word` in lowered `line` at or after `from`.
size_t find_word(const std::string& line, const std::string& word, size_t from = 0) {
  for (size_t at = line.find(word, from); at != std::string::npos; at = line.find(word, at + 1)) {
    // '&' is itself no word character, so a name beginning with it may directly follow a letter or
    // digit.
    const bool starts = at == 0 || !word_char(line[at - 1]) || word.front() == '&';
    const size_t end = at + word.size();
    if (starts && (end >= line.size() || !word_char(line[end]))) return at;
  }
  return std::string::npos;
}

bool begins_with_word(const std::string& lowered_line, const std::string& word) {
  const size_t first = lowered_line.find_first_not_of(' ');
  return first != std::string::npos && find_word(lowered_line, word, first) == first;
}

constexpr char kHeading[] = "=== ";

}  // namespace

HelpMatch find_in_help(const std::vector<std::string>& lines, const std::string& what, int from) {
  const int count = int(lines.size());
  if (what.empty() || count == 0) return {};
  const std::string needle = cp866_lower(what);
  if (from < 0 || from >= count) from = 0;
  // Starts at `from` itself and visits each line once: with 5 lines and `from` 3 the order is 3,
  // 4, 0, 1, 2.
  for (int i = 0; i < count; ++i) {
    const int n = (from + i) % count;
    const size_t at = cp866_lower(lines[size_t(n)]).find(needle);
    if (at != std::string::npos) return HelpMatch{n, int(at)};
  }
  return {};
}

std::vector<HelpSection> help_sections(const std::vector<std::string>& lines) {
  std::vector<HelpSection> out;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& l = lines[n];
    if (l.rfind(kHeading, 0) != 0) continue;
    // `end` is the title's last character: in "=== 12. ABC ===" it is 10, so 7 characters from
    // position 4 give "12. ABC". A heading of only signs and blanks is skipped.
    size_t end = l.find_last_not_of("= ");
    if (end == std::string::npos || end < 4) continue;
    out.push_back(HelpSection{int(n), l.substr(4, end - 3)});
  }
  return out;
}

int help_topic_line(const std::vector<std::string>& lines, const std::string& word) {
  if (word.empty()) return -1;
  const std::string w = cp866_lower(word);
  std::vector<std::string> lowered;
  lowered.reserve(lines.size());
  for (const std::string& l : lines) lowered.push_back(cp866_lower(l));
  const std::vector<HelpSection> sections = help_sections(lines);

  // The index is the last section: "esli 12 Alt+E" says section 12.
  if (!sections.empty()) {
    for (size_t n = size_t(sections.back().line) + 1; n < lowered.size(); ++n) {
      const size_t at = find_word(lowered[n], w);
      if (at == std::string::npos) continue;
      const int number = std::atoi(lowered[n].c_str() + at + w.size());
      // Stopping before the last section leaves out the index itself and keeps sections[s + 1]
      // valid.
      for (size_t s = 0; s + 1 < sections.size(); ++s) {
        if (std::atoi(sections[s].title.c_str()) != number) continue;
        const int end = sections[s + 1].line;
        for (int i = sections[s].line + 1; i < end; ++i)
          if (begins_with_word(lowered[size_t(i)], w)) return i;
        return sections[s].line;
      }
    }
  }
  // The contents before the first section and the index name everything.
  const int first = sections.empty() ? 0 : sections.front().line;
  const int last = sections.size() > 1 ? sections.back().line : int(lines.size());
  // Two passes, so that a line beginning with the word wins over an earlier line that merely
  // mentions it.
  for (int i = first; i < last; ++i)
    if (begins_with_word(lowered[size_t(i)], w)) return i;
  for (int i = first; i < last; ++i)
    if (find_word(lowered[size_t(i)], w) != std::string::npos) return i;
  return -1;
}

std::string word_at(const std::string& line, int col) {
  // A column of 0 wraps to a huge value, which the range test below turns into an empty result.
  size_t at = size_t(col - 1);
  // Just after a word counts too, as after typing it.
  if (at >= line.size() || !word_char(line[at])) {
    if (at == 0 || at > line.size() || !word_char(line[at - 1])) return {};
    --at;
  }
  size_t from = at, to = at;
  while (from > 0 && word_char(line[from - 1])) --from;
  while (to < line.size() && word_char(line[to])) ++to;
  if (from > 0 && line[from - 1] == '&') --from;
  return line.substr(from, to - from);
}

}  // namespace torva
