#pragma once
// The run-time checks of the core end the current user action by throwing one of these.
// Every GUI handler and CLI command catches GildwerkError at one boundary and shows its text.
#include <stdexcept>
#include <string>

namespace gw {

class GildwerkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A read or write outside a file image, a value that does not fit, a table overflowing.
class RangeError : public GildwerkError {
  public:
    using GildwerkError::GildwerkError;
};

// A text that is not a number.
class ConversionError : public GildwerkError {
  public:
    using GildwerkError::GildwerkError;
};

// Creating, reading or writing a file failed.
class FileError : public GildwerkError {
  public:
    using GildwerkError::GildwerkError;
};

}  // namespace gw
