#include "engine/convert_input.h"

#include "base/block_layout.h"
#include "engine/converted_files.h"
#include "base/file_error.h"
#include "engine/conversion_display.h"
#include "engine/conversion_steps.h"
#include "engine/run_files.h"
#include "image/block_file.h"
#include "image/block_file_check.h"
#include "image/file_names.h"
#include "image/input_file.h"
#include "engine/transfer_time.h"
#include "image/upload_time.h"
#include "session/run_vars.h"

namespace tvu {
namespace {

// The block file from the image BinFile holds (or the HEX conversion left in memory).
void BuildFromImage(RunVars& v) {
  v.BlockFile.Assign(v.BlockFileName);
  v.BlockFile.RewriteOutput(v.InputFileName);
  BuildBlockFile(v);
}

// Tells the display (if any) what the window shows at this step; the step is over.
class Steps {
 public:
  explicit Steps(const ConversionView& view) : view_(view) {}
  template <typename Tell>
  void Show(Tell tell) {
    if (view_.display == nullptr) return;
    tell(*view_.display);
    if (view_.step_done) view_.step_done();
  }

 private:
  const ConversionView& view_;
};

void Convert(RunVars& v, ConversionResult& r, Steps& steps, bool fast_transfer) {
  const std::string path = v.InputFileName.str();
  switch (NameConversion(v)) {
    case InputKind::IntelHex:
      steps.Show([&v](RunDisplay& d) { ShowPreparingHex(d, v.BinFileName.str()); });
      CreateEmptyImage(v);
      steps.Show([](RunDisplay& d) { ShowHexToImage(d); });
      ConvertHexToImage(v, FlashCode{{}, {}});
      steps.Show([](RunDisplay& d) { ShowImageToBlocks(d); });
      BuildFromImage(v);
      steps.Show([&v](RunDisplay& d) { ShowConverted(d, v.LastReply.str()); });
      r.image_file = v.BinFileName.str();
      break;
    case InputKind::BinaryImage: {
      v.BinFile.Assign(v.BinFileName);
      std::int64_t size = 0;
      try {
        v.BinFile.Reset();
        size = CheckBinInput(v.BinFile);
      } catch (const FileError& e) {
        throw InputError(e.what());  // an image that cannot be read is refused, as the window does
      }
      steps.Show([size](RunDisplay& d) { ShowPreparingImage(d, size); });
      v.RecordCount = kMainImageRecords;
      BuildFromImage(v);
      steps.Show([&v](RunDisplay& d) { ShowConverted(d, v.LastReply.str()); });
      break;
    }
    case InputKind::BlockFile: {
      const BlockFileReport report = InspectBlockFile(path);
      if (!report.sound) throw InputError(BlockFileRefusal(path, report));
      // A trailer alone: the unit would be erased and given nothing.
      if (report.blocks == 0) throw InputError(NothingToUploadText(path));
      v.BlockTotal = report.blocks;
      v.LastReply = report.trailer;
      break;
    }
    case InputKind::Other:
      steps.Show([&v](RunDisplay& d) { ShowUnknownExtension(d, v.FileExt.str()); });
      throw InputError(path + ": " + UnknownExtensionText(v.FileExt.str()));
  }
  r.block_file = v.BlockFileName.str();
  r.blocks = v.BlockTotal;
  r.checksum = v.LastReply.str();
  const unsigned baud = v.UploadBaud;
  r.estimate = fast_transfer ? FastUploadTimeText(r.blocks, baud) : UploadTimeText(r.blocks, baud);
  steps.Show([&r, baud, fast_transfer](RunDisplay& d) { ShowUploadSize(d, r.blocks, baud, fast_transfer); });
}

// Nothing of a failed conversion may look usable: what it made is removed.
ConversionResult Failed(RunVars& v, RunEnd end, const std::string& message) {
  CloseRunFiles(v, RunFilesEnd::ConversionFailed);
  // A fresh result, so no file name or count from the broken-off conversion gets out.
  ConversionResult r;
  r.end = end;
  r.message = message;
  return r;
}

}  // namespace

ConversionResult ConvertInput(const std::string& path, unsigned baud, bool fast_transfer, const std::string& output_dir,
                              const ConversionView& view) {
  RunVars v;
  v.OutputDir = output_dir;
  v.MainUpload = true;
  v.UploadBaud = static_cast<std::uint16_t>(baud);
  v.InputFileName = path;
  ConversionResult r;
  Steps steps(view);
  try {
    Convert(v, r, steps, fast_transfer);
  } catch (const InputError& e) {
    return Failed(v, RunEnd::Refused, e.what());
  } catch (const FileError& e) {
    return Failed(v, RunEnd::Error, e.what());
  }
  CloseRunFiles(v, RunFilesEnd::RunEnded);
  r.end = RunEnd::Completed;
  return r;
}

}  // namespace tvu
