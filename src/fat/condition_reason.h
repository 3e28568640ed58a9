// Why a deleted or lost file's condition is what it is, in the words a user reads beside "good"
// or "poor": "first cluster free", "first cluster 812 in use by Root/DCIM/IMG_0002.JPG",
// "clusters 900–944 in use by Deleted/~MG_0001.JPG", and what the file's content check said.
#pragma once

#include <cstdint>
#include <string>

#include "formats/file_formats.h"

namespace vestrand::fat {

class TFATFile;

// Whether something else holds the deleted or lost file's first cluster: a live chain, or the
// claim of another deleted file (a younger one, which claimed its clusters first).
[[nodiscard]] bool FirstClusterHeldByAnother(TFATFile& file);

// The reason for the condition of a file read in fatMode: where its first cluster stands, and,
// read around other owners, the clusters it passes over and whose they are (the first few), and
// whether its rest was found after a break. Empty for a present file.
[[nodiscard]] std::string ConditionReason(TFATFile& file, std::uint8_t fatMode);

// The reason followed by what the content check said when it verified: "first cluster free,
// verified".
[[nodiscard]] std::string ExplainedCondition(TFATFile& file, std::uint8_t fatMode,
                                             const formats::CheckResult& check);

// "verified", "broken at byte N" or "not checked", in the drive's wording.
[[nodiscard]] std::string CheckText(TFATFile& file, const formats::CheckResult& check);

}  // namespace vestrand::fat
