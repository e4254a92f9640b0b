// File names between the file system and the layer: any byte string the file
// system lists comes back unchanged from its model path, and a model path
// holds no "\" that was not a separator.
//
// An input is the file system's byte path.
#include <string>

#include "FileFind.h"
#include "FuzzText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string native(reinterpret_cast<const char*>(data), size);
  const std::u16string model = zplat::ModelPath(native);
  for (char16_t c : model)
    if (c == u'\\') fuzz::Fail("a byte of a name became a separator");
  if (zplat::NativePath(model) != native) fuzz::Fail("a byte path did not come back from its model path");
  return 0;
}
