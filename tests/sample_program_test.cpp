// The sample program that ships beside torva runs for a student as it is
// meant to: every part of it, reached through its menu, shows what it
// teaches and the run ends without an error.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"
#include "lang/memory.h"
#include "pc/cp866.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "shell/run_control.h"

namespace torva {
namespace {

// One run of the sample in a fresh machine, with every line that has a
// pre-scanned form run both ways and compared. A fresh Context starts its
// random generator from the same seed, so two runs with the same keys up
// to a point draw the same numbers up to that point.
struct SampleRun {
  HeadlessFrontend fe;
  Machine pc{&fe};
  Context cx{pc};
  bool finished = false;  // ran to its end rather than waiting for a key

  explicit SampleRun(std::string_view keys) {
    std::ifstream f(std::string(TORVA_SOURCE_DIR) + "/data/USER/SAMPLE.MRT", std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string all = ss.str();
    EXPECT_FALSE(all.empty());
    size_t pos = 0;
    for (int n = 1; pos < all.size() && n <= kProgramLines; ++n) {
      size_t end = all.find("\r\n", pos);
      if (end == std::string::npos) end = all.size();
      cx.sh.program.set(n, all.substr(pos, end - pos));
      pos = end + 2;
    }
    fe = HeadlessFrontend::from_text(keys);
    fe.attach(pc);
    cx.sh.memory_budget = initial_memory_budget(cx);
    // Every pre-scanned line also runs from its text; the two must agree.
    std::vector<std::string> differences;
    cx.both_ways.on = true;
    cx.both_ways.on_difference = [&](const std::string& d) { differences.push_back(d); };
    try {
      run_program(cx);
      finished = true;
    } catch (const SessionEnd&) {}
    EXPECT_GT(cx.both_ways.compared, 0);
    for (const std::string& d : differences) ADD_FAILURE() << d;
  }

  std::string row(int r) const {
    std::string s;
    for (int c = 1; c <= pc.text.width(); ++c) s += char(pc.text.cell(0, r, c).ch);
    return cp866_to_utf8(s);
  }

  std::string screen() const {
    std::string s;
    for (int r = 1; r <= TextScreen::kRows; ++r) s += row(r) + "\n";
    return s;
  }

  bool shows(std::string_view utf8) const { return screen().find(utf8) != std::string::npos; }

  // No error report: the fault tone sounds before every one.
  bool error_free() const {
    for (const ToneRecord& t : pc.tones())
      if (t.freq == 111) return false;
    return cx.sh.stop_message.empty();
  }
};

std::unique_ptr<SampleRun> run(const std::string& keys) { return std::make_unique<SampleRun>(keys); }

// Name, number and the key waits of the three parts before the menu.
const std::string kToMenu = "Иван<Enter>7<Enter>   ";

// Keys that move the menu's bar from item `from` to item `to` and choose;
// the menu opens on the item chosen last time.
std::string pick(int from, int to) {
  std::string keys;
  for (int i = from; i < to; ++i) keys += "<Down>";
  for (int i = from; i > to; --i) keys += "<Up>";
  return keys + "<Enter>";
}

TEST(Sample, GreetsByNameAndWaitsForANumber) {
  auto s = run("Иван<Enter>");
  EXPECT_FALSE(s->finished);
  EXPECT_TRUE(s->shows("Здравствуйте, Иван!")) << s->screen();
  EXPECT_TRUE(s->shows("Первая буква: И, её код: 136")) << s->screen();
  EXPECT_TRUE(s->shows("По алфавиту ваше имя стоит раньше слова \"Мир\".")) << s->screen();
  EXPECT_TRUE(s->shows("Введите целое число N от 1 до 15:")) << s->screen();
  EXPECT_TRUE(s->error_free()) << cp866_to_utf8(s->cx.sh.stop_message);
}

// The first letter becomes a capital by replacing its character code;
// Russian letters from р on lie 80 codes above their capitals.
TEST(Sample, CapitalisesTheFirstLetterOfTheName) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  for (const Case& c :
       {Case{"иван", "Иван"}, Case{"роман", "Роман"}, Case{"ann", "Ann"}, Case{"Ёлка", "Ёлка"}}) {
    auto s = run(std::string(c.typed) + "<Enter>");
    EXPECT_TRUE(s->shows(std::string("Имя с прописной буквы: ") + c.shown)) << s->screen();
    EXPECT_TRUE(s->error_free()) << c.typed;
  }
}

TEST(Sample, AnEmptyNameGreetsAGuest) {
  auto s = run("<Enter>");
  EXPECT_TRUE(s->shows("Здравствуйте, Гость!")) << s->screen();
}

TEST(Sample, RefusesANumberOutOfRangeAndAsksAgain) {
  auto s = run("Иван<Enter>25<Enter>");
  EXPECT_TRUE(s->shows("Нужно целое число от 1 до 15, ещё раз.")) << s->screen();
  EXPECT_TRUE(s->shows("Введите целое число N от 1 до 15:"));
  EXPECT_TRUE(s->error_free());
}

TEST(Sample, NumbersPartShowsItsResults) {
  auto s = run("Иван<Enter>7<Enter> ");
  for (const char* text :
       {"Сумма 1+2+...+N: 28", "Произведение 1*2*...*N: 5040", "Среднее этих чисел: 4", "2+3*4^2 = 50",
        "(2+3)*4 = 20", "Синус 30 градусов: .5", "Число пи, 4*&ATN(1): 3.141593", "Число 1.5E3: 1500",
        "X*X-2*X+1 при X=3: 4", "После !nul 0/0 = 0", " 7     49     2.645751"})
    EXPECT_TRUE(s->shows(text)) << text << "\n" << s->screen();
  EXPECT_TRUE(s->error_free());
}

TEST(Sample, ArraysPartSortsBothWays) {
  auto s = run("Иван<Enter>7<Enter>  ");
  for (const char* text :
       {"Случайные числа:", "Наименьшее:", "Наибольшее:", "Сумма:", "По возрастанию:", "По убыванию:"})
    EXPECT_TRUE(s->shows(text)) << text << "\n" << s->screen();
  EXPECT_TRUE(s->error_free());
}

// Each menu part, reached from a fresh menu, and what its last screen shows.
struct Part {
  const char* name;
  int item;
  const char* keys;  // typed inside the part before its last key wait
  std::vector<const char*> texts;
};

void PrintTo(const Part& p, std::ostream* os) { *os << p.name; }

class SamplePart : public testing::TestWithParam<Part> {};

TEST_P(SamplePart, ShowsItsResultsWithoutAnError) {
  const Part& p = GetParam();
  auto s = run(kToMenu + pick(1, p.item) + p.keys);
  EXPECT_FALSE(s->finished);
  for (const char* text : p.texts) EXPECT_TRUE(s->shows(text)) << text << "\n" << s->screen();
  EXPECT_TRUE(s->error_free()) << cp866_to_utf8(s->cx.sh.stop_message);
}

INSTANTIATE_TEST_SUITE_P(
    Menu, SamplePart,
    testing::Values(Part{"TimesTable",
                         1,
                         "",
                         {"ТАБЛИЦА УМНОЖЕНИЯ", "      1    2    3    4    5    6    7    8    9",
                          "      3    6    9   12   15   18   21   24   27",
                          "      9   18   27   36   45   54   63   72   81"}},
                    Part{"SortsTextLines",
                         3,
                         "",
                         {"Как записали:", "По алфавиту:", "В обратном порядке:",
                          "Тверь                     Архангельск               Тверь",
                          "Архангельск               Владимир                  Омск",
                          "Екатеринбург              Тверь                     Архангельск"}},
                    Part{"Primes",
                         4,
                         "",
                         {" 2 3 5 7 11 13 17 19 23 29 31 37 41 43 47 53 59 61 67 71 73 79 83 89 97",
                          "Всего простых чисел до 100: 25"}},
                    // Counted by hand; 12 April 1961 was a Wednesday, 14143 days before
                    // 1 January 2000 and 10000 days before 28 August 1988.
                    Part{"StringsAndCalendar",
                         5,
                         "",
                         {"ПОИСК В СТРОКЕ И КАЛЕНДАРЬ", "Строка: Юрий Гагарин, первый космонавт",
                          "Длина строки: 30, запятая на месте 13", "До запятой: Юрий Гагарин",
                          "Полёт Гагарина 12.04.1961 - день недели: среда",
                          "От 12.04.1961 до 01.01.2000 прошло дней: 14143",
                          "Через 10000 дней после полёта - дата 28 8 1988"}},
                    // The fits' figures are those of the same points checked against
                    // models in the numerics lesson; here the part shows each method.
                    Part{"NumericMethods",
                         6,
                         "",
                         {"ЧИСЛЕННЫЕ МЕТОДЫ", "Парабола P[1]+P[2]*x+P[3]*x^2: -1.414286  3.644048 -.2297619",
                          "   R = .9997246, E = 8.946347E-03", "   путь через 4.5 секунды: 10.33125",
                          "Формула A*x^B*e^(-D*x): A = 2.392327, B = 1.603904, D = .2066502",
                          "Формула A[1]*x^A[2]:", "Интеграл sin x от 0 до пи: 2.000081",
                          "Система 2x+y=5, x-y=1: x = 2, y = 1", "   её определитель:-3",
                          "Корень уравнения x*x=2: 1.414214"}}),
    [](const testing::TestParamInfo<Part>& info) { return std::string(info.param.name); });

// The secret number is random; giving up shows it, and a second run with
// the same keys up to the game has drawn the same number.
TEST(Sample, GuessingGameGivesHintsAndCountsTries) {
  const std::string to_game = kToMenu + pick(1, 2);
  auto first = run(to_game + "0<Enter>");
  const std::string shown = first->screen();
  const std::string lead = "Было задумано число ";
  const size_t at = shown.find(lead);
  ASSERT_NE(at, std::string::npos) << shown;
  const int secret = std::stoi(shown.substr(at + lead.size()));
  ASSERT_GE(secret, 1);
  ASSERT_LE(secret, 100);

  std::string keys = to_game;
  int tries = 0;
  if (secret > 1) {
    const std::string low = std::to_string(secret - 1);
    auto s = run(keys + low + "<Enter>");
    EXPECT_TRUE(s->shows("Моё число больше, чем " + low)) << s->screen();
    keys += low + "<Enter>";
    ++tries;
  }
  if (secret < 100) {
    const std::string high = std::to_string(secret + 1);
    auto s = run(keys + high + "<Enter>");
    EXPECT_TRUE(s->shows("Моё число меньше, чем " + high)) << s->screen();
    keys += high + "<Enter>";
    ++tries;
  }
  // Out of range and empty answers are asked again and not counted.
  keys += "150<Enter><Enter>" + std::to_string(secret) + "<Enter>";
  ++tries;
  auto s = run(keys);
  EXPECT_TRUE(s->shows("Угадали! Это " + std::to_string(secret) + ", попыток: " + std::to_string(tries)))
      << s->screen();
  EXPECT_TRUE(s->error_free());
}

TEST(Sample, EscInTheMenuEndsTheProgram) {
  auto s = run(kToMenu + "<Esc>x");
  EXPECT_TRUE(s->finished);
  EXPECT_EQ(s->cx.sh.current_line, 0);
  EXPECT_TRUE(s->shows("Спасибо, Иван! Программа закончена.")) << s->screen();
  EXPECT_TRUE(s->error_free()) << cp866_to_utf8(s->cx.sh.stop_message);
}

// Every menu part in turn, each back to the menu, then its last item.
TEST(Sample, RunsThroughEveryPartToAnOrderlyEnd) {
  const std::string keys = kToMenu + pick(1, 1) + " " + pick(1, 2) + "0<Enter> " + pick(2, 3) + " " +
                           pick(3, 4) + " " + pick(4, 5) + " " + pick(5, 6) + " " + pick(6, 7) + "x";
  auto s = run(keys);
  EXPECT_TRUE(s->finished) << s->screen();
  EXPECT_EQ(s->cx.sh.current_line, 0);
  EXPECT_TRUE(s->error_free()) << cp866_to_utf8(s->cx.sh.stop_message);
  EXPECT_TRUE(s->shows("Спасибо, Иван! Программа закончена.")) << s->screen();
}

}  // namespace
}  // namespace torva
