#include "ProtectedFolder.h"

#include "ProgramFiles.h"

namespace varnholt {

bool RefusedInProtectedFolder(const std::filesystem::path &gameFolder, FailureCode code) {
    return code == FailureCode::AccessDenied && InProgramFiles(gameFolder);
}

} // namespace varnholt
