#include "lang/fault_text.h"

#include "pc/cp866.h"

namespace torva {

std::string fault_text(int code) {
  const char* m;
  switch (code) {
    case 5: m = "запрещенное действие"; break;
    case 6: m = "переполнение"; break;
    case 7:
    case 14:
    case 15: m = "мало памяти или ошибка памяти"; break;
    case 11: m = "деление на ноль"; break;
    case 24:
    case 25:
    case 57:
    case 68:
    case 72: m = "сбой на устройстве в/в"; break;
    case 51: m = "внутренняя ошибка"; break;
    case 53: m = "файл не найден"; break;
    case 55: m = "файл уже открыт"; break;
    case 61: m = "нет места на диске"; break;
    case 64: m = "плохое имя файла"; break;
    case 67: m = "слишком много файлов"; break;
    case 70: m = "диск защищен от записи или несовместимый доступ"; break;
    case 71: m = "дисковод не готов"; break;
    case 75: m = "ошибка доступа к пути/файлу"; break;
    case 76: m = "путь не найден"; break;
    default: m = "неопознанная ошибка"; break;
  }
  return ru(m);
}

}  // namespace torva
