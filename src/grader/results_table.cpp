/*
 * Turns graded cells into text: a CSV table, a self-contained HTML page and a one-line summary for
 * a submission. The small helpers at the top do the quoting, escaping and number formatting, and
 * the public functions join their results into strings without touching any file. The CSV and the
 * summary go through the cells in the order given, while the page looks them up by submission and
 * test name, so there the two name lists decide the order.
 */
#include "grader/results_table.h"

#include <cstdio>
#include <map>

namespace torva::grade {
namespace {

// A field is quoted only when it has to be, with inner quotes doubled: a"b,c becomes "a""b,c".
std::string csv_field(const std::string& s) {
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (char c : s) q += c == '"' ? std::string("\"\"") : std::string(1, c);
  return q + "\"";
}

// One pass over the input, so the & of an entity just added is not escaped again. Quotes are
// covered too, which makes the result fit for attribute values.
std::string html(const std::string& s) {
  std::string out;
  for (char c : s) switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  return out;
}

// Three bytes become four characters and a shorter tail is padded with =: "Man" gives TWFu, "Ma"
// gives TWE= and "M" gives TQ==.
std::string base64(const std::string& bytes) {
  static const char k[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap around for an empty string.
  for (; i + 2 < bytes.size(); i += 3) {
    // The uint8_t casts keep bytes from 0x80 up from being sign-extended over their neighbours. v
    // holds 24 bits, so v >> 18 stays below 64.
    uint32_t v =
        uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], k[v & 63]};
  }
  if (i + 1 == bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    out += {k[v >> 18], k[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += {k[v >> 18], k[(v >> 12) & 63], k[(v >> 6) & 63], '='};
  }
  return out;
}

std::string seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  return buf;
}

// Empty rows at the bottom are dropped and those in between kept: "A", "", "B", "" gives three
// lines. A row of spaces is not empty and stays.
std::string screen_text(const std::vector<std::string>& rows) {
  size_t last = rows.size();
  while (last > 0 && rows[last - 1].empty()) --last;
  std::string s;
  for (size_t i = 0; i < last; ++i) s += rows[i] + "\n";
  return s;
}

// The td classes are the verdict strings themselves, so a verdict renamed or added needs its rule
// here to keep a colour.
constexpr const char* kStyle = R"(body{font-family:sans-serif;margin:1em}
table{border-collapse:collapse}td,th{border:1px solid #888;padding:4px;vertical-align:top}
th{background:#eee}td.pass{background:#b6e3b6}td.wrong{background:#f4b6b6}
td.time-limit{background:#f7d08a}td.error{background:#f0a0d0}td.input-exhausted{background:#b6d0f4}
td.refused{background:#c8b6f4}td.crashed{background:#777;color:#fff}
pre{background:#fff;color:#000;border:1px solid #ccc;padding:4px;font-size:12px}
summary{cursor:pointer;font-weight:bold}img{border:1px solid #000;width:320px})";

}  // namespace

// The verdict goes in unquoted, which holds as long as verdicts are plain words without commas or
// quotes. The column order has to agree with kCsvHeader.
std::string csv_row(const Cell& c) {
  return csv_field(c.submission) + "," + csv_field(c.test) + "," + c.verdict + "," + seconds(c.seconds) +
         "," + csv_field(c.detail);
}

std::string results_csv(const std::vector<Cell>& cells) {
  std::string out = std::string(kCsvHeader) + "\r\n";
  for (const Cell& c : cells) out += csv_row(c) + "\r\n";
  return out;
}

std::string report_html(const std::vector<Cell>& cells, const std::vector<std::string>& submissions,
                        const std::vector<std::string>& tests) {
  // Points into `cells`, which must stay unchanged while the page is built. If a pair occurs
  // twice, the later cell wins.
  std::map<std::pair<std::string, std::string>, const Cell*> at;
  for (const Cell& c : cells) at[{c.submission, c.test}] = &c;
  std::string h =
      "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
      "<title>Проверка программ</title><style>";
  h += kStyle;
  h += "</style></head><body>\n<h1>Проверка программ</h1>\n<table id=\"results\">\n<tr><th>программа</th>";
  for (const std::string& t : tests) h += "<th>" + html(t) + "</th>";
  h += "<th>итог</th></tr>\n";
  for (const std::string& s : submissions) {
    h += "<tr><th>" + html(s) + "</th>";
    int passed = 0;
    for (const std::string& t : tests) {
      auto it = at.find({s, t});
      // A pair without a cell leaves a blank square but still counts in the row's total: two
      // passes and one blank over three tests give 2/3.
      if (it == at.end()) {
        h += "<td></td>";
        continue;
      }
      const Cell& c = *it->second;
      passed += c.verdict == "pass";
      h += "<td class=\"" + c.verdict + "\">";
      if (c.verdict == "pass") {
        h += "pass <small>" + seconds(c.seconds) + " с</small>";
      } else {
        h += "<details><summary>" + c.verdict + "</summary><p>" + html(c.detail) + "</p>";
        if (!c.diff.empty()) h += "<pre>" + html(c.diff) + "</pre>";
        if (!c.screen_rows.empty())
          h += "<p>последний экран:</p><pre>" + html(screen_text(c.screen_rows)) + "</pre>";
        // The picture is embedded as a data URI, so the page needs no image files beside it.
        if (!c.picture_png.empty())
          h += "<img alt=\"графический экран\" src=\"data:image/png;base64," + base64(c.picture_png) + "\">";
        h += "</details>";
      }
      h += "</td>";
    }
    h += "<td>" + std::to_string(passed) + "/" + std::to_string(tests.size()) + "</td></tr>\n";
  }
  h += "</table>\n</body></html>\n";
  return h;
}

// The total counts the cells found for this submission, not the tests there are; with none it
// reads 0/0. The map sorts verdicts by name and keeps tests in cell order, as in "a.mrt: 1/3
// passed; error: t3; wrong: t2".
std::string summary_line(const std::string& submission, const std::vector<Cell>& cells) {
  int passed = 0, total = 0;
  std::map<std::string, std::string> failing;  // verdict -> tests
  for (const Cell& c : cells) {
    if (c.submission != submission) continue;
    ++total;
    if (c.verdict == "pass") {
      ++passed;
      continue;
    }
    std::string& list = failing[c.verdict];
    list += (list.empty() ? "" : ", ") + c.test;
  }
  std::string line = submission + ": " + std::to_string(passed) + "/" + std::to_string(total) + " passed";
  for (const auto& [verdict, list] : failing) line += "; " + verdict + ": " + list;
  return line;
}

}  // namespace torva::grade
