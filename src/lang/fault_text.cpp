/*
 * Maps a run-time fault code to a Russian message through one switch, then passes the chosen
 * literal through a single conversion that gives the CP866 text callers receive.
 */
#include "lang/fault_text.h"

#include "pc/cp866.h"
#include "pc/fault.h"

namespace torva {

std::string fault_text(int code) {
  // Has no initial value, so each case must assign it before its break; the default covers every
  // unlisted code.
  const char* m;
  switch (code) {
    case fault::kIllegalCall: m = "запрещенное действие"; break;
    case fault::kOverflow: m = "переполнение"; break;
    // These three codes share one text: a 32768-character string failing check_length reads the
    // same as a string store the text pool cannot hold.
    case fault::kOutOfMemory:
    case fault::kOutOfStringSpace:
    case fault::kStringTooLong: m = "мало памяти или ошибка памяти"; break;
    case fault::kDivisionByZero: m = "деление на ноль"; break;
    case fault::kDeviceTimeout:
    case fault::kDeviceFault:
    case fault::kDeviceIo:
    case fault::kDeviceUnavailable:
    case fault::kDiskMediaError: m = "сбой на устройстве в/в"; break;
    case fault::kInternal: m = "внутренняя ошибка"; break;
    case fault::kFileNotFound: m = "файл не найден"; break;
    case fault::kFileAlreadyOpen: m = "файл уже открыт"; break;
    case fault::kDiskFull: m = "нет места на диске"; break;
    case fault::kBadFileName: m = "плохое имя файла"; break;
    case fault::kTooManyFiles: m = "слишком много файлов"; break;
    case fault::kPermissionDenied: m = "диск защищен от записи или несовместимый доступ"; break;
    case fault::kDiskNotReady: m = "дисковод не готов"; break;
    case fault::kPathAccess: m = "ошибка доступа к пути/файлу"; break;
    case fault::kPathNotFound: m = "путь не найден"; break;
    default: m = "неопознанная ошибка"; break;
  }
  return ru(m);
}

}  // namespace torva
