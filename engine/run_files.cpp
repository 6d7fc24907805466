#include "engine/run_files.h"

#include <exception>

#include "base/byte_file.h"

namespace tvu {
namespace {

// The factory upload converts its flash code image under these fixed names in DataDir; they
// are its scratch files, deleted at the end of the run.
bool FactoryScratch(const RunVars& v) { return !v.MainUpload && v.FileBaseName == "Reserved"; }

template <typename Op>
void Collect(std::vector<std::string>& errors, Op op) {
  try {
    op();
  } catch (const std::exception& e) {
    errors.emplace_back(e.what());
  }
}

}  // namespace

std::vector<std::string> CloseRunFiles(RunVars& v, RunFilesEnd how) {
  std::vector<std::string> errors;
  v.HexTextFile.Close();
  const bool drop_made = how == RunFilesEnd::ConversionFailed || FactoryScratch(v);
  for (ByteFile* f : {&v.BlockFile, &v.BinFile}) {
    f->Discard();  // a temporary file never outlives its run
    Collect(errors, [f] { f->Close(); });
    // Only a file made under the name this run gave it is this run's: a factory run that fails
    // while its block file is still the one a main upload made before leaves that alone.
    const std::string& own_name = f == &v.BinFile ? v.BinFileName.str() : v.BlockFileName.str();
    if (drop_made && f->created() && f->path() == own_name && f->path() != v.InputFileName.str()) {
      Collect(errors, [f] { DeleteFileIfPresent(f->path()); });
      f->Assign(f->path());  // deleted: no longer this run's
    }
  }
  ImageBytes().swap(v.ImageBuffer);
  return errors;
}

void ForgetRunFiles(RunVars& v) {
  CloseRunFiles(v, RunFilesEnd::RunEnded);
  v.BinFile.Assign(v.BinFile.path());
  v.BlockFile.Assign(v.BlockFile.path());
}

}  // namespace tvu
