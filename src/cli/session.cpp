#include "cli/session.h"

#include <iostream>

namespace vestrand::cli {

void PrintError(const std::string& message) { std::cerr << "vestrand-cli: " << message << "\n"; }

Session::Session(ReadErrorPolicy policy)
    : prompts_(policy), layers_(prompts_), devices_(layers_) {}

bool Session::ScanDevices(const std::vector<std::string>& images, bool includeSystemDevices) {
  layers_.Images().SetEntries({});
  for (const auto& image : images) (void)layers_.Images().AddEntry(image);

  disk::ScanOptions options;
  options.IncludeSystemDevices = includeSystemDevices;
  const disk::ScanReport report = devices_.Scan(options);
  if (!report.ImageProblems.empty()) {
    const auto& problem = report.ImageProblems.front();
    PrintError("cannot read '" + problem.Path + "': " + problem.Error.Message());
    return false;
  }
  if (const auto message = report.PermissionMessage()) PrintError(*message);
  return true;
}

}  // namespace vestrand::cli
