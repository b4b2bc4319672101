/*
 * Builds random source programs, plus key input, for fuzzing an interpreter of a line-numbered
 * language. Each program is a fixed prologue, a body and the end label. A body line is either a
 * forward jump or a template whose backtick marks are filled with random operands, and a filled
 * line may then be mutated. Jump targets are line numbers worked out before the rest of the body
 * exists, so every step must keep one entry to one line.
 */
#include "program_generator.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/program_store.h"
#include "fuzz_support.h"
#include "lang/keywords.h"

namespace torva::generated {
namespace {

// Jumps are added apart, always forward, so every program ends.
const std::vector<const char*> kTemplates = {
    "A=`N",
    "B=`N*`N",
    "C=`N/`N",
    "D=`N^`N",
    "E=-`N",
    "F=&SIN(`N)+&COS(`N)",
    "G=&LOG(`N)",
    "H=&SQR(`N)",
    "I=&EXP(`N)",
    "J=&INT(`N)",
    "K=&ATN(`N)*&TAN(`N)",
    "L=&RAN#*`N",
    "M=(`N+(`N*(`N-`N)))",
    "`V=`V+`N",
    "`A[`N]=`N",
    "`A[]=?*`N",
    "C[`N,`N]=`N",
    "C[,]=?1*`N+?2",
    "`V:`N",
    "`V:$`S",
    "X#$`S",
    "$`S='`N'",
    "$`S=%DATE",
    "$`S=%TIME",
    "$`S=%CHR(`N,`N)",
    "$`S=%MID($`S,`N,`N)",
    "$`S=$`S $`S",
    "$`S[`N]=`N",
    "$A[`N]=`N",
    "`V:$A[`N]",
    "!nul",
    "!one",
    "!err",
    "! a comment",
    "stro `N",
    "stlb `N",
    "stro `N;",
    "clsc",
    "list `V;'x';$`S;`A[`N]",
    "list 'X = ';`N",
    "keys K",
    "incr `V",
    "decr `V",
    "decr `V;`V",
    "memc",
    "memc 1A",
    "memc 3A",
    "memc $$",
    "curr 1`V",
    "curr 3N",
    "size `N",
    "size [`N] `A",
    "size [`N,`N] C",
    "umem 1",
    "umem 2",
    "umem 3",
    "sort `A;N;D",
    "sort $;N;D",
    "mina `A;I",
    "maxa `A;V",
    "suma `A;S",
    "radi",
    "grds",
    "slep `N",
    "wait `N",
    "wait K",
    "vvod `V",
    "vvod $`S",
    "vvod 'Name: ';$1;'Age: ';A",
    "menu `N;`N;`N;`N;K",
    "menu 1;1;3;1;K",
    "juld `N,`N,`N,J",
    "juld D,M,Y",
    "dlin $`S N",
    "find $`S 'a';`N;P",
    "find $`S `N;1;P",
    "type 'f.txt' 'X=';`V;' ';$`S",
    "type 'f.txt' $$;1;0",
    "type 'm.txt' 2C",
    "read 'f.txt' $",
    "read 'f.txt' `V",
    "read 'm.txt' 2C",
    "read $2 `V,`V",
    "lenf 'f.txt' X",
    "lenf '*.txt' X",
    "udal 'f.txt'",
    "udal 'none'",
    "file '*.*' N",
    "file '*.txt' N",
    "path $2",
    "free 0,B",
    "free `N,B",
    "putf 'a.bin' `V;`N;0",
    "putf 'a.bin' 1A;2;`N;`N",
    "getf 'a.bin' `V;`N;`N",
    "getf 'a.bin' $`S;`N;0",
    "graf",
    "text",
    "csim `N",
    "cfon `N",
    "pixl `N;`N;`N",
    "rdot `N;`N;R",
    "line `N;`N;`N;`N",
    "rama `N;`N;`N;`N",
    "move `N;`N",
    "krug `N;`N;`N",
    "pain `N;`N;`N",
    "cvet `N;`N;`N;`N",
    "sbmp 'p.bmp'",
    "ordn",
    "orup",
    "lira `A;`A;C",
    "poli `A;`N;P",
    "dtrm C;D",
    "apro `A;`A;`N;C",
    "reak `A;`A;C",
    "user $`S;`A;`A;C",
    "tran $`S;`A",
    "ntgr $`S;`N;`N;N",
    "data 1;2;@E",
};

// One number in three is extreme; the others let the run go on.
const char* const kExtremes[] = {
    "0",          "-1",   "1E38",   "-1E38",  "3.4E38", "1E-38", "1E-45", "65535", "65536", "32767", "-32768",
    "2147483648", "1E10", "999999", "0.0001", "255",    "256",   "1000",  "1001",  "80",    "81",    "25",
    "26",         "639",  "640",    "479",    "480",    "-0",    "1E39",  "32001", "850",   "851",
};
// Operands go in as bare text, so N+1 and -1E38 turn B=`N*`N into B=N+1*-1E38, with no brackets
// added.
const char* const kOrdinary[] = {"1", "2", "3", "5", "2.5", "0.5", "10", "A", "N+1", "4"};

// Characters a mutation may bring in: no drive, folder or way up, so the
// file commands stay in the session's folder.
const char kAlphabet[] = "$[]=,#%'()?@!&^*+-. 0129AIXZaiz;{}<>|\x80\xe0\xff";

}  // namespace

// The entries are returned unfilled, backtick marks and all. The vector is built during static
// initialisation, so another file's static initialisers must not rely on it.
const std::vector<const char*>& line_templates() { return kTemplates; }

// A plain substring search in any letter case, so it can catch more than the host words: the
// command tran contains RAN and counts too. The cast to unsigned char matters because mutated
// lines can hold bytes above 0x7F, and toupper is undefined for negative values.
bool reads_the_host(const std::string& line) {
  std::string up = line;
  std::transform(up.begin(), up.end(), up.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  for (const char* word : {"RAN", "TIME", "DATE", "FREE"})
    if (up.find(word) != std::string::npos) return true;
  return false;
}

// Gives the templates something to work on: strings $1 to $3, sized arrays A, B and C, and the N
// that the operand N+1 reads.
std::vector<std::string> Generator::prologue() {
  return {"$1='hello'", "$2='f.txt'", "$3='A*2+X'", "size 4",  "size [5] A,B", "size [3,3] C",
          "N=3",        "D=-1",       "A[]=?",      "B[]=6-?", "C[,]=?1+?2"};
}

std::string Generator::joined(const std::vector<std::string>& lines) const {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  // The optional last line lands after the @E that both callers put at the end.
  return last_line_.empty() ? text : text + last_line_ + "\r\n";
}

std::string Generator::program() {
  std::vector<std::string> lines = prologue();
  const size_t first = lines.size();
  const size_t body = 18 + pick(16);
  for (size_t i = 0; i < body; ++i) {
    if (pick(8) == 0) {
      // Both arguments are 1-based line numbers: this line's own and that of @E. With 11 prologue
      // lines and a body of 18, the first pass gives 12 and 30. This holds only while each pass
      // adds exactly one line.
      lines.push_back(jump(lines.size() + 1, first + body + 1));
      continue;
    }
    // Redrawing ends only because some templates pass the host check; a table where all of them
    // matched would loop forever in repeatable mode.
    const char* t = kTemplates[pick(kTemplates.size())];
    while (repeatable_ && reads_the_host(t)) t = kTemplates[pick(kTemplates.size())];
    std::string l = fill(t);
    if (pick(5) == 0) {
      std::string m = mutated(l);
      // Edits can spell a host word that the template lacked, so the result is checked again and
      // the unmutated line is kept if it matches.
      if (!repeatable_ || !reads_the_host(m)) l = m;
    }
    lines.push_back(l);
  }
  lines.push_back("@E");
  return joined(lines);
}

std::string Generator::program_of(const std::vector<std::string>& body) {
  std::vector<std::string> lines = prologue();
  lines.insert(lines.end(), body.begin(), body.end());
  lines.push_back("@E");
  return joined(lines);
}

// Forces every `N in the template to one kind of operand through extreme_, then sets it back to
// -1, the value that lets operand() choose at random.
std::string Generator::fill(const char* t, bool extreme) {
  extreme_ = extreme ? 1 : 0;
  std::string out = fill(t);
  extreme_ = -1;
  return out;
}

std::string Generator::keys() {
  static const char* const pieces[] = {"12<Enter>", "x",           "<Enter>", "<Esc>",     "1E39<Enter>",
                                       "<Down>",    "-5,5<Enter>", "<Up>",    "abc<Enter>"};
  std::string k;
  for (size_t n = 4 + pick(10); n > 0; --n) k += pieces[pick(std::size(pieces))];
  return k;
}

std::string Generator::operand(int extreme) {
  const bool wild = extreme < 0 ? pick(3) == 0 : extreme == 1;
  return wild ? kExtremes[pick(std::size(kExtremes))] : kOrdinary[pick(std::size(kOrdinary))];
}

std::string Generator::fill(const char* t) {
  std::string out;
  // The character after a backtick picks the filler, and anything but N, A or V becomes a digit. A
  // template must not end in a backtick, or the scan would run past the terminator.
  for (const char* p = t; *p; ++p) {
    if (*p != '`') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'N': out += operand(extreme_); break;
      case 'A': out += pick(2) ? 'A' : 'B'; break;
      case 'V': out += char('A' + pick(26)); break;
      default: out += char('0' + pick(10)); break;
    }
  }
  return out;
}

// Line `from` (1-based) jumps to a later line, the end label, or ahead
// by an offset; never back, never to itself.
std::string Generator::jump(size_t from, size_t last) {
  // The smallest target is from + 1, which rules out a jump to itself. As last is above from, pick
  // never gets zero.
  const size_t to = from + 1 + pick(last - from + 1);
  switch (pick(4)) {
    case 0: return "goto " + std::to_string(to);
    case 1: return "goto @E";
    case 2: return "goto " + std::to_string(1 + pick(3)) + "\\";
    default: return "esli " + fill("`V << `N; ") + std::to_string(to);
  }
}

// A few random edits; one that makes a jump, a label, a host command or a
// line the loader would cut in two (moving the lines after it, so that a
// jump could go back) is not taken.
std::string Generator::mutated(const std::string& line) {
  std::string l = line;
  for (size_t e = 1 + pick(3); e > 0; --e) {
    const char c = kAlphabet[pick(sizeof kAlphabet - 1)];
    // The position may equal the length, which lets inserts append; overwriting and erasing test
    // for it and then do nothing.
    const size_t at = l.empty() ? 0 : pick(l.size() + 1);
    switch (pick(4)) {
      case 0:
        if (at < l.size()) l[at] = c;
        break;
      case 1: l.insert(at, 1, c); break;
      case 2:
        if (at < l.size()) l.erase(at, 1);
        break;
      // Repeats up to four characters from halfway to the position: memc 1A at 6 copies "c 1A" and
      // gives memc 1c 1AA.
      default: l.insert(at, l.substr(at / 2, 4)); break;
    }
  }
  if (l.size() > size_t(kLineWidth)) return line;
  const size_t b = l.find_first_not_of(' ');
  // A blank line has no first character to test below, so it is accepted here.
  if (b == std::string::npos) return l;
  const int slot = lookup_command(std::string_view(l).substr(b));
  // Slots count from 1, with 0 for no command, and keywords are packed four characters each: slot
  // 3 starts at offset 8.
  const std::string_view word = slot ? std::string_view(kKeywords + (slot - 1) * 4, 4) : "";
  // A refusal drops all the edits and returns the original line, so a filled data template always
  // stays unmutated.
  if (l[b] == '@' || word == "goto" || word == "esli" || word == "data" || !fuzz::stays_in_scratch(l))
    return line;
  return l;
}

}  // namespace torva::generated
