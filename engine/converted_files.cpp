#include "engine/converted_files.h"

#include "image/file_names.h"

namespace tvu {

std::string ConvertedBaseName(const std::string& input_base, const std::string& output_dir) {
  if (output_dir.empty()) return input_base;
  const auto cut = input_base.find_last_of("/\\:");
  return output_dir + (cut == std::string::npos ? input_base : input_base.substr(cut + 1));
}

InputKind NameConversion(RunVars& v) {
  const InputFileParts parts = SplitInputFileName(v.InputFileName.str());
  v.FileExt = parts.ext;
  v.FileBaseName = parts.base;
  const InputKind kind = ClassifyInput(v.FileExt.str());
  const std::string converted = ConvertedBaseName(v.FileBaseName.str(), v.OutputDir);
  switch (kind) {
    case InputKind::IntelHex:
      v.BlockFileName = converted + ".TVU";
      v.BinFileName = converted + ".BIN";
      break;
    case InputKind::BinaryImage:
      v.BinFileName = v.InputFileName;
      v.BlockFileName = converted + ".TVU";
      break;
    case InputKind::BlockFile: v.BlockFileName = v.InputFileName; break;
    case InputKind::Other: break;
  }
  return kind;
}

}  // namespace tvu
