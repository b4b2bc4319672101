// What the fuzz targets share: a scratch folder that is the only part of
// the host they may touch, a scripted frontend that ends a session which
// runs too long, and a context with some storage to work on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/context.h"
#include "frontends/headless_frontend.h"

namespace torva::fuzz {

// The process works in a fresh folder of its own under the temporary
// directory (made on first use, removed at exit); this is its host path.
const std::string& scratch_dir();
// Empties the scratch folder and makes it the working directory again.
void reset_scratch();
// DOS form of a name inside the scratch folder.
std::string scratch_dos_path(std::string_view name);

// A headless frontend with a budget: after `polls` keyboard polls and
// redraws it types the interrupt key, and after twice as many it ends the
// session (status 3, as an ended key script does), so no input runs for
// long. A timed wait passes in virtual time, as in the headless frontend.
class BoundedFrontend : public HeadlessFrontend {
 public:
  BoundedFrontend(std::vector<ScriptKey> keys, long polls);
  void present(const Machine& pc, bool force) override;
  void pump(Machine& pc) override;
  bool interrupted() const { return interrupted_; }

 private:
  void spend(Machine* pc);
  long budget_, used_ = 0;
  bool interrupted_ = false;
};

// The context as start-up leaves it, its home in the scratch folder, with
// numeric variables, strings, both array groups and a text table filled.
void prepare(Context& cx);

// A line that may reach the host only through names inside the scratch
// folder: no host command, and a file command names nothing with a drive,
// a folder or a way up.
bool stays_in_scratch(std::string_view line);

// A message a report may show: an interpreter error or a fault other than
// the internal one.
bool known_message(const std::string& cp866);

// Keys from raw bytes, one a byte; a 0 byte and the byte after it are an
// extended key (0 and its scan code; scan code 0 is no key). At most
// `limit` keys.
std::vector<ScriptKey> keys_of_bytes(std::string_view bytes, size_t limit);

// Stops the fuzzer with the message when `ok` is false.
void require(bool ok, const char* what, std::string_view input);

}  // namespace torva::fuzz
