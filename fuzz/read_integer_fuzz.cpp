// readInteger over arbitrary file contents, in read statements as the
// programs make them (read_statements.h gives the frame and the layout of
// the input), with a failing read of the host now and then.
//
// Each value and each error is compared with an independent model of the
// token and the integer rules, and after every read the count of bytes the
// file has taken with the model's: so no reader takes byte 26 or goes past
// it, a token counts only by its first 32 bytes, and a read failure ends
// the token in progress as the end of the data would.
#include <cstddef>
#include <cstdint>

#include "input_model.h"
#include "read_statements.h"
#include "rtl/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::runStatements<std::int32_t>(data, size, rtl::integerTokenLimit, rtl::readInteger,
                                       fuzzing::integerValue);
  return 0;
}
