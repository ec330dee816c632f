// Why a plan could not be taken, and where in its file. A plan with an
// error is refused as a whole, before anything is sent.
#pragma once

#include <cstdint>
#include <string>

namespace zelvan::plan {

struct PlanError {
  enum class Kind : uint8_t {
    kCannotRead,    // the file could not be opened or read
    kSyntax,        // not TOML
    kUnknownStep,   // a step kind that does not exist
    kUnknownValue,  // a value name that is not a recorded value
    kUnknownKey,    // a key the table does not take
    kBadValue,      // a key with a value of the wrong type or out of range
    kMissing,       // a key the table needs is absent
  };

  Kind kind = Kind::kSyntax;
  std::string file;
  int line = 0;    // 1-based; 0 when the error has no place
  int column = 0;
  std::string message;

  // "plan.toml:12:3: message", as compilers write it.
  std::string Text() const;
};

const char* PlanErrorName(PlanError::Kind kind);

}  // namespace zelvan::plan
